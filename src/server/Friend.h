#pragma once

#include "server/ProfilePictureUser.h"
#include "store/Model.h"

// A person the friends search found: the person fields and whether the learner follows them.
// Lives only in the search's result list; never stored.
class Friend : public Model<Friend>, public ProfilePictureUser
{
public:
    static const RecordClass &staticClass();

    bool isFollowing() const { return isFollowing_; }
    void setIsFollowing(bool following) { isFollowing_ = following; }

private:
    bool isFollowing_ = false;
};
