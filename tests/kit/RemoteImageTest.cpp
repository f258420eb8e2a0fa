// Remote pictures from a real HTTP server on 127.0.0.1: placeholder while loading, one download
// per picture thanks to the memory and disk caches, and failures that keep the placeholder.
#include "kit/images/ImageView.h"
#include "kit/images/RemoteImageLoader.h"
#include "support/Deadline.h"

#include <QBuffer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

// Answers GET /face.png with a small PNG, /text with a non-picture and anything else with 404.
class PictureServer : public QTcpServer
{
public:
    // The handlers run on the thread that creates the server, so an answer comes only while that
    // thread's event loop runs, as it does during waitFor.
    PictureServer()
    {
        QImage face(6, 6, QImage::Format_ARGB32);
        face.fill(Qt::magenta);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        face.save(&buffer, "PNG");
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, so the loop takes
            // them until none is left.
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // TCP may deliver a request in pieces, so they are gathered until the blank
                    // line that ends the HTTP headers. The buffer belongs to the server, not to
                    // the socket, so requests have to come one after another.
                    request += socket->readAll();
                    if (!request.contains("\r\n\r\n"))
                        return;
                    // In "GET /face.png HTTP/1.1" the second word is the path. Without a second
                    // word value(1) gives an empty array, which ends in the 404 branch.
                    const QByteArray path = request.split(' ').value(1);
                    request.clear();
                    // Counts complete requests, 404 answers included, which is how the tests tell
                    // a download from a cache hit.
                    ++requests;
                    QByteArray status = "200 OK";
                    QByteArray body;
                    QByteArray type = "image/png";
                    if (path == "/face.png")
                        body = png;
                    else if (path == "/text")
                        body = "hello", type = "text/plain";
                    else
                        status = "404 Not Found", body = "missing", type = "text/plain";
                    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // The socket closes only once the queued bytes are written, so the answer is
                    // not cut short.
                    socket->disconnectFromHost();
                });
                // The sockets are children of the server and would otherwise pile up until it is
                // destroyed.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // With no port given the system picks a free one, which url() reads back through
        // serverPort().
        listen(QHostAddress::LocalHost);
    }
    QUrl url(const char *path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QLatin1String(path))); }

    QByteArray png;
    QByteArray request;
    int requests = 0;
};

kit::Image placeholder()
{
    // Each call builds a new picture, so comparisons with placeholder() rest on equal content, not
    // on a shared object.
    QImage grey(3, 3, QImage::Format_ARGB32);
    grey.fill(Qt::gray);
    return kit::Image(grey);
}

TEST(RemoteImage, PlaceholderThenPictureThenCacheHits)
{
    PictureServer server;
    ASSERT_TRUE(server.isListening());
    kit::ImageView view(QRectF(0, 0, 6, 6));
    bool done = false;
    // Starts as text, so the isEmpty() check below proves that the completion passed an empty
    // error.
    QString error = QStringLiteral("not called");
    view.setImageWithURL(server.url("/face.png"), placeholder(), [&](const kit::Image &, const QString &e) {
        done = true;
        error = e;
    });
    EXPECT_EQ(view.image(), placeholder()); // while loading
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    EXPECT_EQ(view.image().pixels().pixelColor(0, 0), QColor(Qt::magenta));
    EXPECT_EQ(server.requests, 1);
    EXPECT_TRUE(QFile::exists(kit::RemoteImageLoader::shared().diskCachePath(server.url("/face.png"))));

    // Second view, same picture: from memory, at once, no request.
    kit::ImageView again(QRectF(0, 0, 6, 6));
    bool second = false;
    again.setImageWithURL(server.url("/face.png"), placeholder(), [&](const kit::Image &, const QString &) { second = true; });
    // No waitFor comes before this check: a memory hit has to call the completion before
    // setImageWithURL returns.
    EXPECT_TRUE(second);
    EXPECT_EQ(again.image().pixels().pixelColor(0, 0), QColor(Qt::magenta));

    // After a restart the memory is empty but the disk cache still answers.
    kit::RemoteImageLoader::shared().clearMemoryCache();
    // The loader is shared by the whole process and may have counted other tests' downloads, so
    // the check compares with a value taken here.
    const int downloads = kit::RemoteImageLoader::shared().downloadCount();
    kit::ImageView third(QRectF(0, 0, 6, 6));
    // A disk hit, too, must have put the picture in place by the time the call returns, since
    // nothing waits before the pixel is read.
    third.setImageWithURL(server.url("/face.png"), placeholder());
    EXPECT_EQ(third.image().pixels().pixelColor(0, 0), QColor(Qt::magenta));
    EXPECT_EQ(kit::RemoteImageLoader::shared().downloadCount(), downloads);
    EXPECT_EQ(server.requests, 1);
}

TEST(RemoteImage, APurgedPictureIsFetchedAgain)
{
    PictureServer server;
    kit::RemoteImageLoader &loader = kit::RemoteImageLoader::shared();
    // Turns the callback into a plain return value. It works whether the completion runs inside
    // load() or later, so each call below is one finished load.
    const auto load = [&] {
        bool done = false;
        kit::Image got;
        loader.load(server.url("/face.png"), [&](const kit::Image &image, const QString &) {
            done = true;
            got = image;
        });
        EXPECT_TRUE(waitFor([&] { return done; }));
        return got;
    };
    ASSERT_FALSE(load().isNull());
    ASSERT_EQ(server.requests, 1);
    ASSERT_FALSE(load().isNull());
    ASSERT_EQ(server.requests, 1) << "cached";

    // A new profile picture behind the same address: both caches go, the next load asks again.
    loader.clearMemoryCache();
    // Clearing the memory alone would not do: the disk copy would answer the next load and the
    // server's count would stay at 1.
    loader.clearDiskCache();
    EXPECT_FALSE(QFile::exists(loader.diskCachePath(server.url("/face.png"))));
    EXPECT_TRUE(loader.cachedImage(server.url("/face.png")).isNull());
    EXPECT_FALSE(load().isNull());
    EXPECT_EQ(server.requests, 2);
    EXPECT_TRUE(QFile::exists(loader.diskCachePath(server.url("/face.png")))) << "cached again";
}

struct FailureCase
{
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char *name;
    const char *path;
    const char *errorContains;
};

class RemoteImageFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(RemoteImageFailure, KeepsThePlaceholderAndSaysWhy)
{
    PictureServer server;
    kit::ImageView view(QRectF(0, 0, 6, 6));
    bool done = false;
    QString error;
    // Starts as a real picture, so the isNull() check proves that the completion handed over a
    // null one.
    kit::Image got = placeholder();
    view.setImageWithURL(server.url(GetParam().path), placeholder(), [&](const kit::Image &image, const QString &e) {
        done = true;
        error = e;
        got = image;
    });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_TRUE(got.isNull());
    EXPECT_TRUE(error.contains(QLatin1String(GetParam().errorContains))) << qPrintable(error);
    EXPECT_EQ(view.image(), placeholder());
    EXPECT_FALSE(QFile::exists(kit::RemoteImageLoader::shared().diskCachePath(server.url(GetParam().path))));
}

// The rows fail at different points: /missing.png gets a 404 status, while /text gets 200 and
// fails because "hello" is no picture.
INSTANTIATE_TEST_SUITE_P(Failures, RemoteImageFailure, ::testing::Values(
    FailureCase{"not_found", "/missing.png", "404"},
    FailureCase{"not_a_picture", "/text", "Not a picture"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(RemoteImage, ClosedPortFailsAndALaterRequestWins)
{
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    // The port is read before close(), since serverPort() gives 0 afterwards. Once closed, the
    // port has no listener and the connection fails.
    const QUrl dead(QStringLiteral("http://127.0.0.1:%1/x.png").arg(closed.serverPort()));
    closed.close();
    bool done = false;
    QString error;
    kit::RemoteImageLoader::shared().load(dead, [&](const kit::Image &, const QString &e) {
        done = true;
        error = e;
    });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_FALSE(error.isEmpty());

    // A reused view asked for another picture ignores the answer to the first request.
    PictureServer server;
    kit::ImageView view(QRectF(0, 0, 6, 6));
    bool first = false;
    view.setImageWithURL(server.url("/face.png"), placeholder(), [&](const kit::Image &, const QString &) { first = true; });
    view.setImage(placeholder());
    // The first request's completion runs even though the view has moved on. Only after it can the
    // next check show that the late answer left the image alone.
    ASSERT_TRUE(waitFor([&] { return first; }));
    EXPECT_EQ(view.image(), placeholder());
}

} // namespace
