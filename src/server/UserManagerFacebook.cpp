// Facebook: the log-in with its connection to the server, and the shares to the learner's
// timeline through the graph client.

#include "server/UserManager.h"

#include "server/ServerAddresses.h"
#include "store/AlertViewKVXUtilities.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/text/StringKVXUtilities.h"

#include "kit/screens/ViewController.h"
#include "kit/services/FacebookGraph.h"

#include <QDebug>
#include <QFile>
#include <QPointer>

namespace {

// The same string is checked in the current token, asked for in the publish log-in and looked up
// among the declined permissions, so these uses have to stay in step.
const QString kPublishPermission = QStringLiteral("publish_actions");

// Fills the "%@" placeholders of a text in order; those without a value stay.
QString withValues(QString text, const QStringList &values)
{
    // The search resumes behind each inserted value, so a "%@" inside a value is never taken for a
    // placeholder. With "%@ on %@" and the values "coreano" and "iPad", the first goes in at 0,
    // the search goes on from 7, finds the second at 11 and gives "coreano on iPad".
    qsizetype from = 0;
    for (const QString &value : values) {
        const qsizetype at = text.indexOf(QStringLiteral("%@"), from);
        // Values beyond the last placeholder are dropped.
        if (at < 0)
            break;
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return text;
}

// The name as it stands alone, used in the title of a shared video; inside sentences the other
// helper is used.
QString targetLanguageName() { return MultiLang::localizedStringForKey(MultiLang::getTargetLanguageString()); }
// The name inside a sentence of the messages ("Estoy aprendiendo coreano").
QString targetLanguageNameInSentence() { return MultiLang::getLanguageStringInSentence(MultiLang::getTargetLanguage()); }

} // namespace

bool UserManager::hasGrantedFacebookPermission(const QString &permission) const
{
    // Read afresh on each call, because a log-in can change the token and its permissions in
    // between. Without a token nothing counts as granted.
    const std::optional<kit::FacebookAccount::AccessToken> token = kit::FacebookAccount::currentAccessToken();
    return token && token->permissions.contains(permission);
}

std::function<void()> UserManager::facebookShareCompleteBlock() const
{
    // Hands out a copy, so the caller can run the block after the lock is released.
    std::lock_guard lock(blocksMutex_);
    return facebookShareCompleteBlock_;
}

// There is room for one pending block: setting a new one drops the previous one without running
// it.
void UserManager::setFacebookShareCompleteBlock(std::function<void()> block)
{
    std::lock_guard lock(blocksMutex_);
    facebookShareCompleteBlock_ = std::move(block);
}

// Two steps have to succeed in turn, the Facebook log-in and then the connection to the server.
// The completion runs only after both; when offline, cancelled or refused, the user gets an alert
// and the completion is not called.
void UserManager::logInWithFacebookFromViewController(kit::ViewController *viewController, CompletionBlock completion)
{
    if (!Util::isInternetConnectionActive()) {
        KVXUtilities::internetErrorAlertView()->show();
        return;
    }
    Util::showIndicator(viewController ? viewController->view() : nullptr);
    const QStringList readPermissions{QStringLiteral("public_profile"), QStringLiteral("email"), QStringLiteral("user_friends")};
    facebookLoginManager_.logInWithReadPermissions(
        readPermissions, viewController,
        [this, completion = std::move(completion)](const kit::FacebookLoginManager::LoginResult &result, const QString &error) {
            // Only the token the client now holds is the one the server is given.
            const std::optional<kit::FacebookAccount::AccessToken> current = kit::FacebookAccount::currentAccessToken();
            // An error counts as soon as it is not null, so an empty but non-null text is a
            // failure too. The token has to match because connectWithFacebook takes no token from
            // here and reads the current one itself.
            if (!error.isNull() || result.isCancelled || !result.token || result.token != current) {
                Util::hideIndicator();
                KVXUtilities::facebookLogInErrorAlertView()->show();
                return;
            }
            // The overlay stays up while the server is asked; both blocks take it down before they
            // do anything else.
            connectWithFacebookInDoviri(
                [this, completion] {
                    Util::hideIndicator();
                    // The log-in can succeed while no profile is at hand yet, in which case there
                    // is nothing to announce here.
                    if (kit::FacebookAccount::currentProfile())
                        currentProfileChanged();
                    if (completion)
                        completion();
                },
                [](const QString &messageKey, const std::optional<RequestError> &) {
                    Util::hideIndicator();
                    KVXUtilities::alertViewWithLocalizedMessage(messageKey)->show();
                });
        });
}

void UserManager::sharePostToFacebookFromViewController(kit::ViewController *viewController, CompletionBlock completion)
{
    if (!Util::isInternetConnectionActive()) {
        KVXUtilities::internetErrorAlertView()->show();
        return;
    }
    const QString device = IOUtilitiesGlobals::isPad() ? QStringLiteral("iPad") : QStringLiteral("iPhone");
    QVariantMap parameters;
    // The order of the values matters: the language fills the first placeholder and the device the
    // second.
    parameters.insert(QStringLiteral("message"),
                      withValues(MultiLang::localizedStringForKey(QStringLiteral("SHARE_CATEGORY_DESCRIPTION %@ %@")),
                                 {targetLanguageNameInSentence(), device}));
    parameters.insert(QStringLiteral("link"), KVXUtilities::stringForAppStoreUrl());
    shareContent(parameters, QStringLiteral("me/feed"), viewController, std::move(completion));
}

void UserManager::shareVideoToFacebookFromViewController(kit::ViewController *viewController, const QString &videoURLString,
                                                         CompletionBlock completion)
{
    // The caller may have put the activity overlay up while it made the movie: a share that does
    // not start takes it down.
    if (!Util::isInternetConnectionActive()) {
        Util::hideIndicator();
        KVXUtilities::internetErrorAlertView()->show();
        return;
    }
    QFile file(videoURLString);
    if (videoURLString.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        Util::hideIndicator();
        KVXUtilities::errorAlertView()->show();
        return;
    }
    // The whole movie is held in memory. The byte array and the map around it are implicitly
    // shared, so handing the parameters from block to block does not duplicate the bytes.
    const QByteArray movie = file.readAll();
    // Appends a second placeholder to the localized text. A text such as "Learning %@" becomes
    // "Learning %@ %@", and withValues then puts the language in the first place and the store
    // address in the last.
    const QString description = QStringLiteral("%1 %2").arg(MultiLang::localizedStringForKey(QStringLiteral("VIDEO_SHARE_DESCRIPTION %@")),
                                                            QStringLiteral("%@"));
    QVariantMap parameters;
    parameters.insert(QStringLiteral("title"), QStringLiteral("Zentra %1").arg(targetLanguageName()));
    parameters.insert(QStringLiteral("description"), withValues(description, {targetLanguageNameInSentence(), KVXUtilities::stringForAppStoreUrl()}));
    parameters.insert(QStringLiteral("video.mov"), movie);
    shareContent(parameters, QStringLiteral("me/videos"), viewController, std::move(completion));
}

// Brings the share to the point where posting is permitted. With the publish permission it posts
// at once; when logged in without it, it asks for the permission first; otherwise it logs in, then
// asks, then posts.
void UserManager::shareContent(const QVariantMap &parameters, const QString &graphPath, kit::ViewController *viewController,
                               CompletionBlock completion)
{
    // Stored before any asynchronous step, because the handler of the post takes the block from
    // the manager and not from a capture. A share that fails leaves it there until the next share
    // replaces it.
    setFacebookShareCompleteBlock(std::move(completion));
    Util::showIndicator(viewController ? viewController->view() : nullptr);
    if (hasGrantedFacebookPermission(kPublishPermission)) {
        shareContent(parameters, graphPath);
        return;
    }
    // The screen may be destroyed while a log-in is open; the pointer then turns null instead of
    // dangling, and the later steps go on without a screen.
    const QPointer<kit::ViewController> presenting = viewController;
    // Captures copies, since it may run from the log-in's completion, long after this method has
    // returned.
    auto askForPermission = [this, parameters, graphPath, presenting] {
        facebookLoginManager_.logInWithPublishPermissions(
            {kPublishPermission}, presenting.data(),
            [this, parameters, graphPath](const kit::FacebookLoginManager::LoginResult &result, const QString &error) {
                if (!error.isNull() || result.declinedPermissions.contains(kPublishPermission)) {
                    KVXUtilities::errorAlertView()->show();
                    Util::hideIndicator();
                    return;
                }
                shareContent(parameters, graphPath);
            });
    };
    if (isLoggedInFacebook()) {
        askForPermission();
        return;
    }
    // A failed log-in shows its own alert and never comes back here; the overlay goes with it.
    Util::hideIndicator();
    // The log-in raises its own overlay and hides it before it calls this completion, so the
    // overlay has to go up again for the permission request and the post.
    logInWithFacebookFromViewController(viewController, [askForPermission, presenting] {
        Util::showIndicator(presenting ? presenting->view() : nullptr);
        askForPermission();
    });
}

void UserManager::shareContent(const QVariantMap &parameters, const QString &graphPath)
{
    // Set on the shared client ahead of the post, so the share does not depend on an earlier call
    // having done it.
    kit::FacebookGraph::shared().setGraphAddress(ServerAddresses::address(ServerAddresses::Service::FacebookGraph));
    kit::FacebookGraph::shared().post(graphPath, parameters, [this](const QString &error) {
        if (!error.isNull()) {
            qInfo().noquote() << QStringLiteral("FACEBOOK: share failed: %1").arg(error);
            KVXUtilities::errorAlertView()->show();
        } else {
            KVXUtilities::successAlertView()->show();
            // Taken under the lock, so that a completion runs once however the answers interleave;
            // run outside it, since it may start another share.
            std::function<void()> pending;
            {
                std::lock_guard lock(blocksMutex_);
                pending = std::exchange(facebookShareCompleteBlock_, nullptr);
            }
            if (pending)
                pending();
        }
        Util::hideIndicator();
    });
}
