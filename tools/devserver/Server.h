#pragma once

#include "devserver/DeploymentFile.h"
#include "devserver/Faults.h"
#include "devserver/Http.h"
#include "devserver/ReceivedRequests.h"
#include "devserver/Router.h"
#include "devserver/Store.h"

#include <QString>
#include <functional>
#include <memory>

namespace devserver {

class HttpSide;

// The header that carries Options::controlToken on an HTTP control request.
inline constexpr char kControlTokenHeader[] = "X-Control-Token";
// A fresh random control token (32 hex digits), for a run that is given none.
QByteArray newControlToken();

// What the server is started with (the command line's options, or a test's). Every member has a
// default, so a test names only what it changes: Options{.memory = true}.
struct Options
{
    quint16 port = 0;           // 0: any free port
    QString dataDir = {}; // where the store lives; empty with memory: in memory
    bool memory = false;        // a throw-away store
    QString contentDir = {}; // manifest.json, archives, periodic replies, brain map assets
    QString mediaDir = {}; // spoken lines (chatbot audio keys)
    QString courseDir = {}; // the course sources (chatbot scripts, dictionary)
    bool control = false;       // serve /_control/
    // The value an HTTP control request must carry in kControlTokenHeader; empty: none passes.
    QByteArray controlToken = {};
    bool strict = true;         // Authorization on an open route is a 400
    // The fixed Basic value the app sends with the dictionary and resource look-ups, and the key
    // the Google people look-up must carry: by default those of the app's deployment file, so
    // the app works unchanged. Empty: no request gets past that check.
    QByteArray basicAuthorization = repositoryDeployment().basicAuthorization;
    QString googleApiKey = repositoryDeployment().googleApiKey;
    QString tlsCertificate = {}; // PEM files; both set: HTTPS
    QString tlsKey = {};
};

// The whole server: the store, the routes of every part, the faults, and (once listen() is called)
// the HTTP side on 127.0.0.1. handle() answers a request in-process, as the HTTP side does.
class Server
{
public:
    explicit Server(Options options);
    ~Server();

    bool open(QString *error);        // the store and every part's routes
    bool listen(QString *error);      // HTTP on 127.0.0.1:options.port
    quint16 port() const;
    QString baseUrl() const;          // "http://127.0.0.1:<port>" (https with TLS)

    // How the HTTP side is to deliver a reply: the transport fault that acted on the request, if
    // any, with the options it was set with.
    struct Delivery
    {
        QString fault;
        QJsonObject options;
    };
    // Every request, from HTTP or in-process: the control routes (with Options::control), or the
    // router. Given a delivery (the HTTP side), a transport fault set for the path acts: with
    // "status-500" and "timeout" the request is not run; with the others it is run and committed
    // and the HTTP side spoils the delivery. In-process calls pass none and faults stay set.
    // A control request is answered only when it reaches this server by its loopback name
    // (Host 127.0.0.1 or localhost with its port), comes from no other origin and carries the
    // control token; any other gets 403, so a web page the learner opens cannot drive it.
    Reply handle(Request &request, Delivery *delivery = nullptr);

    const Options &options() const { return options_; }
    Store &store() { return store_; }
    Router &router() { return *router_; }
    Faults &faults() { return faults_; }

    // What /_control/ offers, in-process.
    // A fault of one of Faults::allKinds() for a path, acting `times` times (0: cleared).
    bool setFault(const QString &path, const QString &kind, int times, const QJsonObject &options = {}, QString *error = nullptr);
    void clearFaults() { faults_.clear(); }
    // The store back to its seed, and every part's state with it.
    bool reset();
    // State a part keeps outside the store registers how to return to its start here.
    void onReset(std::function<void()> action) { resetActions_.append(std::move(action)); }
    QJsonArray receivedRequests() const { return received_.list(); }
    void clearReceivedRequests() { received_.clear(); }

    // Control actions the parts offer (POST /_control/<name> with a JSON body, or in-process): the
    // A/B values, the identity provider's next answer, ... The core's own names (fault,
    // clear-faults, reset, requests, clear-requests) are answered before these.
    using ControlAction = std::function<Reply(const QJsonObject &body)>;
    void addControl(const QString &name, ControlAction action) { controls_.insert(name, std::move(action)); }
    Reply control(const QString &name, const QJsonObject &body);

private:
    Reply controlRoute(const Request &request);
    // Why a control request is refused (Host, Origin, token); empty when it may be answered.
    QString controlRefusal(const Request &request) const;

    Options options_;
    Store store_;
    std::unique_ptr<Router> router_;
    Faults faults_;
    ReceivedRequests received_;
    QHash<QString, ControlAction> controls_;
    QList<std::function<void()>> resetActions_;
    std::unique_ptr<HttpSide> http_;
};

} // namespace devserver
