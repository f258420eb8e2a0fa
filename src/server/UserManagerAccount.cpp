// E-mail accounts: log-in, saved credentials, sign-up, profile update, password reset, log-out.
#include "server/UserManager.h"

#include "server/LogInUser.h"
#include "server/SignUpUser.h"
#include "server/UpdateProfileUser.h"
#include "server/UserManagerSupport.h"
#include "store/AlertViewKVXUtilities.h"
#include "store/BaseJSONAdapter.h"
#include "store/MultiLang.h"
#include "store/Util.h"

#include "kit/images/RemoteImageLoader.h"
#include "kit/screens/AlertView.h"
#include "kit/screens/ViewController.h"
#include "kit/services/SharedWebCredentials.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

using UserManagerSupport::kGenericError;

// What the account requests read of a reply: an object, or nothing when the server sent a list.
std::optional<QJsonObject> replyObject(const QVariant &reply)
{
    // toJsonObject() on its own would turn a list into an empty object, which callers could not
    // tell from a real object without members. The type check keeps the two apart.
    if (reply.typeId() != QMetaType::QJsonObject)
        return std::nullopt;
    return reply.toJsonObject();
}

// A sign-up refused because the address belongs to an account: "errors"."email" lists "taken".
bool isEmailTaken(const QJsonValue &errors)
{
    // A member of the wrong shape needs no check of its own: toObject() yields an empty object and
    // value() an undefined one, so the answer is false. {"email": ["taken"]} gives true, {"email":
    // "taken"} gives false.
    const QJsonValue email = errors.toObject().value(QStringLiteral("email"));
    return email.isArray() && email.toArray().contains(QJsonValue(QStringLiteral("taken")));
}

// The native account id of an update reply, sent as a number or as text.
QString nativeIdOf(const QJsonValue &account)
{
    const QJsonValue id = account.toObject().value(QStringLiteral("n"));
    // JSON numbers are doubles, and QString::number() on a double keeps six significant digits:
    // 1234567 would become "1.23457e+06". Going through qint64 gives "1234567".
    if (id.isDouble())
        return QString::number(qint64(id.toDouble()));
    return id.isString() ? id.toString() : QString();
}

} // namespace

QString UserManager::sharedWebCredentialsDomain() { return QStringLiteral("zentra.example"); }

// Gives JSON null when there is no record or it cannot be turned into a form, so log-in and
// sign-up still send the key and are not held up by missing analytics.
QJsonValue UserManager::getReducedInstallationAnalyticsParameters()
{
    if (!currentInstallationAnalytics_)
        return QJsonValue::Null;
    // Updated and saved before the form is built, so the request carries the refreshed record and
    // not the one from an earlier call.
    currentInstallationAnalytics_->updateObject();
    currentInstallationAnalytics_->saveObject();
    QString error;
    const std::optional<QJsonObject> form = BaseJSONAdapter::JSONDictionaryFromModel(*currentInstallationAnalytics_, &error,
                                                                                     InstallationAnalytics::getReducedDoviriFields());
    if (!form) {
        qInfo("%s", qPrintable(QStringLiteral("AWS: UserManager:installationAnalytics error: %1").arg(error)));
        return QJsonValue::Null;
    }
    return *form;
}

// ---- Log-in ------------------------------------------------------------------------------------

void UserManager::logInWithDoviriFromViewController(kit::ViewController *controller, const LogInUser *user, CompletionBlock success,
                                                    ErrorMessageBlock error)
{
    // The last argument marks the first pass: no progress has been uploaded for this attempt yet.
    logInFromViewController(controller, user, std::move(success), std::move(error), false);
}

// Runs in one or two passes. If uploadsTransientProgressFirst() returns true, this pass ends and
// the block given to it starts the method again, with its flag passed on as synced. Otherwise the
// request goes out at once.
void UserManager::logInFromViewController(kit::ViewController *controller, const LogInUser *user, CompletionBlock success,
                                          ErrorMessageBlock error, bool synced)
{
    // Offline, the alert is the whole answer: neither block is called. This method shows no
    // indicator itself, but takes down one that is already up.
    if (!Util::isInternetConnectionActive()) {
        Util::hideIndicator();
        KVXUtilities::internetErrorAlertView()->show();
        return;
    }
    if (!controller || !user) {
        Util::hideIndicator();
        return;
    }
    // The restart may come long after the caller's form is gone: it gets its own copy.
    const QPointer<kit::ViewController> screen = controller;
    const LogInUser form = *user;
    const bool waits = uploadsTransientProgressFirst(controller, synced, [this, screen, form, success, error](bool afterSync) {
        // The user may already be logged in by the time the block runs. The log-in then counts as
        // done and no request is sent.
        if (isUserLoggedInDoviri()) {
            Util::hideIndicator();
            if (success)
                success();
            return;
        }
        // If the screen was destroyed in the meantime, screen.data() is null and the new pass
        // stops at its null check, calling neither block. The form pointer refers to the block's
        // own copy, which the new pass copies again.
        logInFromViewController(screen.data(), &form, success, error, afterSync);
    });
    if (waits)
        return;

    RequestConfig config;
    config.type = 1;
    config.endpoint = QStringLiteral("user/login");
    config.parameters = {{QStringLiteral("email"), form.email()},
                         {QStringLiteral("password"), form.password()},
                         {QStringLiteral("installation_analytics"), getReducedInstallationAnalyticsParameters()}};
    // A refusal by the server arrives here as an ordinary reply with "errors"; config.error
    // handles requests that failed as such. Both paths must hide the indicator.
    config.success = [this, success, error](const QVariant &reply) {
        Util::hideIndicator();
        const std::optional<QJsonObject> object = replyObject(reply);
        // The mere presence of "errors" is a refusal, whatever it holds. A list skips this branch
        // and ends in logInWithAccountReply() with the general error instead.
        if (object && object->contains(QStringLiteral("errors"))) {
            callErrorBlock(error, QStringLiteral("LOGIN_POPUP_INCORRECT"));
            return;
        }
        logInWithAccountReply(reply, success, error);
    };
    config.error = [this, error](const RequestError &) {
        Util::hideIndicator();
        callErrorBlock(error);
    };
    createApiRequest(config);
}

void UserManager::logInWithSharedWebCredentialsFromViewController(kit::ViewController *controller, CompletionBlock success,
                                                                  ErrorMessageBlock error)
{
    if (!Util::isInternetConnectionActive()) {
        Util::hideIndicator();
        KVXUtilities::internetErrorAlertView()->show();
        return;
    }
    if (!controller) {
        Util::hideIndicator();
        return;
    }
    // No domain and no account named: the system offers every credential saved for the app.
    const QPointer<kit::ViewController> screen = controller;
    kit::SharedWebCredentials::shared().request(
        QString(), [this, screen, success, error](const std::optional<kit::SharedWebCredentials::Credential> &credential,
                                                  const QString &failure) {
            // The failure text is tested for null, not for emptiness: an empty but non-null text
            // still counts as a failure, even if a credential came with it.
            if (!credential || !failure.isNull()) {
                qInfo("Log-in: no saved credential chosen");
                callErrorBlock(error);
                return;
            }
            // A local object is enough although the log-in finishes later:
            // logInFromViewController() copies the form before it starts anything that outlives
            // this call.
            LogInUser user;
            user.setEmail(credential->account);
            user.setPassword(credential->password);
            // Whatever went wrong, the learner only chose a saved entry: one message for all of it.
            logInWithDoviriFromViewController(screen.data(), &user, success,
                                              [this, error](const QString &, const std::optional<RequestError> &) { callErrorBlock(error); });
        });
}

// ---- Sign-up -----------------------------------------------------------------------------------

void UserManager::signUpWithDoviriFromViewController(kit::ViewController *controller, const SignUpUser *user, CompletionBlock success,
                                                     ErrorMessageBlock error)
{
    signUpFromViewController(controller, user, std::move(success), std::move(error), false);
}

// Same two passes as the log-in: the block repeats the whole method, checks included, so a
// connection or screen lost during the upload is noticed before the sign-up is sent.
void UserManager::signUpFromViewController(kit::ViewController *controller, const SignUpUser *user, CompletionBlock success,
                                           ErrorMessageBlock error, bool synced)
{
    if (!Util::isInternetConnectionActive()) {
        KVXUtilities::internetErrorAlertView()->show();
        return;
    }
    if (!controller || !user)
        return;
    const QPointer<kit::ViewController> screen = controller;
    const SignUpUser form = *user;
    if (uploadsTransientProgressFirst(controller, synced, [this, screen, form, success, error](bool afterSync) {
            signUpFromViewController(screen.data(), &form, success, error, afterSync);
        }))
        return;

    RequestConfig config;
    config.type = 1;
    config.endpoint = QStringLiteral("user/signup");
    // The difficulty is always the first one, whatever the profile says.
    config.parameters = {
        {QStringLiteral("user"), QVariantMap{{QStringLiteral("mother_lang"), MultiLang::getMotherLanguage()}, {QStringLiteral("name"), form.name()}}},
        {QStringLiteral("native"), QVariantMap{{QStringLiteral("email"), form.email()},
                                               {QStringLiteral("password"), form.password()},
                                               {QStringLiteral("passwordConfirmation"), form.passwordConfirmation()}}},
        {QStringLiteral("target_lang"), MultiLang::getTargetLanguage()},
        {QStringLiteral("difficulty"), 1},
        {QStringLiteral("installation_analytics"), getReducedInstallationAnalyticsParameters()},
        {QStringLiteral("facebook"), getApiFacebookParameters()}};
    // Merging a map replaces values under equal keys, so an installation parameter would win over
    // a member of the same name set above.
    config.parameters.insert(getApiInstallationParameters());
    if (!form.profilePicture().isEmpty())
        config.picture = form.profilePicture();
    config.success = [this, form, success, error](const QVariant &reply) {
        Util::hideIndicator();
        const std::optional<QJsonObject> object = replyObject(reply);
        if (object && object->contains(QStringLiteral("errors"))) {
            // {"errors": {"email": ["taken"]}} leads to the message about an existing address;
            // other contents of "errors" give the general one.
            const bool taken = isEmailTaken(object->value(QStringLiteral("errors")));
            callErrorBlock(error, taken ? QStringLiteral("CREATE_PROFILE_EMAIL_EXISTS") : kGenericError);
            return;
        }
        // Credentials are saved only once the account has been accepted and stored, so a refused
        // sign-up leaves no entry behind. The form is captured for this, since the reply is not
        // where the password is read from.
        if (logInWithAccountReply(reply, success, error))
            updateSharedWebCredentials(form.email(), form.password());
    };
    config.error = [this, error](const RequestError &) {
        Util::hideIndicator();
        callErrorBlock(error);
    };
    createApiRequest(config);
}

// ---- Profile update ----------------------------------------------------------------------------

void UserManager::updateProfileInDoviriFromViewController(kit::ViewController *controller, const UpdateProfileUser *user,
                                                          CompletionBlock success, ErrorMessageBlock error)
{
    if (!Util::isInternetConnectionActive()) {
        KVXUtilities::internetErrorAlertView()->show();
        return;
    }
    if (!controller || !user)
        return;
    // Only a user the server already has can be updated. Unlike the checks above, this one reports
    // through the error block.
    if (!isUserUploaded()) {
        callErrorBlock(std::move(error));
        return;
    }
    // Shown only after the checks, so the early returns have nothing to hide. From here on, both
    // reply handlers take it down.
    Util::showIndicator(controller->view());

    const UpdateProfileUser form = *user;
    QVariantMap parameters{{QStringLiteral("name"), form.name()}};
    parameters.insert(getApiInstallationParameters());
    // The name is sent in every scenario; the scenario adds at most one member. A new address goes
    // in flat as "email", while the two password forms are nested under their own key. Inserted
    // after the installation parameters, these members win if a key is equal.
    switch (form.updateProfileScenario()) {
    case UpdateProfileUser::ChangeEmail:
        parameters.insert(QStringLiteral("email"), form.email());
        break;
    case UpdateProfileUser::SetupNative:
        parameters.insert(QStringLiteral("setupNative"), QVariantMap{{QStringLiteral("email"), form.email()},
                                                                     {QStringLiteral("password"), form.password()},
                                                                     {QStringLiteral("passwordConfirmation"), form.passwordConfirmation()}});
        break;
    case UpdateProfileUser::UpdatePassword:
        parameters.insert(QStringLiteral("updatePassword"), QVariantMap{{QStringLiteral("oldPassword"), form.oldPassword()},
                                                                        {QStringLiteral("password"), form.password()},
                                                                        {QStringLiteral("passwordConfirmation"), form.passwordConfirmation()}});
        break;
    default:
        break;
    }

    RequestConfig config;
    config.type = 1;
    config.endpoint = QStringLiteral("settings/update-profile");
    config.parameters = std::move(parameters);
    if (!form.profilePicture().isEmpty())
        config.picture = form.profilePicture();
    config.success = [this, form, success, error](const QVariant &reply) {
        Util::hideIndicator();
        const std::optional<QJsonObject> object = replyObject(reply);
        const QJsonValue changed = object ? object->value(QStringLiteral("success")) : QJsonValue();
        // The order matters. A "success" that is an object proves the reply is one, so *object is
        // valid; an empty or missing one fails before anything is stored. currentUser_ is tested
        // after the save because applyProfileUpdate() dereferences it.
        if (!changed.isObject() || changed.toObject().isEmpty() || !saveDataFromApiResponse(*object) || !currentUser_) {
            callErrorBlock(error);
            return;
        }
        // Applied before the success block is handed on, so the caller finds the new values in the
        // current user.
        applyProfileUpdate(changed.toObject());
        callCompletionBlock(success);
        // The address comes from the user just updated, not from the form, which may not hold one.
        // With an empty password nothing is saved.
        updateSharedWebCredentials(currentUser_->email(), form.password());
    };
    config.error = [this, error](const RequestError &) {
        Util::hideIndicator();
        callErrorBlock(error);
    };
    createApiRequest(config);
}

// Needs currentUser_ to be set. Only members present in the reply are written; an absent one
// leaves the stored value as it was.
void UserManager::applyProfileUpdate(const QJsonObject &changed)
{
    User &user = *currentUser_;
    if (changed.contains(QStringLiteral("account")))
        user.setNativeId(nativeIdOf(changed.value(QStringLiteral("account"))));
    if (changed.contains(QStringLiteral("name")))
        user.setName(changed.value(QStringLiteral("name")).toString());
    // The log-in address wins over the contact address when the reply has both.
    for (const QString &key : {QStringLiteral("email"), QStringLiteral("accountEmail")})
        if (changed.contains(key))
            user.setEmail(changed.value(key).toString());
    if (changed.contains(QStringLiteral("picture")))
        user.setHasPicture(true);
    user.saveObject();
    // The picture's address stays the same when it changes: fetch it afresh.
    kit::RemoteImageLoader::shared().clearMemoryCache();
    // Both caches have to go: with only the memory cache cleared, the old picture would come back
    // from disk. This happens on every update, even one that changes just the name.
    kit::RemoteImageLoader::shared().clearDiskCache();
}

// ---- Password reset ----------------------------------------------------------------------------

void UserManager::resetPasswordInDoviriFromViewController(kit::ViewController *controller, const QString &email, CompletionBlock success,
                                                          ErrorMessageBlock error)
{
    if (!Util::isInternetConnectionActive()) {
        KVXUtilities::internetErrorAlertView()->show();
        return;
    }
    if (!controller || email.isEmpty())
        return;
    Util::showIndicator(controller->view());

    RequestConfig config;
    config.type = 1;
    config.endpoint = QStringLiteral("user/reset-password");
    config.parameters = {{QStringLiteral("email"), email}};
    config.success = [this, success, error](const QVariant &reply) {
        Util::hideIndicator();
        // Only a non-empty "errors" object is a refusal; anything else went out.
        const QJsonValue errors = reply.toJsonObject().value(QStringLiteral("errors"));
        // {"errors": {}} therefore counts as success, unlike in log-in and sign-up, where the key
        // alone is a refusal. A list reply reads as an empty object and also succeeds.
        if (errors.isObject() && !errors.toObject().isEmpty()) {
            callErrorBlock(error, QStringLiteral("RESET_POPUP_EMAIL_NOT_FOUND"));
            return;
        }
        callCompletionBlock(success);
    };
    config.error = [this, error](const RequestError &) {
        Util::hideIndicator();
        callErrorBlock(error);
    };
    createApiRequest(config);
}

// ---- Log-out -----------------------------------------------------------------------------------

void UserManager::logOutFromDoviriFromViewController(kit::ViewController *controller, CompletionBlock success)
{
    logOutFromViewController(controller, std::move(success), false);
}

// Unsynced progress is uploaded before the user is asked to confirm. The second pass, with synced
// set, either finds nothing left and shows the question or gives up.
void UserManager::logOutFromViewController(QPointer<kit::ViewController> controller, CompletionBlock success, bool synced)
{
    if (controller)
        Util::showIndicator(controller->view(), false);
    if (isUserWithUnsyncedProgress()) {
        const auto failed = [] {
            Util::hideIndicator();
            KVXUtilities::errorAlertView()->show();
        };
        // Progress still unsynced after a completed sync ends the log-out here; syncing again
        // could go round forever.
        if (synced) {
            failed();
            return;
        }
        // The connection matters only when there is something to upload. A user without unsynced
        // progress gets to the question offline too.
        if (!Util::isInternetConnectionActive()) {
            Util::hideIndicator();
            KVXUtilities::internetErrorAlertView()->show();
            return;
        }
        syncUserDataFromFreshStart(false, true, [this, controller, success] { logOutFromViewController(controller, success, true); },
                                   failed);
        return;
    }
    auto alert = kit::AlertView::make(MultiLang::localizedStringForKey(QStringLiteral("APP_QUIT")), QString(),
                                      MultiLang::localizedStringForKey(QStringLiteral("MESSAGE_CANCEL")),
                                      {MultiLang::localizedStringForKey(QStringLiteral("MESSAGE_OK"))});
    // Read in advance so that the handler can compare a plain number and need not hold the alert
    // it belongs to.
    const int cancel = alert->cancelButtonIndex();
    alert->setClickedHandler([this, cancel, success](int index) {
        if (index == cancel) {
            Util::hideIndicator();
            return;
        }
        // Logs out before the success block is handed on, so the caller's next step meets the
        // logged-out state. Cancelling calls no block.
        logOut();
        Util::hideIndicator();
        callCompletionBlock(success);
    });
    alert->show();
}

// ---- Saved credentials -------------------------------------------------------------------------

void UserManager::updateSharedWebCredentials(const QString &userName, const QString &password)
{
    // Lets callers pass what they have: a profile update without a password ends here and leaves
    // the saved entry untouched.
    if (userName.isEmpty() || password.isEmpty())
        return;
    kit::SharedWebCredentials::shared().store(sharedWebCredentialsDomain(), {userName, password});
}

// The shared last step of log-in and sign-up. Each call hands on one of the two blocks, and true
// means it was success; the sign-up relies on that before saving credentials.
bool UserManager::logInWithAccountReply(const QVariant &reply, CompletionBlock success, ErrorMessageBlock error)
{
    // A reply that is no account, gives the account no server key (the stored one is the
    // previous account's) or could not be stored logged nobody in; nothing of it is kept.
    const std::optional<QJsonObject> object = replyObject(reply);
    // Must come before saveDataFromApiResponse(), which would already have stored parts of the
    // reply. A list skips this test and fails in the next one.
    if (object && !replyCarriesServerKey(*object)) {
        qInfo("AWS: UserManager:logInWithAccountReply error: the reply gives no server key; nothing of it is kept");
        callErrorBlock(std::move(error));
        return false;
    }
    if (!object || !saveDataFromApiResponse(*object)) {
        callErrorBlock(std::move(error));
        return false;
    }
    sendFlurryABGroupEvent();
    callCompletionBlock(std::move(success));
    return true;
}
