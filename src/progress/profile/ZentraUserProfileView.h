#pragma once

#include "kit/views/View.h"
#include "server/ZentraUser.h"

#include <QList>

class FriendsLeaderboardHost;
class LeaderboardXPProgressView;
class UserManager;
class ZentraUserProfileView;

namespace kit {
class Button;
class ImageView;
class Label;
} // namespace kit

class ZentraUserProfileViewDelegate
{
public:
    virtual ~ZentraUserProfileViewDelegate() = default;
    // The popup has faded out; the opener removes it.
    virtual void zentraUserProfileViewDidClose(ZentraUserProfileView *view) = 0;
};

// Where one language flag of the popup goes: its row, its position among the shown languages,
// its position within the row and the row's left margin inside the flag area.
struct LanguageConfig
{
    int lineIndex = 0;
    int absoluteIndex = 0;
    int relativeIndex = 0;
    double leftOffset = 0;
};

// Another user's profile over the leaderboard screen: picture, name, country, the languages the
// user learns, level, points and streak, and a follow button. Main thread only.
class ZentraUserProfileView : public kit::View
{
    Q_OBJECT
public:
    ZentraUserProfileView();
    ~ZentraUserProfileView() override;

    const ZentraUser &zentraUser() const { return zentraUser_; }
    void setZentraUser(const ZentraUser &user) { zentraUser_ = user; }
    // Weak.
    ZentraUserProfileViewDelegate *delegate() const { return delegate_; }
    void setDelegate(ZentraUserProfileViewDelegate *delegate) { delegate_ = delegate; }
    // Weak: asked to reload its friends leaderboard when the popup closes; none from elsewhere.
    FriendsLeaderboardHost *leaderboardViewController() const { return leaderboardViewController_; }
    void setLeaderboardViewController(FriendsLeaderboardHost *host) { leaderboardViewController_ = host; }

    // Fills the popup from the user given.
    void loadView();
    // Fades out, then tells the delegate.
    void close();
    // A follow or unfollow request is under way.
    bool isConnecting() const { return isConnecting_; }

    // The user's languages that the app offers as target languages, in the order received.
    const QList<int> &languages() const { return languages_; }
    // Builds the flag grid from the user's languages and fits the panel to its rows.
    void loadLanguages();
    kit::ImageView *getLanguageImageViewWithConfig(const LanguageConfig &config);
    // The follow button for the current state.
    void updateView();
    void setConnecting(bool connecting);
    // Follows or unfollows the user, one request at a time.
    void sendConnectRequest();

    void onBackgroundTap();
    void onCloseTap();
    void onConnectTap();

    // The flag grid's measures on this device: a flag's side, the gap across and down, flags a row.
    static double languageFlagSide();
    static double languageFlagGap();
    static int languagesPerRow();

    // The popup's views, for its openers and for tests.
    kit::View *viewContent() const { return viewContent_; }
    kit::View *viewBackground() const { return viewBackground_; }
    kit::View *viewPopup() const { return viewPopup_; }
    kit::ImageView *imageViewProfilePicture() const { return imageViewProfilePicture_; }
    kit::ImageView *imageViewCountryFlag() const { return imageViewCountryFlag_; }
    kit::Label *labelName() const { return labelName_; }
    kit::Label *labelCountry() const { return labelCountry_; }
    kit::View *viewLanguagesWrapper() const { return viewLanguagesWrapper_; }
    kit::ImageView *imageViewTargetLanguageFlag() const { return imageViewTargetLanguageFlag_; }
    LeaderboardXPProgressView *progressViewXP() const { return progressViewXP_; }
    kit::Label *labelPointsNumber() const { return labelPointsNumber_; }
    kit::Label *labelPointsText() const { return labelPointsText_; }
    kit::Label *labelStreakNumber() const { return labelStreakNumber_; }
    kit::Label *labelStreakText() const { return labelStreakText_; }
    kit::Button *buttonConnect() const { return buttonConnect_; }
    kit::Button *buttonClose() const { return buttonClose_; }
    // The shown flags of the grid, in the order of languages().
    const QList<kit::ImageView *> &languageImageViews() const { return languageImageViews_; }

private:
    void initView();
    void buildLayout();

    ZentraUser zentraUser_;
    ZentraUserProfileViewDelegate *delegate_ = nullptr;
    FriendsLeaderboardHost *leaderboardViewController_ = nullptr;
    UserManager *userManager_ = nullptr;
    QList<int> languages_;
    bool isConnecting_ = false;
    // The panel's height as laid out, before the flag grid's rows are counted.
    double popupLaidOutHeight_ = 0;

    kit::View *viewContent_ = nullptr;
    kit::View *viewBackground_ = nullptr;
    kit::View *viewPopup_ = nullptr;
    kit::ImageView *imageViewProfilePicture_ = nullptr;
    kit::ImageView *imageViewCountryFlag_ = nullptr;
    kit::Label *labelName_ = nullptr;
    kit::Label *labelCountry_ = nullptr;
    kit::View *viewLanguagesWrapper_ = nullptr;
    kit::ImageView *imageViewTargetLanguageFlag_ = nullptr;
    LeaderboardXPProgressView *progressViewXP_ = nullptr;
    kit::Label *labelPointsNumber_ = nullptr;
    kit::Label *labelPointsText_ = nullptr;
    kit::Label *labelStreakNumber_ = nullptr;
    kit::Label *labelStreakText_ = nullptr;
    kit::Button *buttonConnect_ = nullptr;
    kit::Button *buttonClose_ = nullptr;
    // The ring, numbers and button: moved down by the flag grid's extra rows.
    kit::View *viewBelowLanguages_ = nullptr;
    QList<kit::ImageView *> languageImageViews_;
    QList<kit::Label *> labelsFontRegular_;
    QList<kit::Label *> labelsFontLight_;
};
