#pragma once

#include "kit/images/ImageView.h"

#include <QString>
#include <functional>

class ProfilePictureUser;

// A person's profile picture in an image view, with the placeholder of its kind while it loads.
// Main thread only.
namespace KVXUtilities {

// Placeholder types: 0 "add-picture", 1 "avatar_small", 2 "avatar_medium", 3 "avatar_large",
// 4 "avatar_toggle"; any other type has none.
enum ProfilePlaceholderType : int {
    PlaceholderAddPicture = 0,
    PlaceholderAvatarSmall = 1,
    PlaceholderAvatarMedium = 2,
    PlaceholderAvatarLarge = 3,
    PlaceholderAvatarToggle = 4,
};

// Called each time the shown picture may have changed (callers pick up the view's image).
using ProfilePictureCompletion = std::function<void()>;

// The image name of a placeholder type, or a null string.
QString getImageNameForPlaceholderWithType(int type);

// Shows the placeholder at once and loads the picture at the URL into the view (a null URL keeps
// the placeholder); `completion` runs when that load ends, whether it succeeded or not.
void setProfilePictureFromURLString(kit::ImageView *view, const QString &url, int placeholderType,
                                    ProfilePictureCompletion completion = {});

// The person's picture, rounded, without completion.
void loadProfilePictureForUser(kit::ImageView *view, const ProfilePictureUser *user, int placeholderType);
// The person's picture: aspect fill (and a round clip when `rounded`), the placeholder, then the
// picture's address from the person (or, for a Google account, the address looked up later).
// `completion` runs right after the placeholder is set, when a download ends and after a late
// address arrives. A null person does nothing.
void loadProfilePictureForUser(kit::ImageView *view, const ProfilePictureUser *user, int placeholderType, bool rounded,
                               ProfilePictureCompletion completion);

} // namespace KVXUtilities
