#include "server/UserManager.h"

#include "store/MultiLang.h"
#include "store/UserDefaultsManager.h"
#include "store/ZivSQLiteHelper.h"

UserManager &UserManager::sharedManager()
{
    static UserManager instance;
    return instance;
}

void UserManager::loadManager()
{
    currentUser_ = User::getCurrentUser();
    currentProfile_ = Profile::getCurrentProfile();
    UserDefaultsManager::sharedManager().incrementIntegerForUserDefault(UserDefaultsManager::Sessions);
}

bool UserManager::isUserUploaded() const { return currentUser_ && !currentUser_->authKey().isNull(); }

bool UserManager::isUserDirty() const { return currentUser_ && currentUser_->dirty(); }

bool UserManager::isUserLoggedInDoviri() const { return currentUser_ && currentUser_->state() == 1; }

int UserManager::getDifficultyLevel() const { return currentProfile_ ? currentProfile_->difficultyLevel() : 0; }

int UserManager::getTotalScore() const
{
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        true, QStringLiteral("SELECT SUM(score) AS score FROM %1").arg(Profile::getTableName()));
    return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("score")).toInt();
}

void UserManager::createDefaultUser()
{
    if (!User::isEmpty())
        return;
    currentUser_ = User::getCurrentUser().value_or(User());
    currentUser_->setState(0);
    qInfo("%s", qPrintable(QStringLiteral("AWS: %1:%2 user: %3")
                               .arg(QStringLiteral("UserManager"), QStringLiteral("createDefaultUser"),
                                    QStringLiteral("guest, row %1").arg(currentUser_->objectId()))));
    currentUser_->saveObject();
}

void UserManager::createProfileWithTargetLanguage(int language, int difficulty)
{
    Profile profile = Profile::getObjectByLanguage(language).value_or(Profile::profileWithLanguage(language));
    profile.setDifficultyLevel(difficulty);
    profile.saveObject();
    currentProfile_ = profile;
}

void UserManager::createDefaultProfile()
{
    std::optional<Profile> profile = Profile::getObjectByLanguage(int(MultiLang::getTargetLanguage()));
    if (!profile) {
        profile = Profile::getLastObject();
        if (profile && !MultiLang::isTargetLanguageActive(profile->targetLanguage()))
            profile.reset();
    }
    if (!profile) {
        profile = Profile::profileWithLanguage(int(MultiLang::getTargetLanguage()));
        profile->saveObject();
    }
    MultiLang::setTargetLanguage(profile->targetLanguage());
    currentProfile_ = profile;
}

void UserManager::reset()
{
    currentUser_.reset();
    currentProfile_.reset();
    lastUserDataSyncTimestamp_ = 0;
}
