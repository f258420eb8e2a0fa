#pragma once

#include "progress/profile/LeaderboardXPProgressView.h"
#include "server/Profile.h"

#include "kit/images/ImageView.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"

#include <QDateTime>
#include <QList>
#include <QPointer>

class LanguageInfoView;
class UserManager;

// Hears the taps on the language cards of the quick switcher.
class LanguageInfoViewDelegate
{
public:
    virtual ~LanguageInfoViewDelegate() = default;
    // Another card than the selected one was tapped: it is now the selected card.
    virtual void didSelectLanguageInfoView(LanguageInfoView *view) = 0;
    // The selected card was tapped again. Nothing by default.
    virtual void didTapSelectedLanguageInfoView(LanguageInfoView * /*view*/) {}
};

// One card of the quick language switcher: a language the learner has started, with its flag,
// name, difficulty, level ring, points and streak. The card's content is laid out per device; the
// card takes the content's size. Main thread only.
class LanguageInfoView : public kit::View
{
    Q_OBJECT
public:
    // The ring moves to the level progress over this time, after this delay.
    static constexpr double kRingDuration = 0.6;
    static constexpr double kRingDelay = 0.2;

    LanguageInfoView();
    ~LanguageInfoView() override;

    // The size of a card on the current device.
    static QSizeF cardSize();
    // The selected card's shade, and the others' (clear for odd rows, a light veil for even ones).
    static QColor backgroundColorFor(bool selected, int index);
    // Red once the streak was last kept up a whole day or more before `now`, else very dark green.
    // A profile without a streak date has no streak kept up: red.
    static QColor streakBadgeColor(const QDateTime &streakDate, const QDateTime &now);

    // Not owned; must outlive the card or be cleared.
    LanguageInfoViewDelegate *delegate() const { return delegate_; }
    void setDelegate(LanguageInfoViewDelegate *delegate) { delegate_ = delegate; }
    const Profile &profile() const { return profile_; }
    void setProfile(const Profile &profile) { profile_ = profile; }
    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { selected_ = selected; }

    // Fills the card from the profile, then draws its shade.
    void loadView();
    // The shade of the selection and the row.
    void updateView();
    // A tap on the card: the selected card tells the delegate it was tapped again; any other
    // becomes selected, draws its shade and tells the delegate it was selected.
    void onSelect();

    // Views (tests and screenshots).
    kit::View *viewContent() const { return viewContent_; }
    kit::ImageView *imageViewFlag() const { return imageViewFlag_; }
    kit::Label *labelLanguageName() const { return labelLanguageName_; }
    kit::Label *labelDifficultyLevelName() const { return labelDifficultyLevelName_; }
    LeaderboardXPProgressView *progressViewXP() const { return progressViewXP_; }
    kit::Label *labelPointsNumber() const { return labelPointsNumber_; }
    kit::Label *labelPointsText() const { return labelPointsText_; }
    kit::ImageView *imageViewStreak() const { return imageViewStreak_; }
    kit::Label *labelStreakNumber() const { return labelStreakNumber_; }
    kit::Label *labelStreakText() const { return labelStreakText_; }

private:
    // The content, laid out for the device.
    void loadContent();
    void initView();

    LanguageInfoViewDelegate *delegate_ = nullptr;
    Profile profile_;
    int index_ = 0;
    bool selected_ = false;
    UserManager *userManager_ = nullptr;

    QPointer<kit::View> viewContent_;
    QPointer<kit::ImageView> imageViewFlag_;
    QPointer<kit::Label> labelLanguageName_;
    QPointer<kit::Label> labelDifficultyLevelName_;
    QPointer<LeaderboardXPProgressView> progressViewXP_;
    QPointer<kit::Label> labelPointsNumber_;
    QPointer<kit::Label> labelPointsText_;
    QPointer<kit::ImageView> imageViewStreak_;
    QPointer<kit::Label> labelStreakNumber_;
    QPointer<kit::Label> labelStreakText_;
    QList<kit::Label *> labelsFontRegular_;
    QList<kit::Label *> labelsFontLight_;
};
