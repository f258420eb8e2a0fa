#pragma once

#include "server/Profile.h"
#include "server/User.h"

#include <optional>

// Who the learner is: the account record and the profile of the current target language, with the
// questions screens ask about them. The requests to the server build on this object.
class UserManager
{
public:
    static UserManager &sharedManager();

    // Start-up, after the user database is open: loads the current records and counts one more
    // session.
    void loadManager();

    // The loaded records; null when none is stored.
    User *currentUser() { return currentUser_ ? &*currentUser_ : nullptr; }
    Profile *currentProfile() { return currentProfile_ ? &*currentProfile_ : nullptr; }
    void setCurrentUser(std::optional<User> user) { currentUser_ = std::move(user); }
    void setCurrentProfile(std::optional<Profile> profile) { currentProfile_ = std::move(profile); }

    // A current user with a server key.
    bool isUserUploaded() const;
    bool isUserDirty() const;
    // The current user is a registered account (state 1), not a guest.
    bool isUserLoggedInDoviri() const;
    // The current profile's difficulty (1 to 3), 0 without a profile.
    int getDifficultyLevel() const;
    // The points of every stored profile.
    int getTotalScore() const;

    // The guest user, only when the user table is empty.
    void createDefaultUser();
    // The stored profile of the language or a new one, given the difficulty, saved and made current.
    void createProfileWithTargetLanguage(int language, int difficulty);
    // A current profile after a server reply was merged: the current language's, else the last
    // stored one of an active language, else a new one; its language becomes the current one.
    void createDefaultProfile();

    // Start of the last user-data sync (seconds since 1970), 0 before the first.
    double lastUserDataSyncTimestamp() const { return lastUserDataSyncTimestamp_; }
    void setLastUserDataSyncTimestamp(double timestamp) { lastUserDataSyncTimestamp_ = timestamp; }

    // Forgets the loaded records and timestamps (a restart in tests).
    void reset();

private:
    UserManager() = default;

    std::optional<User> currentUser_;
    std::optional<Profile> currentProfile_;
    double lastUserDataSyncTimestamp_ = 0;
};
