#pragma once

#include "server/ProfilePictureUser.h"
#include "store/Model.h"

#include <QList>

// Another learner as the server shows them in friend searches and profiles: the person, whether
// the learner follows them, the languages they learn and their points, level and streak. Built
// from server replies, never stored.
class ZentraUser : public Model<ZentraUser>, public ProfilePictureUser
{
public:
    static const RecordClass &staticClass();

    bool isFollowing() const { return isFollowing_; }
    void setIsFollowing(bool following) { isFollowing_ = following; }
    // Language ids.
    QList<int> languages() const { return languages_; }
    void setLanguages(const QList<int> &languages) { languages_ = languages; }
    int score() const { return score_; }
    void setScore(int score) { score_ = score; }
    int level() const { return level_; }
    void setLevel(int level) { level_ = level; }
    int streak() const { return streak_; }
    void setStreak(int streak) { streak_ = streak; }
    // The learner's own row; set by the screen that opens the profile, never read from a reply.
    bool isMe() const { return isMe_; }
    void setIsMe(bool me) { isMe_ = me; }

private:
    bool isFollowing_ = false;
    QList<int> languages_;
    int score_ = 0;
    int level_ = 0;
    int streak_ = 0;
    bool isMe_ = false;
};
