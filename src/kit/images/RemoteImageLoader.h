#pragma once

#include "kit/images/Image.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace kit {

// Fetches pictures by URL (profile pictures) with a memory cache and a disk cache under
// Caches/RemoteImages, so a picture is downloaded once per data folder. Requests for a URL already
// under way share its download. Main thread only; completions run on the main thread.
class RemoteImageLoader : public QObject
{
    Q_OBJECT
public:
    // `error` is empty on success; on failure the image is null and `error` says why.
    using Completion = std::function<void(const Image &image, const QString &error)>;

    static RemoteImageLoader &shared();

    // A cached picture completes at once (before this returns); otherwise after the download.
    // With an owner, the completion is dropped if the owner is gone by then.
    void load(const QUrl &url, Completion completion, const QObject *owner = nullptr);
    // The cached picture, or a null image; never touches the network.
    Image cachedImage(const QUrl &url);
    QString diskCachePath(const QUrl &url) const;
    void clearMemoryCache() { memory_.clear(); }
    // Deletes every picture cached on disk (the next load fetches it again).
    void clearDiskCache();
    // Downloads started so far (tests check that a cached picture is not fetched again).
    int downloadCount() const { return downloads_; }

private:
    RemoteImageLoader();
    void finished(QNetworkReply *reply, const QUrl &url);

    struct Waiter
    {
        Completion completion;
        QPointer<const QObject> owner;
        bool hasOwner;
    };
    QNetworkAccessManager *network_;
    QHash<QUrl, Image> memory_;
    QHash<QUrl, std::vector<Waiter>> waiting_;
    quint64 generation_ = 0;
    int downloads_ = 0;
};

} // namespace kit
