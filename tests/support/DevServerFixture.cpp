/*
 * Writes a small content tree to disk, runs the local server on it inside the test process, and
 * talks to it over a raw socket. The archives and lesson replies are written first and then hashed
 * from disk into the manifest, so the manifest has to come last. The fixture's constructor
 * completes the options, starts the server and keeps the port it was given, which lets a restart
 * return to the same address. A raw exchange sends its request on construction and gathers the
 * reply in one buffer, which its accessors parse again at each call. That buffer fills only while
 * the event loop turns, so a test waits before it reads.
 */
#include "support/DevServerFixture.h"

#include "support/Deadline.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <minizip/zip.h>

namespace {

// A stored zip archive of the given entries, written with minizip as the media builder does.
bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &entries)
{
    // minizip does not create missing folders, so the parent has to exist before the archive is
    // opened.
    QDir().mkpath(QFileInfo(path).path());
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto &[name, data] : entries) {
        // The date is fixed instead of taken from the clock, so equal entries give equal archive
        // bytes and therefore equal checksums.
        zip_fileinfo info{};
        info.tmz_date.tm_year = 2026;
        // Method 0 and level 0 store the data without compressing it. After one failure `ok` stays
        // false and the remaining entries are skipped.
        ok = ok && zipOpenNewFileInZip64(zip, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0) == ZIP_OK
            && zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())) == ZIP_OK && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose() stands before `ok` so that it runs even after a failed entry; the other way
    // round, the short circuit would leave the archive open.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // Opening for writing only empties a file that is already there, so old content never remains
    // behind shorter new data.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray png(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // The format must be named, because a buffer has no file name from which Qt could tell it.
    image.save(&buffer, "PNG");
    return data;
}

QString md5Hex(const QByteArray &data) { return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex()); }

} // namespace

QJsonObject DevServerFixture::writeContent(const QString &dir)
{
    const QDir root(dir);
    // Gathers the outcome of every write up to the check before the manifest; once it is false,
    // the later writes are skipped.
    bool ok = true;
    // Category archives unpack into resources_<tag>/{images,P_images,lessons_audio,...}; the
    // category's background picture is the sign the app looks for.
    QJsonArray categories;
    for (int category : {1, 2}) {
        const QString file = QStringLiteral("resources/resources_en_%1.zip").arg(category);
        // Both archives hold the same path for apple.jpg, so its bytes carry the category number:
        // that shows which of the two a file was unpacked from.
        ok = ok && writeZip(root.filePath(file), {{QStringLiteral("resources_en/images/category_background_%1.jpg").arg(category), png(2, 2, Qt::yellow)},
                                                 {QStringLiteral("resources_en/P_images/apple.jpg"), "jpeg bytes of category " + QByteArray::number(category)},
                                                 {QStringLiteral("resources_en/lessons_audio/lesson_en/apple.mp3"), "mp3 bytes"}});
        categories.append(QJsonObject{{QStringLiteral("category_id"), category},
                                      {QStringLiteral("file"), file},
                                      {QStringLiteral("language_id"), 1},
                                      {QStringLiteral("tag"), QStringLiteral("en")}});
    }
    // Periodic lessons: the reply names its archive (relative to the content folder) and checksum.
    QJsonArray periodics;
    for (const auto &[type, key] : {std::pair{QStringLiteral("daily"), QStringLiteral("2026-12-1")},
                                    std::pair{QStringLiteral("weekly"), QStringLiteral("2026-49")}}) {
        // The archive and its reply share a stem: type "daily" gives periodic/daily/2026-12-1.zip,
        // and the .json beside it.
        const QString archive = QStringLiteral("periodic/%1/%2.zip").arg(type, key);
        const QByteArray picture = png(2, 2, Qt::red);
        ok = ok && writeZip(root.filePath(archive), {{QStringLiteral("P_images/apple.jpg"), picture},
                                                    {QStringLiteral("lessons_audio/lesson_en/apple.mp3"), "mp3 bytes"}});
        // The checksum is taken from the bytes on disk, so the archive has to be closed before it
        // is read here.
        QFile written(root.filePath(archive));
        const QByteArray archiveBytes = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
        const QJsonObject quiz{{QStringLiteral("other_words"), QJsonArray{5202, 5212, 5203}},
                               {QStringLiteral("quiz_type"), 0},
                               {QStringLiteral("reversed"), false},
                               {QStringLiteral("word_id"), 5201}};
        const QJsonObject reply{
            {QStringLiteral("lesson"), QJsonObject{{QStringLiteral("database_id"), type == QLatin1String("daily") ? 20261201 : 202649},
                                                   {QStringLiteral("quizzes"), QJsonArray{quiz}}}},
            {QStringLiteral("resource"), QJsonObject{{QStringLiteral("checksum"), md5Hex(archiveBytes)}, {QStringLiteral("url"), archive}}}};
        const QString file = QStringLiteral("periodic/%1/%2.json").arg(type, key);
        ok = ok && writeFile(root.filePath(file), QJsonDocument(reply).toJson(QJsonDocument::Indented));
        periodics.append(QJsonObject{{QStringLiteral("file"), file}, {QStringLiteral("key"), key}, {QStringLiteral("type"), type}});
    }
    // The brain picture's frames, from the asset path.
    for (const QString &name : {QStringLiteral("brain_map_1.zip"), QStringLiteral("brain_map_ipad_1.zip")})
        ok = ok && writeZip(root.filePath(QStringLiteral("resources-ios/v1/assets/") + name),
                            {{QStringLiteral("01.png"), png(4, 4, Qt::blue)}, {QStringLiteral("02.png"), png(4, 4, Qt::green)}});
    // Stops before the manifest is written, so no manifest describes content that is only partly
    // there.
    if (!ok)
        return {};

    QJsonObject files;
    // Only these folders are listed. The manifest lies beside them in the root and stays out, as
    // it could not hold its own checksum.
    for (const QString &folder : {QStringLiteral("resources"), QStringLiteral("periodic"), QStringLiteral("resources-ios")}) {
        QDirIterator it(root.filePath(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                return {};
            const QByteArray data = file.readAll();
            // The key is the path relative to the content folder, for example
            // "periodic/daily/2026-12-1.zip", so the manifest does not depend on where the folder
            // lies.
            files.insert(root.relativeFilePath(file.fileName()),
                         QJsonObject{{QStringLiteral("md5"), md5Hex(data)}, {QStringLiteral("size"), data.size()}});
        }
    }
    const QJsonObject manifest{{QStringLiteral("category_resources"), categories},
                               {QStringLiteral("content_version"), 1},
                               {QStringLiteral("files"), files},
                               {QStringLiteral("periodic_lessons"), periodics}};
    if (!writeFile(root.filePath(QStringLiteral("manifest.json")), QJsonDocument(manifest).toJson(QJsonDocument::Indented)))
        return {};
    return manifest;
}

DevServerFixture::DevServerFixture(devserver::Options options)
{
    if (options.contentDir.isEmpty()) {
        contentDir_ = folder_.filePath(QStringLiteral("content"));
        manifest_ = writeContent(contentDir_);
        // GoogleTest's ASSERT macros return from the function and can't be used in a constructor.
        // The failure is recorded and construction goes on, so a test can ask started().
        EXPECT_FALSE(manifest_.isEmpty()) << "the fixture content could not be written in " << qPrintable(contentDir_);
        options.contentDir = contentDir_;
    } else {
        contentDir_ = options.contentDir;
    }
    if (options.courseDir.isEmpty())
        options.courseDir = QDir::cleanPath(QStringLiteral(ZENTRA_TEST_FIXTURES "/../../resources/course"));
    // Port 0 lets the system pick a free one, so fixtures running side by side do not collide.
    // This and the next three settings replace whatever the caller gave.
    options.port = 0;
    options.memory = false;
    options.dataDir = dataDir();
    options.control = true;
    // The token is settled before the options are kept, so controlHeaders() and a restarted server
    // use the same one.
    if (options.controlToken.isEmpty())
        options.controlToken = devserver::newControlToken();
    options_ = options;
    server_ = std::make_unique<devserver::Server>(options);
    QString error;
    // Listening is tried only once the store is open, and `error` holds the reason of whichever
    // step failed.
    const bool up = server_->open(&error) && server_->listen(&error);
    EXPECT_TRUE(up) << "the local server did not start: " << qPrintable(error);
    // Replaces the 0 by the port actually in use; otherwise restart() would come up on a different
    // one.
    options_.port = server_->port();
}

// Members go in reverse order of declaration, so the server ends before the temporary folder with
// its store is removed.
DevServerFixture::~DevServerFixture() = default;

bool DevServerFixture::restart()
{
    // A server that still runs would hold the port and the store, so it ends before the new one is
    // made. After stop() this does nothing.
    server_.reset();
    server_ = std::make_unique<devserver::Server>(options_);
    QString error;
    const bool up = server_->open(&error) && server_->listen(&error);
    EXPECT_TRUE(up) << "the local server did not start again on port " << options_.port << ": " << qPrintable(error);
    return up;
}

RawHttpExchange::RawHttpExchange(quint16 port, const QByteArray &method, const QByteArray &target,
                                 const QHash<QByteArray, QByteArray> &headers, const QByteArray &body)
    : socket_(std::make_unique<QTcpSocket>())
{
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\n";
    bool namesHost = false;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        request += it.key() + ": " + it.value() + "\r\n";
        // Header names ignore case, so "host" given by a test also counts and no second Host line
        // is added.
        namesHost = namesHost || it.key().toLower() == "host";
    }
    if (!namesHost)
        request += "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    // A POST without a body still says "Content-Length: 0", so the server need not wait for one.
    if (!body.isEmpty() || method == "POST")
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    request += "\r\n" + body;

    // The handlers keep `this`, which holds because the class can be neither copied nor moved.
    QObject::connect(socket_.get(), &QTcpSocket::readyRead, socket_.get(), [this] { read(); });
    QObject::connect(socket_.get(), &QTcpSocket::disconnected, socket_.get(), [this] {
        // Takes the last bytes before the flag is set, so whoever sees closed() also sees
        // everything that arrived.
        read();
        closed_ = true;
    });
    // A refused connection never emits disconnected(), so without this handler a wait would last
    // until its deadline.
    QObject::connect(socket_.get(), &QTcpSocket::errorOccurred, socket_.get(), [this](QAbstractSocket::SocketError) {
        read();
        closed_ = true;
    });
    timer_.start();
    socket_->connectToHost(QHostAddress::LocalHost, port);
    // The connection is not up yet; Qt buffers the request and sends it once it is. The socket
    // must already be connecting, since a write to an unopened one fails.
    socket_->write(request);
}

// This cuts the signal handlers, not the network connection. `received_` is destroyed before the
// socket, and the socket's own closing could otherwise call read() on it.
RawHttpExchange::~RawHttpExchange() { socket_->disconnect(); }

void RawHttpExchange::read()
{
    if (socket_->isOpen())
        received_ += socket_->readAll();
}

bool RawHttpExchange::waitForReply(int milliseconds)
{
    // True also when the connection closed with a cut reply or none, so a test that needs the
    // whole reply checks complete() too.
    return waitFor([this] { return complete() || closed_; }, milliseconds);
}

bool RawHttpExchange::waitForClose(int milliseconds)
{
    return waitFor([this] { return closed_; }, milliseconds);
}

bool RawHttpExchange::complete() const
{
    const qsizetype end = received_.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    bool known = false;
    const qsizetype length = header("content-length").toLongLong(&known);
    // The 4 skips the blank line's "\r\n\r\n". With "HTTP/1.1 200 OK", "Content-Length: 2" and
    // body "ok", `end` is 34 and the size 40, so 40 - 38 = 2 bytes are enough. Without a valid
    // length the reply never counts as complete.
    return known && received_.size() - (end + 4) >= length;
}

int RawHttpExchange::status() const
{
    // "HTTP/1.1 200 OK"
    const QList<QByteArray> words = received_.left(received_.indexOf("\r\n")).split(' ');
    // Gives 0 when there is no second word or it is not a number.
    return words.size() >= 2 ? words.at(1).toInt() : 0;
}

QByteArray RawHttpExchange::header(const QByteArray &name) const
{
    const qsizetype end = received_.indexOf("\r\n\r\n");
    // Looks only above the blank line, so text in the body can't pass for a header. Before that
    // line has come, it searches what is there so far.
    const QList<QByteArray> lines = received_.left(end < 0 ? received_.size() : end).split('\n');
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

QByteArray RawHttpExchange::body() const
{
    const qsizetype end = received_.indexOf("\r\n\r\n");
    // Returns what has arrived after the blank line so far, which may be only part of the body.
    return end < 0 ? QByteArray() : received_.mid(end + 4);
}
