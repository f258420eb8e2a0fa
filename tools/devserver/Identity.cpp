/*
 * Plays the outside identity services for the app: an OAuth2 provider under two names, a graph API
 * and Google's people and user info look-ups. An authorization ends in a row of identity_code, the
 * token route trades that code for a row of identity_token, and the graph and user info routes
 * find the caller through that token. The identity is copied from row to row, so each step reads
 * just the table before it. A prepared row in identity_next replaces the authorization page once.
 * installIdentity creates the tables and must run before the routes can answer; the handlers share
 * no state but the store and the fixed provider list.
 */
#include "devserver/RowValues.h"
#include "devserver/Identity.h"

#include "devserver/Server.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <QtEndian>
#include <array>

namespace devserver {

namespace {

// A code is exchanged right after the redirect; one left lying about is useless after this.
constexpr qint64 CodeLifetimeSeconds = 600;

// The name appears in the route paths, in the provider column and in the keys of generated
// pictures, so changing it cuts the link to rows already stored.
struct Provider
{
    QString name;  // "facebook": the path segment and the provider column
    QString title; // shown on the authorization page
    qint64 tokenLifetimeSeconds;
    Identity fallback; // signs in when no answer was set
};

// The list is static and constant, so pointers and references into it stay valid for the whole
// run; the route handlers capture such references.
const QList<Provider> &providers()
{
    static const QList<Provider> list{
        {QStringLiteral("facebook"), QStringLiteral("Facebook"), 60 * 24 * 3600,
         {QStringLiteral("100000000000001"), QStringLiteral("fb.learner@example.com"), QStringLiteral("Robin Fields"), QString()}},
        {QStringLiteral("google"), QStringLiteral("Google"), 3600,
         {QStringLiteral("110000000000000000001"), QStringLiteral("g.learner@example.com"), QStringLiteral("Kim Rivers"), QString()}},
    };
    return list;
}

// Null for an unknown name. Callers with a name from outside must check for it; installIdentity
// uses the two listed names and dereferences directly.
const Provider *providerNamed(const QString &name)
{
    for (const Provider &provider : providers())
        if (provider.name == name)
            return &provider;
    return nullptr;
}

qint64 wholeSecondsNow() { return QDateTime::currentSecsSinceEpoch(); }

// The length must be a multiple of 4, because the buffer is filled in 32-bit words and would
// otherwise keep uninitialized bytes at its end. 24 bytes make 6 words and 32 characters of text;
// 32 bytes make 8 words and 43 characters. The URL-safe alphabet without padding lets the text
// stand in a query as it is.
QString randomText(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(data.data()), bytes / 4);
    return QString::fromLatin1(data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A form-encoded list of fields, where "+" stands for a space.
QList<QPair<QString, QString>> formFields(QString encoded)
{
    // The plus signs are replaced before decoding, so an encoded plus survives: "a+b%2Bc" becomes
    // "a b+c". Decoding first would turn both into spaces.
    return QUrlQuery(encoded.replace(QLatin1Char('+'), QLatin1String("%20"))).queryItems(QUrl::FullyDecoded);
}

// Compared by prefix, since the header may go on with a parameter such as "; charset=utf-8".
bool isFormBody(const Request &request)
{
    return request.method == "POST" && request.header("content-type").toLower().startsWith("application/x-www-form-urlencoded");
}

// A parameter of the form body, else of the query: OAuth and graph clients form-encode both.
QString parameter(const Request &request, const QString &name)
{
    // The first field of that name wins, and a body field wins over the query even when its value
    // is empty. A missing parameter comes back as an empty string, so callers treat missing and
    // empty alike.
    if (isFormBody(request))
        for (const auto &[field, value] : formFields(QString::fromUtf8(request.body)))
            if (field == name)
                return value;
    for (const auto &[field, value] : formFields(request.query.query(QUrl::FullyEncoded)))
        if (field == name)
            return value;
    return QString();
}

// The host must equal one of the three names, so one that merely begins with "localhost" fails.
// Any port passes. QUrl gives scheme and host in lower case and an IPv6 host without its brackets,
// which is why the plain forms suffice.
bool isLoopbackHttp(const QUrl &url)
{
    static const QStringList hosts{QStringLiteral("127.0.0.1"), QStringLiteral("localhost"), QStringLiteral("::1")};
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) && hosts.contains(url.host());
}

// --- The OAuth2 provider ---------------------------------------------------------------------

Reply oauthError(int status, const QString &error, const QString &description)
{
    // The body has the two fields OAuth2 defines for errors. Token replies and their refusals
    // share the no-store header, so no cache answers a later exchange.
    Reply reply = Reply::json({{QStringLiteral("error"), error}, {QStringLiteral("error_description"), description}}, status);
    reply.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-store")));
    return reply;
}

// The location is sent as given; the caller must have encoded it.
Reply redirectTo(const QString &location)
{
    Reply reply = Reply::bytes(QByteArray(), "text/plain", 302);
    reply.headers.append(qMakePair(QByteArray("Location"), location.toUtf8()));
    return reply;
}

// The redirect URI with the parameters added to its own query.
QString withParameters(const QString &uri, const QList<QPair<QString, QString>> &parameters)
{
    // A URI ending in "/cb" continues with "?", one ending in "/cb?x=1" with "&"; after the first
    // parameter the separator is "&" in both cases. Values are percent-encoded, names are not, so
    // names must be plain text. The URI may have no fragment, or the parameters would end up
    // inside it; authorize refuses such URIs beforehand.
    QString location = uri;
    QChar separator = uri.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    for (const auto &[name, value] : parameters) {
        location += separator + name + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
        separator = QLatin1Char('&');
    }
    return location;
}

// A PKCE verifier or challenge: the unreserved characters only.
bool isPkceText(const QString &text, qsizetype minimum, qsizetype maximum)
{
    // The pattern also matches empty text; the length limits below rule that out.
    static const QRegularExpression unreserved(QStringLiteral("^[A-Za-z0-9._~-]*$"));
    return text.size() >= minimum && text.size() <= maximum && unreserved.match(text).hasMatch();
}

// SHA-256 gives 32 bytes, which are 43 characters in base64 without padding; authorize demands
// that length of a challenge. The conversion to Latin-1 loses nothing because exchangeCode has
// checked the verifier's characters before.
QString challengeOf(const QString &verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The parameters of one authorization request, read the same way from the GET's query and from the
// form the page posts back. A parameter that was not sent is empty.
struct Authorization
{
    QString responseType, clientId, redirectUri, scope, state, challenge, challengeMethod;

    static Authorization of(const Request &request)
    {
        // The values are matched to the fields by position, and all are strings, so the compiler
        // would not notice two of them swapped. Keep this order equal to the declaration above.
        return {parameter(request, QStringLiteral("response_type")), parameter(request, QStringLiteral("client_id")),
                parameter(request, QStringLiteral("redirect_uri")),  parameter(request, QStringLiteral("scope")),
                parameter(request, QStringLiteral("state")),         parameter(request, QStringLiteral("code_challenge")),
                parameter(request, QStringLiteral("code_challenge_method"))};
    }
};

// What the learner decided, whether it came from the page or was prepared. The identity and scopes
// matter only when allow is true.
struct Answer
{
    bool allow = true;
    Identity identity;
    bool grantsAll = true; // every scope asked for, else those of grantedScope
    QString grantedScope;
};

// The answer set through "identity-next", used up by the authorization that takes it.
std::optional<Answer> takeNextAnswer(Store &store, const Provider &provider)
{
    // NULL means that every scope is granted and an empty string that none is. The query asks for
    // that difference as a column of its own, since both could look the same once read as text.
    const SQLRows rows = store.query(
        QStringLiteral("SELECT answer, identity_id, email, name, picture, granted_scope, granted_scope IS NULL AS all_scopes FROM identity_next WHERE provider = ?"),
        {provider.name});
    if (rows.isEmpty())
        return std::nullopt;
    // The row goes as soon as it is read, so the next authorization shows the page again. The
    // values below come from the rows already fetched.
    store.run(QStringLiteral("DELETE FROM identity_next WHERE provider = ?"), {provider.name});
    const SQLRow &row = rows.first();
    // Anything but "allow" counts as a denial.
    return Answer{textOf(row, QStringLiteral("answer")) == QLatin1String("allow"),
                  {textOf(row, QStringLiteral("identity_id")), textOf(row, QStringLiteral("email")), textOf(row, QStringLiteral("name")),
                   textOf(row, QStringLiteral("picture"))},
                  textOf(row, QStringLiteral("all_scopes")) == QLatin1String("1"), textOf(row, QStringLiteral("granted_scope"))};
}

// Nothing is stored while the page is open. The form carries the whole request in hidden fields,
// and the POST passes through the same checks as the GET did.
Reply authorizationPage(const Provider &provider, const Authorization &authorization)
{
    // The names given to this must be those Authorization::of reads, or the POST loses the
    // parameter. Values come from the request and are escaped to stay inside the attribute.
    const auto hidden = [](const char *name, const QString &value) {
        return QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">\n").arg(QLatin1String(name), value.toHtmlEscaped());
    };
    // The page can name the fallback because it is shown just when no answer was prepared, and
    // allowing it then signs in that identity.
    const Identity &who = provider.fallback;
    // All values go into one arg call, which replaces the markers in a single pass. With chained
    // calls, a scope containing "%5" would itself be taken for a marker.
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head><body>\n"
                                  "<h1>%1</h1>\n<p>An app asks to sign you in as %2 (%3)%4.</p>\n"
                                  "<form method=\"post\" action=\"/oauth/%5/authorize\">\n")
                       .arg(provider.title.toHtmlEscaped(), who.name.toHtmlEscaped(), who.email.toHtmlEscaped(),
                            authorization.scope.isEmpty() ? QString() : QStringLiteral(" and to use: ") + authorization.scope.toHtmlEscaped(),
                            provider.name);
    html += hidden("response_type", authorization.responseType) + hidden("client_id", authorization.clientId)
        + hidden("redirect_uri", authorization.redirectUri) + hidden("scope", authorization.scope) + hidden("state", authorization.state)
        + hidden("code_challenge", authorization.challenge) + hidden("code_challenge_method", authorization.challengeMethod);
    html += QStringLiteral("<button type=\"submit\" name=\"decision\" value=\"allow\">Allow</button>\n"
                           "<button type=\"submit\" name=\"decision\" value=\"deny\">Deny</button>\n"
                           "</form>\n</body></html>\n");
    return Reply::bytes(html.toUtf8(), "text/html; charset=utf-8");
}

// GET shows the page (or gives the answer set through "identity-next" at once); the page's form
// POSTs the learner's decision back here.
Reply authorize(Store &store, const Provider &provider, Request &request)
{
    // The checks run in a fixed order: client and redirect URI first, answered directly, then the
    // rest, answered through the redirect. An answer is chosen and a code written after all of
    // them have passed.
    const Authorization authorization = Authorization::of(request);
    if (authorization.clientId.isEmpty()) {
        qInfo("devserver: %s authorization: without client_id", qPrintable(provider.name));
        return oauthError(400, QStringLiteral("invalid_request"), QStringLiteral("client_id is missing"));
    }
    // Where the redirect URI is in doubt the error is shown here, never sent there.
    const QUrl redirect(authorization.redirectUri, QUrl::StrictMode);
    // A fragment is refused because the parameters are appended at the end of the URI, and a
    // browser does not send what follows a "#".
    if (!isLoopbackHttp(redirect) || redirect.hasFragment()) {
        qInfo("devserver: %s authorization: redirect_uri is not an address on this machine", qPrintable(provider.name));
        return oauthError(400, QStringLiteral("invalid_request"), QStringLiteral("redirect_uri must be an http address on 127.0.0.1 or localhost"));
    }
    // May be used from here on only, as it redirects to the URI checked above. The state goes back
    // with the error so that the app can match it to its request; it is left out when missing,
    // which is itself one of the refusals.
    const auto refuse = [&](const QString &error, const QString &description) {
        qInfo("devserver: %s authorization refused: %s", qPrintable(provider.name), qPrintable(description));
        QList<QPair<QString, QString>> parameters{{QStringLiteral("error"), error}, {QStringLiteral("error_description"), description}};
        if (!authorization.state.isEmpty())
            parameters.append({QStringLiteral("state"), authorization.state});
        return redirectTo(withParameters(authorization.redirectUri, parameters));
    };
    if (authorization.responseType != QLatin1String("code"))
        return refuse(QStringLiteral("unsupported_response_type"), QStringLiteral("only response_type=code is served"));
    if (authorization.state.isEmpty())
        return refuse(QStringLiteral("invalid_request"), QStringLiteral("state is missing"));
    if (authorization.challengeMethod != QLatin1String("S256"))
        return refuse(QStringLiteral("invalid_request"), QStringLiteral("code_challenge_method must be S256"));
    // Exactly 43 characters, the length challengeOf produces; a challenge of any other length
    // could not match a verifier later.
    if (!isPkceText(authorization.challenge, 43, 43))
        return refuse(QStringLiteral("invalid_request"), QStringLiteral("code_challenge must be the 43-character S256 challenge"));

    // The starting point is the fallback identity with every scope asked for. A decision from the
    // page changes just the allow flag.
    Answer answer{true, provider.fallback, true, QString()};
    // A prepared answer comes before the page and before a posted decision. It is taken after the
    // checks, so a malformed request does not use it up.
    if (const std::optional<Answer> next = takeNextAnswer(store, provider)) {
        answer = *next;
    } else if (request.method == "GET") {
        return authorizationPage(provider, authorization);
    } else {
        // A POST must state its decision; a missing one is refused and not read as a denial.
        const QString decision = parameter(request, QStringLiteral("decision"));
        if (decision != QLatin1String("allow") && decision != QLatin1String("deny"))
            return refuse(QStringLiteral("invalid_request"), QStringLiteral("decision must be allow or deny"));
        answer.allow = decision == QLatin1String("allow");
    }
    // A denial, prepared or posted, reaches the app as an ordinary OAuth2 error on its redirect
    // URI, and no code is written.
    if (!answer.allow)
        return refuse(QStringLiteral("access_denied"), QStringLiteral("the user denied the request"));

    const QString code = randomText(24);
    const Identity &who = answer.identity;
    // The learner may grant only some of the scopes asked for.
    QString scope = authorization.scope;
    // The result is what was both asked for and granted, in the order asked. Asked "email posts
    // videos" and granted "videos email likes", the scope becomes "email videos". With nothing in
    // common it is empty, and the sign-in still goes ahead.
    if (!answer.grantsAll) {
        const QStringList granted = answer.grantedScope.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QStringList kept;
        for (const QString &asked : authorization.scope.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (granted.contains(asked))
                kept << asked;
        scope = kept.join(QLatin1Char(' '));
    }
    // The code's row holds everything the exchange compares (client, redirect URI, state,
    // challenge) and everything the token inherits (scope and identity). The token route therefore
    // needs no other memory of this request.
    store.run(QStringLiteral("INSERT INTO identity_code (code, provider, client_id, redirect_uri, state, challenge, scope, identity_id, email, name, "
                             "picture, expires_at, used) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
              {code, provider.name, authorization.clientId, authorization.redirectUri, authorization.state, authorization.challenge,
               scope, who.id, who.email, who.name, who.picture, wholeSecondsNow() + CodeLifetimeSeconds});
    // The state returns unchanged next to the code, and the app must send both to the token route.
    return redirectTo(withParameters(authorization.redirectUri, {{QStringLiteral("code"), code}, {QStringLiteral("state"), authorization.state}}));
}

// The code for a token. Refusals write nothing: the request's transaction is rolled back.
Reply exchangeCode(Store &store, const Provider &provider, Request &request)
{
    // Unlike authorize, the token route answers its caller directly with a 400, since no browser
    // is being sent anywhere.
    const auto refuse = [&](const QString &error, const QString &description) {
        qInfo("devserver: %s token refused: %s", qPrintable(provider.name), qPrintable(description));
        return oauthError(400, error, description);
    };
    // This also turns away methods other than POST, as isFormBody checks the method too.
    if (!isFormBody(request))
        return refuse(QStringLiteral("invalid_request"), QStringLiteral("the parameters must come as an application/x-www-form-urlencoded body"));
    if (parameter(request, QStringLiteral("grant_type")) != QLatin1String("authorization_code"))
        return refuse(QStringLiteral("unsupported_grant_type"), QStringLiteral("only grant_type=authorization_code is served"));
    QHash<QString, QString> given;
    // All five must be present and not empty; the refusal names the first one missing in this
    // order. The values are kept for the comparisons below.
    for (const char *name : {"code", "redirect_uri", "client_id", "code_verifier", "state"}) {
        const QString value = parameter(request, QLatin1String(name));
        if (value.isEmpty())
            return refuse(QStringLiteral("invalid_request"), QStringLiteral("%1 is missing").arg(QLatin1String(name)));
        given.insert(QLatin1String(name), value);
    }

    // The provider is part of the look-up, so a code issued under one provider is unknown at the
    // other's token route.
    const SQLRows rows = store.query(QStringLiteral("SELECT * FROM identity_code WHERE code = ? AND provider = ?"), {given.value(QStringLiteral("code")), provider.name});
    // The second of expiry already counts as expired: a code issued at second 1000 has expires_at
    // 1600, works at 1599 and is refused at 1600.
    if (rows.isEmpty() || textOf(rows.first(), QStringLiteral("expires_at")).toLongLong() <= wholeSecondsNow())
        return refuse(QStringLiteral("invalid_grant"), QStringLiteral("the code is unknown or expired"));
    const SQLRow &issued = rows.first();
    // Used codes keep their row, so a second attempt can be told apart from an unknown code until
    // the code expires.
    if (textOf(issued, QStringLiteral("used")) != QLatin1String("0"))
        return refuse(QStringLiteral("invalid_grant"), QStringLiteral("the code was used already"));
    if (textOf(issued, QStringLiteral("client_id")) != given.value(QStringLiteral("client_id")))
        return refuse(QStringLiteral("invalid_grant"), QStringLiteral("the code was issued to another client"));
    if (textOf(issued, QStringLiteral("redirect_uri")) != given.value(QStringLiteral("redirect_uri")))
        return refuse(QStringLiteral("invalid_grant"), QStringLiteral("redirect_uri differs from the authorization's"));
    if (textOf(issued, QStringLiteral("state")) != given.value(QStringLiteral("state")))
        return refuse(QStringLiteral("invalid_grant"), QStringLiteral("state differs from the authorization's"));
    const QString verifier = given.value(QStringLiteral("code_verifier"));
    // The format is checked first, so the hash is taken of plain ASCII only. Hashing the verifier
    // must give the challenge stored with the code, which shows that the caller is the one who
    // began the authorization.
    if (!isPkceText(verifier, 43, 128) || challengeOf(verifier) != textOf(issued, QStringLiteral("challenge")))
        return refuse(QStringLiteral("invalid_grant"), QStringLiteral("code_verifier does not match the code_challenge"));

    const QString token = randomText(32);
    const QString scope = textOf(issued, QStringLiteral("scope"));
    // Marked after the last check, so a failed attempt leaves the code open for a correct one.
    store.run(QStringLiteral("UPDATE identity_code SET used = 1 WHERE code = ?"), {given.value(QStringLiteral("code"))});
    // The identity is copied into the token's row, and the token does not depend on the code from
    // then on. Each sign-in adds a row; knownIdentity relies on that to find the latest.
    store.run(QStringLiteral("INSERT INTO identity_token (provider, token, identity_id, email, name, picture, scope, expires_at) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
              {provider.name, token, textOf(issued, QStringLiteral("identity_id")), textOf(issued, QStringLiteral("email")),
               textOf(issued, QStringLiteral("name")), textOf(issued, QStringLiteral("picture")), scope,
               wholeSecondsNow() + provider.tokenLifetimeSeconds});
    // The lifetime is given in seconds from now, 5184000 for Facebook's 60 days and 3600 for
    // Google, while the table holds the moment of expiry. The scope is what was granted, which can
    // be less than was asked.
    Reply reply = Reply::json({{QStringLiteral("access_token"), token},
                               {QStringLiteral("token_type"), QStringLiteral("bearer")},
                               {QStringLiteral("expires_in"), provider.tokenLifetimeSeconds},
                               {QStringLiteral("scope"), scope}});
    reply.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-store")));
    return reply;
}

// --- Pictures --------------------------------------------------------------------------------

quint32 crc32(const QByteArray &data)
{
    // Built once, at the first call. Entry n is the remainder of the single byte n after eight
    // shifts, so the loop below handles a whole byte per step.
    static const auto table = [] {
        std::array<quint32, 256> made{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            made[n] = c;
        }
        return made;
    }();
    // PNG's checksum starts with all bits set and is inverted at the end. For empty data the two
    // cancel out and the result is 0.
    quint32 c = 0xffffffffu;
    for (const char byte : data)
        c = table[(c ^ quint8(byte)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// The type must have four characters. The length counts the data alone, while the checksum covers
// type and data, and both numbers are big-endian. An empty chunk such as IEND is 12 bytes: length
// 0, type and checksum.
QByteArray pngChunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    chunk += typed;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(typed), crc.data());
    return chunk + crc;
}

// A small stand-in portrait: a pale disc on a colour of the person's own, so that two people's
// pictures differ and the same person's always looks the same.
QByteArray generatedPicture(const QString &key, int width, int height)
{
    // The first three bytes of the key's hash choose the colour, so it depends on nothing but the
    // key. Halving and adding 64 keeps each channel between 64 (byte 0) and 191 (byte 255), darker
    // than the disc's 240.
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5);
    const std::array<char, 3> background{char(64 + quint8(hash[0]) / 2), char(64 + quint8(hash[1]) / 2), char(64 + quint8(hash[2]) / 2)};
    const std::array<char, 3> disc{char(0xf0), char(0xf0), char(0xf0)};
    // A 50 by 50 picture gets a radius of 15; the shorter side decides, so the disc fits into any
    // shape.
    const double radius = std::min(width, height) * 0.3;
    QByteArray rows;
    // One filter byte and three colour bytes per pixel for each row: 50 by 50 needs 50 * 151 =
    // 7550 bytes.
    rows.reserve(height * (1 + 3 * width));
    for (int y = 0; y < height; ++y) {
        rows.append('\0'); // no filter
        for (int x = 0; x < width; ++x) {
            // Measured from the pixel's centre, which keeps the disc symmetric: at width 50 the
            // columns 24 and 25 lie at -0.5 and 0.5.
            const double dx = x + 0.5 - width / 2.0;
            const double dy = y + 0.5 - height / 2.0;
            const auto &colour = dx * dx + dy * dy <= radius * radius ? disc : background;
            rows.append(colour.data(), 3);
        }
    }
    // Width and height take four bytes each. The last three bytes stay 0, which stands for the
    // standard compression, the standard filtering and no interlacing.
    QByteArray header(13, '\0');
    qToBigEndian(quint32(width), header.data());
    qToBigEndian(quint32(height), header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 2; // truecolour
    // qCompress writes a zlib stream after four bytes of length: the stream is what PNG wants.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", qCompress(rows).mid(4))
        + pngChunk("IEND", QByteArray());
}

// Missing text, text that is no number and numbers too large for an int give the fallback. Real
// numbers are clamped: 0 becomes 1 and 5000 becomes 1024, which limits the memory one picture
// takes.
int pictureSide(const QString &value, int fallback)
{
    bool isNumber = false;
    const int side = value.toInt(&isNumber);
    return isNumber ? std::clamp(side, 1, 1024) : fallback;
}

// The identity last signed in with this id, or the provider's fallback; nullopt for other ids.
std::optional<Identity> knownIdentity(Store &store, const Provider &provider, const QString &id)
{
    // Rows are added in order of sign-in, so the highest rowid is the latest. Expiry is not looked
    // at: a person stays known after the token has run out.
    const SQLRows rows = store.query(QStringLiteral("SELECT identity_id, email, name, picture FROM identity_token WHERE provider = ? AND identity_id = ? "
                                                    "ORDER BY rowid DESC LIMIT 1"),
                                     {provider.name, id});
    if (!rows.isEmpty())
        return Identity{id, textOf(rows.first(), QStringLiteral("email")), textOf(rows.first(), QStringLiteral("name")),
                        textOf(rows.first(), QStringLiteral("picture"))};
    // The fallback is known even before anyone has signed in with it.
    if (id == provider.fallback.id)
        return provider.fallback;
    return std::nullopt;
}

// --- The graph -------------------------------------------------------------------------------

Reply graphError(int code, const QString &message, int subcode = 0)
{
    // The HTTP status is 400 for every graph error; the code and subcode in the body tell them
    // apart. A subcode of 0 means none and is left out.
    QJsonObject error{{QStringLiteral("message"), message}, {QStringLiteral("type"), QStringLiteral("OAuthException")}, {QStringLiteral("code"), code}};
    if (subcode)
        error.insert(QStringLiteral("error_subcode"), subcode);
    return Reply::json({{QStringLiteral("error"), error}}, 400);
}

// A part of a multipart body that came with a filename, even an empty one; parts without it become
// plain fields.
struct FilePart
{
    QString name;
    QString fileName;
    QByteArray data;
};

// Files can come from a multipart body only; for the other kinds of request the list is empty.
struct GraphParameters
{
    QHash<QString, QString> fields; // the query's, then the body's
    QList<FilePart> files;
};

// The parts of a multipart/form-data body; nullopt when it is not well formed.
std::optional<GraphParameters> multipartParameters(const QByteArray &contentType, const QByteArray &body)
{
    // The boundary may be quoted or bare, and each form has a group of its own. Only one of the
    // groups captures text, so joining the two below gives the boundary in either case.
    static const QRegularExpression boundaryPattern(QStringLiteral("boundary=(?:\"([^\"]+)\"|([^;\\s]+))"),
                                                    QRegularExpression::CaseInsensitiveOption);
    // The name must directly follow a semicolon and spaces, so the "name" inside "filename" is not
    // taken for a field name.
    static const QRegularExpression dispositionPattern(QStringLiteral(";\\s*(name|filename)=\"([^\"]*)\""), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch boundaryMatch = boundaryPattern.match(QString::fromLatin1(contentType));
    if (!boundaryMatch.hasMatch())
        return std::nullopt;
    const QByteArray delimiter = "--" + (boundaryMatch.captured(1) + boundaryMatch.captured(2)).toLatin1();
    GraphParameters parameters;
    // Anything before the first delimiter is skipped.
    qsizetype at = body.indexOf(delimiter);
    if (at < 0)
        return std::nullopt;
    // On every pass, at stands on the first byte of a delimiter. The loop ends at the closing
    // delimiter or at the first thing that does not fit.
    for (;;) {
        at += delimiter.size();
        // Two dashes after the delimiter close the body; whatever follows is ignored. This is the
        // one way out with a result.
        if (body.mid(at, 2) == "--")
            return parameters;
        if (body.mid(at, 2) != "\r\n")
            return std::nullopt;
        at += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", at);
        // The line break before a delimiter belongs to the delimiter, so a boundary text in the
        // middle of a line does not end the part. A part without an end, as in a body cut short,
        // makes the whole body unreadable.
        const qsizetype next = headersEnd < 0 ? -1 : body.indexOf("\r\n" + delimiter, headersEnd + 4);
        if (next < 0)
            return std::nullopt;
        FilePart part;
        bool isFile = false;
        // Splitting at the line feed leaves the carriage return on each line, which does no harm
        // to the prefix test or the pattern.
        for (const QByteArray &line : body.mid(at, headersEnd - at).split('\n')) {
            if (!line.trimmed().toLower().startsWith("content-disposition:"))
                continue;
            auto matches = dispositionPattern.globalMatch(QString::fromUtf8(line));
            while (matches.hasNext()) {
                const QRegularExpressionMatch match = matches.next();
                if (match.captured(1).toLower() == QLatin1String("name"))
                    part.name = match.captured(2);
                else {
                    part.fileName = match.captured(2);
                    isFile = true;
                }
            }
        }
        // The data lies between the blank line and the next line break: with headersEnd at 100 and
        // next at 120 it is the 16 bytes from 104 to 119. It may be empty, and it stays as bytes
        // so that a video arrives unchanged.
        part.data = body.mid(headersEnd + 4, next - headersEnd - 4);
        // A nameless part spoils the whole body, as its value could not be addressed.
        if (part.name.isEmpty())
            return std::nullopt;
        if (isFile)
            parameters.files.append(part);
        else
            parameters.fields.insert(part.name, QString::fromUtf8(part.data));
        // Steps over the line break, so that at stands on the delimiter again as the loop expects.
        at = next + 2;
    }
}

// Gathers the parameters of a graph call from its body and query. Null means a multipart body that
// could not be read; a body of another type is ignored and leaves the query's parameters.
std::optional<GraphParameters> graphParameters(const Request &request)
{
    GraphParameters parameters;
    const QByteArray contentType = request.header("content-type");
    if (request.method == "POST" && contentType.toLower().startsWith("multipart/form-data")) {
        const std::optional<GraphParameters> parts = multipartParameters(contentType, request.body);
        if (!parts)
            return std::nullopt;
        parameters = *parts;
    } else if (isFormBody(request)) {
        for (const auto &[name, value] : formFields(QString::fromUtf8(request.body)))
            parameters.fields.insert(name, value);
    }
    // The query only fills in names the body did not give, so the body wins where both have one.
    for (const auto &[name, value] : formFields(request.query.query(QUrl::FullyEncoded)))
        if (!parameters.fields.contains(name))
            parameters.fields.insert(name, value);
    return parameters;
}

// The caller of a graph route, or the graph's refusal in `refusal`.
std::optional<Identity> graphCaller(Store &store, const Request &request, const GraphParameters &parameters, Reply *refusal)
{
    // The header wins over the access_token parameter. If its token turns out to be unknown, the
    // parameter is not tried as well.
    const QByteArray authorization = request.header("authorization");
    const QString token = authorization.isEmpty() ? parameters.fields.value(QStringLiteral("access_token"))
                                                  : QString::fromLatin1(authorization.mid(int(qstrlen("Bearer ")))).trimmed();
    if (token.isEmpty()) {
        qInfo("devserver: graph %s: without an access token", qPrintable(request.path));
        *refusal = graphError(2500, QStringLiteral("An active access token must be used to query information about the current user."));
        return std::nullopt;
    }
    // The graph belongs to Facebook, so a token issued by the Google provider is unknown here.
    std::optional<Identity> caller = identityOfToken(store, QStringLiteral("facebook"), token);
    if (!caller) {
        qInfo("devserver: graph %s: unknown or expired access token", qPrintable(request.path));
        *refusal = graphError(190, QStringLiteral("Error validating access token: the token is unknown or has expired."), 463);
    }
    return caller;
}

// Answers who the token belongs to, limited to the fields asked for. Unreadable parameters are
// refused before the token, since the token may be among them.
Reply graphMe(Store &store, Request &request)
{
    const std::optional<GraphParameters> parameters = graphParameters(request);
    if (!parameters)
        return graphError(100, QStringLiteral("(#100) The request's parameters cannot be read"));
    Reply refusal;
    const std::optional<Identity> me = graphCaller(store, request, *parameters, &refusal);
    if (!me)
        return refusal;
    // The list is separated by commas; an absent or empty one means id and name.
    QStringList fields = parameters->fields.value(QStringLiteral("fields")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (fields.isEmpty())
        fields = {QStringLiteral("id"), QStringLiteral("name")};
    // The id is in the reply whether or not it was asked for, so the loop has nothing to add for
    // it.
    QJsonObject reply{{QStringLiteral("id"), me->id}};
    for (QString field : std::as_const(fields)) {
        field = field.trimmed();
        if (field == QLatin1String("name"))
            reply.insert(field, me->name);
        else if (field == QLatin1String("email")) {
            if (!me->email.isEmpty()) // an account that shares no address has no such field
                reply.insert(field, me->email);
        } else if (field != QLatin1String("id")) {
            qInfo("devserver: graph me: unknown field asked for");
            // One unknown field refuses the whole request; no partial reply goes out.
            return graphError(100, QStringLiteral("(#100) Tried accessing nonexisting field (%1)").arg(field));
        }
    }
    return Reply::json(reply);
}

// A post to the caller's feed ("feed") or a video upload ("videos"): recorded, answered with its id.
Reply graphPost(Store &store, Request &request, const QString &edge)
{
    // The order of checks decides which error the app sees: parameters first, then the token, then
    // the content of the post.
    const std::optional<GraphParameters> parameters = graphParameters(request);
    if (!parameters)
        return graphError(100, QStringLiteral("(#100) The request's parameters cannot be read"));
    Reply refusal;
    const std::optional<Identity> me = graphCaller(store, request, *parameters, &refusal);
    if (!me)
        return refusal;
    // The other parameters are recorded as they came. The access token is left out, so it does not
    // end up in the stored post.
    QJsonObject fields;
    for (auto field = parameters->fields.constBegin(); field != parameters->fields.constEnd(); ++field)
        if (field.key() != QLatin1String("access_token"))
            fields.insert(field.key(), field.value());

    // Stays empty for a feed post, whose row then has no file name, a size of 0 and an empty
    // checksum.
    FilePart file;
    if (edge == QLatin1String("feed")) {
        // Either of the two is enough; other fields alone do not make a post.
        if (fields.value(QStringLiteral("message")).toString().isEmpty() && fields.value(QStringLiteral("link")).toString().isEmpty()) {
            qInfo("devserver: graph me/feed: a post without message or link");
            return graphError(100, QStringLiteral("(#100) A post needs a message or a link"));
        }
    } else {
        // Only the first file counts, and it must contain data. Further files are not recorded.
        if (parameters->files.isEmpty() || parameters->files.first().data.isEmpty()) {
            qInfo("devserver: graph me/videos: an upload without a video file");
            return graphError(100, QStringLiteral("(#100) The upload carries no video file"));
        }
        file = parameters->files.first();
    }
    // Of the upload itself, only name, size and MD5 are kept, enough to compare it with the file
    // sent without filling the store with videos.
    store.run(QStringLiteral("INSERT INTO identity_post (provider, identity_id, edge, fields, file_name, file_size, file_md5) VALUES (?, ?, ?, ?, ?, ?, ?)"),
              {QStringLiteral("facebook"), me->id, edge, QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact)),
               file.fileName, qint64(file.data.size()),
               file.data.isEmpty() ? QString() : QString::fromLatin1(QCryptographicHash::hash(file.data, QCryptographicHash::Md5).toHex())});
    // Must be read right after the insert, before another insert on the store changes it.
    const QString id = QString::number(store.lastInsertId());
    // A feed post's id joins the person and the row, such as "100000000000001_7"; a video's id is
    // the row number alone.
    return Reply::json({{QStringLiteral("id"), edge == QLatin1String("feed") ? me->id + QLatin1Char('_') + id : id}});
}

Reply graphPicture(Store &store, const Provider &facebook, Request &request)
{
    // The id is the part of the path before "/picture".
    const QString id = request.captures.value(0);
    const std::optional<Identity> known = knownIdentity(store, facebook, id);
    // A picture given with the identity is sent as a redirect, and the sizes asked for do not
    // apply to it.
    if (known && !known->picture.isEmpty())
        return redirectTo(known->picture);
    // Any id has a picture: the seeded players carry ids no one signed in with.
    return Reply::bytes(generatedPicture(facebook.name + QLatin1Char('/') + id,
                                         pictureSide(request.query.queryItemValue(QStringLiteral("width")), 50),
                                         pictureSide(request.query.queryItemValue(QStringLiteral("height")), 50)),
                        "image/png");
}

// --- The Google people look-up ---------------------------------------------------------------

Reply googleError(int status, const QString &reason, const QString &message)
{
    // The status appears both on the wire and in the body, and the message both at the top and in
    // the list, as clients may read either place.
    return Reply::json({{QStringLiteral("error"),
                         QJsonObject{{QStringLiteral("code"), status},
                                     {QStringLiteral("message"), message},
                                     {QStringLiteral("errors"), QJsonArray{QJsonObject{{QStringLiteral("domain"), QStringLiteral("global")},
                                                                                       {QStringLiteral("reason"), reason},
                                                                                       {QStringLiteral("message"), message}}}}}}},
                       status);
}

Reply googlePerson(Server &server, const Provider &google, Request &request)
{
    // Without a key the answer is 403 and with a wrong one 400, each with its own reason, so the
    // app can tell the two cases apart.
    const QString key = request.query.queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded);
    if (key.isEmpty()) {
        qInfo("devserver: google people: without an API key");
        return googleError(403, QStringLiteral("dailyLimitExceededUnreg"), QStringLiteral("Daily Limit for Unauthenticated Use Exceeded."));
    }
    if (key != server.options().googleApiKey) {
        qInfo("devserver: google people: a wrong API key");
        return googleError(400, QStringLiteral("keyInvalid"), QStringLiteral("Bad Request"));
    }
    const QString id = request.captures.value(0);
    // An id nobody signed in with is not refused: it gets an empty display name and a generated
    // picture.
    const std::optional<Identity> known = knownIdentity(server.store(), google, id);
    // The address leads to this server's own picture route. The id is encoded again because the
    // path it was captured from had been decoded.
    const QString picture = known && !known->picture.isEmpty()
        ? known->picture
        : server.baseUrl() + QStringLiteral("/plus/v1/people/%1/picture?sz=50").arg(QString::fromLatin1(QUrl::toPercentEncoding(id)));
    const QJsonObject image{{QStringLiteral("url"), picture}};
    const QString fields = request.query.queryItemValue(QStringLiteral("fields"), QUrl::FullyDecoded);
    // Just two shapes are served: the image alone for "image/url", and the full person when no
    // selection was made.
    if (fields == QLatin1String("image/url"))
        return Reply::json({{QStringLiteral("image"), image}});
    if (!fields.isEmpty()) {
        qInfo("devserver: google people: a field selection other than image/url");
        return googleError(400, QStringLiteral("invalidParameter"), QStringLiteral("Invalid field selection %1").arg(fields));
    }
    return Reply::json({{QStringLiteral("kind"), QStringLiteral("plus#person")},
                        {QStringLiteral("id"), id},
                        {QStringLiteral("displayName"), known ? known->name : QString()},
                        {QStringLiteral("image"), image}});
}

// --- Google's user info ----------------------------------------------------------------------

// Who a Google access token signed in: {"sub", "name", "email"} ("email" only when shared).
Reply googleUserInfo(Store &store, Request &request)
{
    // The token is accepted from the header alone, unlike on the graph routes, where a parameter
    // may carry it.
    const QByteArray authorization = request.header("authorization");
    // Both refusals are a 401 whose header repeats the error code, as the Bearer scheme asks for.
    const auto refuse = [](const QString &error, const QString &description) {
        Reply reply = oauthError(401, error, description);
        reply.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Bearer error=\"") + error.toLatin1() + '"'));
        return reply;
    };
    if (!authorization.startsWith("Bearer ")) {
        qInfo("devserver: google userinfo: without a Bearer token");
        return refuse(QStringLiteral("invalid_request"), QStringLiteral("a Bearer access token is needed"));
    }
    // A Facebook token is unknown here, because the look-up includes the provider.
    const std::optional<Identity> who =
        identityOfToken(store, QStringLiteral("google"), QString::fromLatin1(authorization.mid(int(qstrlen("Bearer ")))).trimmed());
    if (!who) {
        qInfo("devserver: google userinfo: unknown or expired access token");
        return refuse(QStringLiteral("invalid_token"), QStringLiteral("the access token is unknown or has expired"));
    }
    QJsonObject reply{{QStringLiteral("sub"), who->id}, {QStringLiteral("name"), who->name}};
    if (!who->email.isEmpty())
        reply.insert(QStringLiteral("email"), who->email);
    return Reply::json(reply);
}

// --- Control ---------------------------------------------------------------------------------

Reply setNextAnswer(Store &store, const QJsonObject &body)
{
    // Everything is checked before the one write at the end, so a refused request leaves an answer
    // prepared earlier as it was.
    const Provider *provider = providerNamed(body.value(QStringLiteral("provider")).toString());
    if (!provider)
        return Reply::error(400, QStringLiteral("provider must be \"facebook\" or \"google\""));
    const QString answer = body.value(QStringLiteral("answer")).toString();
    if (answer != QLatin1String("allow") && answer != QLatin1String("deny"))
        return Reply::error(400, QStringLiteral("answer must be \"allow\" or \"deny\""));
    Identity who;
    // Stays null unless a scope was given as a string. An empty string is a choice of its own and
    // grants no scope at all.
    QVariant grantedScope; // null: every scope asked for
    // For a denial the identity fields are neither checked nor kept.
    if (answer == QLatin1String("allow")) {
        for (const char *name : {"id", "email", "name", "picture", "scope"}) {
            // A field that is absent or null counts as not given; a number or an object is
            // refused, since toString would silently turn it into an empty string.
            const QJsonValue value = body.value(QLatin1String(name));
            if (!value.isUndefined() && !value.isNull() && !value.isString())
                return Reply::error(400, QStringLiteral("%1 must be a string").arg(QLatin1String(name)));
        }
        who = {body.value(QStringLiteral("id")).toString(), body.value(QStringLiteral("email")).toString(),
               body.value(QStringLiteral("name")).toString(), body.value(QStringLiteral("picture")).toString()};
        if (who.id.isEmpty())
            return Reply::error(400, QStringLiteral("an allowed identity needs an id"));
        if (body.value(QStringLiteral("scope")).isString())
            grantedScope = body.value(QStringLiteral("scope")).toString();
        // The app loads this address: it must not lead away from this machine.
        if (!who.picture.isEmpty() && !isLoopbackHttp(QUrl(who.picture, QUrl::StrictMode)))
            return Reply::error(400, QStringLiteral("picture must be an http address on 127.0.0.1 or localhost"));
    }
    // The provider is the table's primary key, so there is one waiting answer per provider and a
    // newer one replaces it.
    if (!store.run(QStringLiteral("INSERT OR REPLACE INTO identity_next (provider, answer, identity_id, email, name, picture, granted_scope) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {provider->name, answer, who.id, who.email, who.name, who.picture, grantedScope}))
        return Reply::error(500, QStringLiteral("the store refused the answer"));
    return Reply::json({{QStringLiteral("provider"), provider->name}, {QStringLiteral("answer"), answer}});
}

} // namespace

// Null when the token is unknown, belongs to the other provider or has expired. As with codes, the
// second of expiry itself is already too late.
std::optional<Identity> identityOfToken(Store &store, const QString &provider, const QString &token)
{
    const SQLRows rows = store.query(QStringLiteral("SELECT identity_id, email, name, picture FROM identity_token "
                                                    "WHERE provider = ? AND token = ? AND expires_at > ?"),
                                     {provider, token, wholeSecondsNow()});
    if (rows.isEmpty())
        return std::nullopt;
    const SQLRow &row = rows.first();
    return Identity{textOf(row, QStringLiteral("identity_id")), textOf(row, QStringLiteral("email")), textOf(row, QStringLiteral("name")),
                    textOf(row, QStringLiteral("picture"))};
}

// Sets up the tables, the routes and the control command. The handlers keep references to the
// server and its store, so both must outlive the router's use of them.
void installIdentity(Server &server)
{
    Store &store = server.store();
    // Every statement tolerates what already exists, so a store kept from an earlier run goes
    // through this again unharmed.
    store.addSchema({
        // The first five columns are what the app's social sign-in reads.
        QStringLiteral("CREATE TABLE IF NOT EXISTS identity_token (provider TEXT, token TEXT, identity_id TEXT, email TEXT, name TEXT, "
                       "picture TEXT, scope TEXT, expires_at INTEGER)"),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS identity_token_by_token ON identity_token (token)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS identity_code (code TEXT PRIMARY KEY, provider TEXT, client_id TEXT, redirect_uri TEXT, "
                       "state TEXT, challenge TEXT, scope TEXT, identity_id TEXT, email TEXT, name TEXT, picture TEXT, expires_at INTEGER, "
                       "used INTEGER DEFAULT 0)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS identity_next (provider TEXT PRIMARY KEY, answer TEXT, identity_id TEXT, email TEXT, "
                       "name TEXT, picture TEXT, granted_scope TEXT)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS identity_post (id INTEGER PRIMARY KEY, provider TEXT, identity_id TEXT, edge TEXT, "
                       "fields TEXT, file_name TEXT, file_size INTEGER, file_md5 TEXT)"),
    });

    // A store kept from before the granted scopes were served gains their column.
    if (store.value(QStringLiteral("SELECT count(*) FROM pragma_table_info('identity_next') WHERE name = 'granted_scope'")) == QLatin1String("0"))
        store.run(QStringLiteral("ALTER TABLE identity_next ADD COLUMN granted_scope TEXT"));

    Router &router = server.router();
    for (const Provider &provider : providers()) {
        const QString base = QStringLiteral("/oauth/") + provider.name;
        // Both methods lead to the same handler, which tells the page's GET from the form's POST
        // by itself.
        for (const char *method : {"GET", "POST"})
            router.add(method, base + QStringLiteral("/authorize"), Access::Open,
                       [&store, &provider](Request &request) { return authorize(store, provider, request); });
        // Without a GET route a code cannot be exchanged by opening a link.
        router.add("POST", base + QStringLiteral("/token"), Access::Open,
                   [&store, &provider](Request &request) { return exchangeCode(store, provider, request); });
    }

    // The graph's own layout, from the root: the app's graph host is this server.
    const Provider &facebook = *providerNamed(QStringLiteral("facebook"));
    router.add("GET", QStringLiteral("/me"), Access::Bearer, [&store](Request &request) { return graphMe(store, request); });
    router.add("POST", QStringLiteral("/me/feed"), Access::Bearer,
               [&store](Request &request) { return graphPost(store, request, QStringLiteral("feed")); });
    router.add("POST", QStringLiteral("/me/videos"), Access::Bearer,
               [&store](Request &request) { return graphPost(store, request, QStringLiteral("videos")); });
    // The id in the pattern becomes the first capture, which graphPicture reads.
    router.add("GET", QStringLiteral("/{id}/picture"), Access::Bearer,
               [&store, &facebook](Request &request) { return graphPicture(store, facebook, request); });

    const Provider &google = *providerNamed(QStringLiteral("google"));
    router.add("GET", QStringLiteral("/oauth/google/userinfo"), Access::Bearer, [&store](Request &request) { return googleUserInfo(store, request); });
    router.add("GET", QStringLiteral("/plus/v1/people/{id}"), Access::Open,
               [&server, &google](Request &request) { return googlePerson(server, google, request); });
    // One size serves for both sides. The key starts with the provider's name, so the same id
    // under Facebook gets a colour of its own.
    router.add("GET", QStringLiteral("/plus/v1/people/{id}/picture"), Access::Open, [&google](Request &request) {
        const int side = pictureSide(request.query.queryItemValue(QStringLiteral("sz")), 50);
        return Reply::bytes(generatedPicture(google.name + QLatin1Char('/') + request.captures.value(0), side, side), "image/png");
    });

    // Lets a test decide the outcome of the next sign-in without going through the page.
    server.addControl(QStringLiteral("identity-next"), [&store](const QJsonObject &body) { return setNextAnswer(store, body); });
}

} // namespace devserver
