/*
 * Answers a request for a picture from memory, then from disk, and only then from the network.
 * load() tries cachedImage() first and otherwise queues the caller under the URL; the first caller
 * in a queue starts the download and later ones wait with it. finished() decodes the reply, fills
 * the caches on success and hands the same result to the whole queue. The memory cache is tied to
 * the data folder's generation, which is compared at each lookup.
 */
#include "kit/images/RemoteImageLoader.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/StoredFile.h"
#include "kit/foundation/PendingWork.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace kit {

RemoteImageLoader &RemoteImageLoader::shared()
{
    static RemoteImageLoader *loader = new RemoteImageLoader; // lives as long as the application
    return *loader;
}

RemoteImageLoader::RemoteImageLoader() : network_(new QNetworkAccessManager(this))
{
    network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QString RemoteImageLoader::diskCachePath(const QUrl &url) const
{
    // The hash gives a fixed 40 hex digits, so a URL of whatever length, slashes and query
    // included, becomes a plain file name.
    const QByteArray key = QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha1).toHex();
    return AppPaths::cachesDirectory() + QStringLiteral("/RemoteImages/") + QString::fromLatin1(key);
}

void RemoteImageLoader::clearDiskCache() { QDir(AppPaths::cachesDirectory() + QStringLiteral("/RemoteImages")).removeRecursively(); }

Image RemoteImageLoader::cachedImage(const QUrl &url)
{
    // A new data folder is a new install: nothing of the old one is cached any more.
    if (generation_ != AppPaths::dataDirectoryGeneration()) {
        memory_.clear();
        generation_ = AppPaths::dataDirectoryGeneration();
    }
    const auto it = memory_.constFind(url);
    if (it != memory_.constEnd())
        return *it;
    QFile file(diskCachePath(url));
    if (!file.open(QIODevice::ReadOnly))
        return Image();
    const Image image = Image::fromData(file.readAll());
    if (image.isNull()) {
        file.remove(); // a damaged entry is fetched again rather than failing for ever
        return Image();
    }
    memory_.insert(url, image);
    return image;
}

void RemoteImageLoader::load(const QUrl &url, Completion completion, const QObject *owner)
{
    if (!url.isValid() || url.isEmpty()) {
        if (completion)
            completion(Image(), QStringLiteral("Invalid image URL"));
        return;
    }
    const Image cached = cachedImage(url);
    if (!cached.isNull()) {
        if (completion)
            completion(cached, QString());
        return;
    }
    std::vector<Waiter> &waiters = waiting_[url];
    // QPointer reads null both when no owner was given and when the owner has been destroyed;
    // hasOwner tells the two apart in finished().
    waiters.push_back(Waiter{std::move(completion), QPointer<const QObject>(owner), owner != nullptr});
    if (waiters.size() > 1)
        return; // already downloading
    ++downloads_;
    QNetworkReply *reply = network_->get(QNetworkRequest(url));
    PendingWork::track(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] { finished(reply, url); });
}

void RemoteImageLoader::finished(QNetworkReply *reply, const QUrl &url)
{
    // The reply is still emitting its signal, so it must not be deleted on the spot; it stays
    // readable until control returns to the event loop.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray data = reply->readAll();
    Image image;
    QString error;
    // The HTTP status is tested first so that a 404 reports "HTTP status 404" rather than Qt's
    // network text. Status 0 means the reply carried none, and the later tests decide.
    if (status != 0 && (status < 200 || status >= 300))
        error = QStringLiteral("HTTP status %1").arg(status);
    else if (reply->error() != QNetworkReply::NoError)
        error = reply->errorString();
    else if ((image = Image::fromData(data)).isNull())
        error = QStringLiteral("Not a picture (%1 bytes)").arg(data.size());
    if (error.isEmpty()) {
        memory_.insert(url, image);
        QDir().mkpath(AppPaths::cachesDirectory() + QStringLiteral("/RemoteImages"));
        // A picture that cannot be cached is only downloaded again next time.
        QString cacheError;
        if (!StoredFile::write(diskCachePath(url), data, &cacheError))
            qWarning().noquote() << "Remote image" << url.toString() << "not cached:" << cacheError;
    } else {
        qWarning().noquote() << "Remote image" << url.toString() << "failed:" << error;
    }
    // Taking the queue out before calling anyone lets a completion call load() for the same URL:
    // it starts a new queue instead of growing the one being walked.
    const std::vector<Waiter> waiters = waiting_.take(url);
    for (const Waiter &w : waiters)
        if (w.completion && (!w.hasOwner || w.owner))
            w.completion(image, error);
}

} // namespace kit
