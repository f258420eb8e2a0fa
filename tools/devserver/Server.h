#pragma once

#include "devserver/Faults.h"
#include "devserver/Http.h"
#include "devserver/Router.h"
#include "devserver/Store.h"

#include <QString>
#include <functional>
#include <memory>

namespace devserver {

// What the server is started with (the command line's options, or a test's).
struct Options
{
    quint16 port = 0;           // 0: any free port
    QString dataDir;            // where the store lives; empty with memory: in memory
    bool memory = false;        // a throw-away store
    QString contentDir;         // manifest.json, archives, periodic replies, brain map assets
    QString mediaDir;           // spoken lines (chatbot audio keys)
    QString courseDir;          // the course sources (chatbot scripts, dictionary)
    bool control = false;       // serve /_control/
    bool strict = true;         // Authorization on an open route is a 400
    QByteArray basicAuthorization = "Basic emVudHJhOnplbnRyYQ=="; // "zentra:zentra"
    QString tlsCertificate;
    QString tlsKey;
    // The key the Google people look-up must carry; the app's own default, so it works unchanged.
    QString googleApiKey = QStringLiteral("AIzaTq4Wm9Xc2Rv7Nh1Lb8Kd3Pz6Fs0Gj5Yx2Ue");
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

    Reply handle(Request &request);

    const Options &options() const { return options_; }
    Store &store() { return store_; }
    Router &router() { return *router_; }
    Faults &faults() { return faults_; }

    // Control actions the parts offer (POST /_control/<name> with a JSON body, or in-process): the
    // A/B values, the identity provider's next answer, ... The core adds its own (faults, reset,
    // received requests).
    using ControlAction = std::function<Reply(const QJsonObject &body)>;
    void addControl(const QString &name, ControlAction action) { controls_.insert(name, std::move(action)); }
    Reply control(const QString &name, const QJsonObject &body);

private:
    struct Http;
    Options options_;
    Store store_;
    std::unique_ptr<Router> router_;
    Faults faults_;
    QHash<QString, ControlAction> controls_;
    std::unique_ptr<Http> http_;
};

} // namespace devserver
