/*
 * Walks through a sign-in over HTTP, one reply at a time. A page opened by the app is fetched, and
 * arrived() then decides by the reply what comes next: post the form, follow a redirect, or end
 * the visit. The form's reply comes back to arrived() too, so a provider that redirects at once
 * takes the same path. followRedirect() can alter the code and state before it calls the app.
 */
#include "kit/testing/ProviderBrowser.h"

#include "kit/services/URLOpener.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrlQuery>

namespace kit::testing {

namespace {

// Marks the request that goes to the app's loopback handler.
constexpr QNetworkRequest::Attribute CallbackAttribute = QNetworkRequest::User;

// The ampersand goes last: "&amp;lt;" must become "&lt;", not "<".
QString unescapeHtml(QString text)
{
    return text.replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&#39;"), QLatin1String("'"))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// Spaces are left out of the percent encoding and then become '+'. A real plus is already %2B by
// then, so "a b+c" gives "a+b%2Bc".
QByteArray formField(const QString &name, const QString &value)
{
    return QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value, " ").replace(' ', '+');
}

} // namespace

ProviderBrowser::ProviderBrowser()
    : network_(new QNetworkAccessManager(this))
{
    // Redirects must come back as replies, or followRedirect() could not change their query.
    network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // The handler holds a bare this, so the destructor has to remove it.
    URLOpener::shared().setHandler([this](const QUrl &url) { return open(url); });
}

ProviderBrowser::~ProviderBrowser() { URLOpener::shared().setHandler(nullptr); }

bool ProviderBrowser::open(const QUrl &url)
{
    // Recorded even when pages are ignored, so a test can still read the address.
    opened_ << url;
    if (!ignorePages_)
        get(url);
    return true;
}

void ProviderBrowser::get(const QUrl &url)
{
    QNetworkReply *reply = network_->get(QNetworkRequest(url));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { arrived(reply); });
}

void ProviderBrowser::arrived(QNetworkReply *reply)
{
    // Deleted later because this runs inside the reply's own finished signal.
    reply->deleteLater();
    // The app's answer ends the visit whatever its status.
    if (reply->request().attribute(CallbackAttribute).toBool()) {
        ++finished_;
        return;
    }
    // Without an HTTP answer the attribute is empty and reads as 0, which ends in stop() below.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    if (status == 302 || status == 303) {
        followRedirect(reply->url().resolved(QUrl(QString::fromUtf8(reply->rawHeader("Location")))));
        return;
    }
    if (status != 200) {
        stop(QStringLiteral("the provider answered HTTP %1").arg(status));
        return;
    }
    // The provider's page: its form, sent back with the decision.
    static const QRegularExpression formPattern(QStringLiteral("<form method=\"post\" action=\"([^\"]+)\">"));
    static const QRegularExpression inputPattern(QStringLiteral("<input type=\"hidden\" name=\"([^\"]+)\" value=\"([^\"]*)\">"));
    const QString page = QString::fromUtf8(body);
    const QRegularExpressionMatch form = formPattern.match(page);
    if (!form.hasMatch()) {
        stop(QStringLiteral("the provider's page has no form"));
        return;
    }
    QByteArrayList fields;
    for (auto inputs = inputPattern.globalMatch(page); inputs.hasNext();) {
        const QRegularExpressionMatch input = inputs.next();
        fields << formField(unescapeHtml(input.captured(1)), unescapeHtml(input.captured(2)));
    }
    fields << formField(QStringLiteral("decision"), decision_ == Decision::Allow ? QStringLiteral("allow") : QStringLiteral("deny"));
    // The action may be relative, so it is resolved against the page's address after unescaping.
    QNetworkRequest request(reply->url().resolved(QUrl(unescapeHtml(form.captured(1)))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *sent = network_->post(request, fields.join('&'));
    connect(sent, &QNetworkReply::finished, this, [this, sent] { arrived(sent); });
}

void ProviderBrowser::followRedirect(const QUrl &location)
{
    QUrl target = location;
    QUrlQuery query(target);
    // Decoded here, so a code put back into the query is encoded again.
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (!code.isEmpty()) {
        if (replayPreviousCode_ && !previousCode_.isEmpty()) {
            query.removeAllQueryItems(QStringLiteral("code"));
            query.addQueryItem(QStringLiteral("code"), QString::fromLatin1(QUrl::toPercentEncoding(previousCode_)));
        }
        // Remembers the code the provider issued, even when an older one is sent. With replay on,
        // codes A, B, C go out as A, A, B.
        previousCode_ = code;
    }
    if (spoilState_ && query.hasQueryItem(QStringLiteral("state"))) {
        query.removeAllQueryItems(QStringLiteral("state"));
        query.addQueryItem(QStringLiteral("state"), QStringLiteral("not-this-sign-ins-state"));
    }
    target.setQuery(query);
    QNetworkRequest request(target);
    request.setAttribute(CallbackAttribute, true);
    QNetworkReply *reply = network_->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { arrived(reply); });
}

void ProviderBrowser::stop(const QString &problem)
{
    // A stopped visit counts as finished too, so the count moves on either way.
    problem_ = problem;
    ++finished_;
}

} // namespace kit::testing
