// Sharing to Facebook through the graph client.

#include "server/UserManager.h"

#include "store/AlertViewKVXUtilities.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/text/StringKVXUtilities.h"

#include "kit/services/FacebookGraph.h"

#include <QFile>

void UserManager::shareVideoToFacebookFromViewController(kit::ViewController *, const QString &videoURLString,
                                                         std::function<void(bool posted)> completion)
{
    auto finish = [completion](bool posted) {
        Util::hideIndicator();
        if (completion)
            completion(posted);
    };
    if (!Util::isInternetConnectionActive()) {
        KVXUtilities::internetErrorAlertView()->show();
        finish(false);
        return;
    }
    QFile file(videoURLString);
    if (videoURLString.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        KVXUtilities::errorAlertView()->show();
        finish(false);
        return;
    }
    const QByteArray movie = file.readAll();
    const QString language = MultiLang::localizedStringForKey(MultiLang::getTargetLanguageString());
    const QString description = QStringLiteral("%1 %2")
                                    .arg(MultiLang::localizedStringForKey(QStringLiteral("VIDEO_SHARE_DESCRIPTION %@")),
                                         KVXUtilities::stringForAppStoreUrl());
    QVariantMap parameters;
    parameters.insert(QStringLiteral("title"), QStringLiteral("Zentra %1").arg(language));
    parameters.insert(QStringLiteral("description"), QString(description).replace(QStringLiteral("%@"), language));
    parameters.insert(QStringLiteral("video.mov"), movie);
    kit::FacebookGraph::shared().post(QStringLiteral("me/videos"), parameters, [finish](const QString &error) {
        if (!error.isNull())
            KVXUtilities::alertViewWithMessage(error)->show();
        finish(error.isNull());
    });
}
