/*
 * Sets up the store, the router and the parts built on them, then turns requests into replies.
 * open() has to succeed before handle() or listen() is used, because it creates the router that
 * handle() dispatches to. A request passes through the control check, then a possible fault, then
 * the router, and is recorded with its status. Faults, recorded requests and reset actions live in
 * memory beside the store, so they last only as long as the server object.
 */
#include "devserver/Server.h"

#include "devserver/Accounts.h"
#include "devserver/Chatbot.h"
#include "devserver/Identity.h"
#include "devserver/Social.h"
#include "devserver/Content.h"
#include "devserver/HttpSide.h"
#include "devserver/Twitter.h"

#include <QDir>
#include <QJsonArray>

namespace devserver {

Server::Server(Options options)
    : options_(std::move(options))
{
}

// Defined here because the header only forward-declares HttpSide, and unique_ptr needs the
// complete type to delete it. http_ is the last member, so it goes first, while the store and
// router still exist.
Server::~Server() = default;

bool Server::open(QString *error)
{
    QString path;
    if (!options_.memory) {
        if (!QDir().mkpath(options_.dataDir)) {
            if (error)
                *error = QStringLiteral("cannot create the data folder %1").arg(options_.dataDir);
            return false;
        }
        // With options_.memory the path stays empty, which the store takes as a database in
        // memory.
        path = QDir(options_.dataDir).filePath(QStringLiteral("devserver.sqlite"));
    }
    if (!store_.open(path)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path.isEmpty() ? QStringLiteral("the store in memory") : path, store_.error());
        return false;
    }
    // The router must exist before the installs below, since router() dereferences this pointer.
    router_ = std::make_unique<Router>(store_, Router::Settings{options_.basicAuthorization, options_.strict});
    // The parts of the server add their tables, seeds and routes here.
    installIdentity(*this);
    // Accounts before the parts that read its tables, so its statements make them.
    installAccounts(*this);
    installSocial(*this);
    installContent(*this);
    installChatbot(*this);
    installTwitter(*this);
    // Seeding waits until every part has registered its seed; a store already marked as seeded is
    // left as it is.
    store_.seedIfNew();
    return true;
}

Reply Server::handle(Request &request, Delivery *delivery)
{
    // Control requests return here, so they neither use up a fault nor appear among the received
    // requests.
    if (options_.control && request.path.startsWith(QLatin1String("/_control/")))
        return controlRoute(request);

    // Only transport kinds are taken here, and only for a caller that passes a delivery. The four
    // kinds named below replace the router's answer; with another kind the request still runs.
    const Faults::Taken fault = delivery ? faults_.takeFirst(request.path, Faults::transportKinds()) : Faults::Taken{};
    Reply reply;
    if (fault.kind == QLatin1String("timeout"))
        reply.status = 0; // never answered
    else if (fault.kind == QLatin1String("status-500"))
        reply = Reply::error(500, QStringLiteral("a fault set for this path"));
    else if (fault.kind == QLatin1String("application-error"))
        reply = Reply::errors(200, {{QStringLiteral("request"), QJsonArray{QStringLiteral("a fault set for this path")}}});
    else if (fault.kind == QLatin1String("reply"))
        reply = Reply::json(fault.options.value(QStringLiteral("body")).toObject());
    else
        reply = router_->dispatch(request);
    if (delivery)
        *delivery = Delivery{fault.kind, fault.options};

    received_.record(request, reply.status, fault.kind);
    // The path only: queries and bodies may carry keys and passwords.
    if (fault.kind.isEmpty())
        qInfo("devserver: %s %s: %d", request.method.constData(), qPrintable(request.path), reply.status);
    else
        qInfo("devserver: %s %s: %d with the fault %s", request.method.constData(), qPrintable(request.path), reply.status,
              qPrintable(fault.kind));
    return reply;
}

bool Server::setFault(const QString &path, const QString &kind, int times, const QJsonObject &options, QString *error)
{
    QString problem;
    if (!path.startsWith(QLatin1Char('/')))
        problem = QStringLiteral("the path must start with /");
    else if (!Faults::allKinds().contains(kind))
        problem = QStringLiteral("no fault kind %1 (known: %2)").arg(kind, Faults::allKinds().join(QStringLiteral(", ")));
    else if (times < 0)
        problem = QStringLiteral("times must be 0 or more");
    if (!problem.isEmpty()) {
        // The first failed check supplies the message, and no fault is changed.
        if (error)
            *error = problem;
        return false;
    }
    faults_.set(path, kind, times, options);
    qInfo("devserver: fault %s set for %s, %d times", qPrintable(kind), qPrintable(path), times);
    return true;
}

bool Server::reset()
{
    const bool reset = store_.reset();
    // These run whether or not the store could be emptied; the returned value speaks for the store
    // alone.
    for (const auto &action : std::as_const(resetActions_))
        action();
    qInfo("devserver: the store is back to its seed");
    return reset;
}

Reply Server::control(const QString &name, const QJsonObject &body)
{
    const auto found = controls_.constFind(name);
    if (found == controls_.constEnd())
        return Reply::error(404, QStringLiteral("no control action %1").arg(name));
    return (*found)(body);
}

bool Server::listen(QString *error)
{
    auto http = std::make_unique<HttpSide>(*this);
    if (!http->listen(options_.port, options_.tlsCertificate, options_.tlsKey, error))
        return false;
    // Kept only once it listens, so after a failed first attempt port() still returns 0.
    http_ = std::move(http);
    return true;
}

quint16 Server::port() const { return http_ ? http_->port() : 0; }

QString Server::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(http_ && http_->secure() ? QStringLiteral("https") : QStringLiteral("http")).arg(port());
}

} // namespace devserver
