#pragma once

#include "progress/profile/ZentraUserProfileView.h"
#include "shell/BaseViewController.h"
#include "toolkit/forms/FormInputView.h"
#include "toolkit/forms/FormInputViewDelegate.h"
#include "toolkit/labels/DefaultLabel.h"

#include "kit/controls/Button.h"
#include "kit/gestures/GestureRecognizerDelegate.h"
#include "kit/scrolling/TableView.h"
#include "kit/scrolling/TableViewDataSource.h"
#include "kit/scrolling/TableViewDelegate.h"
#include "kit/text/Label.h"
#include "kit/text/TextField.h"
#include "kit/views/View.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <memory>

class Friend;
class FriendsLeaderboardHost;

// The friends popup over the leaderboard screen: search people by name or e-mail and follow them,
// invite someone by e-mail, or share the invitation link. Its view stays in place at alpha 0 while
// hidden. Main thread only.
//
// The panel shows one of three faces: the main face (the search field, the invitation buttons),
// the search face (the search field with its button, the results) and the invite face (the e-mail
// form). Each face is a set of views; a view may belong to more than one.
class FriendsConnectViewController : public BaseViewController,
                                     public kit::TextFieldDelegate,
                                     public kit::TableViewDataSource,
                                     public kit::TableViewDelegate,
                                     public kit::GestureRecognizerDelegate,
                                     public FormInputViewDelegate,
                                     public ZentraUserProfileViewDelegate
{
    Q_OBJECT
public:
    enum PopupScreen : int { MainScreen = 0, SearchScreen = 1, InviteScreen = 2 };
    static constexpr double kFadeDuration = 0.3;
    // A search needs at least this many characters.
    static constexpr int kShortestQuery = 3;

    FriendsConnectViewController();
    ~FriendsConnectViewController() override;

    // Weak: the screen hosting the popup, asked to reload its friends leaderboard on hide.
    FriendsLeaderboardHost *leaderboardViewController() const { return leaderboardViewController_; }
    void setLeaderboardViewController(FriendsLeaderboardHost *host) { leaderboardViewController_ = host; }

    // Fades in.
    void show();
    // Ends editing, asks the host to reload its friends leaderboard, fades out, then returns to the
    // main face.
    void hide();

    // The row cells' name and reuse identifier, by device.
    static QString friendCellIdentifier();

    void loadView() override;
    void loadViews() override;
    void updateTexts() override;
    // Removes the profile popup opened from a result row.
    void unloadViews() override;

    // The face shown. Setting another one swaps the faces' views in one fade and empties what the
    // face left behind holds (the search, or the e-mail form).
    int currentPopupScreen() const { return currentPopupScreen_; }
    void setCurrentPopupScreen(int screen);

    // The people the last search found (shared with the rows, which change their follow state).
    const QList<std::shared_ptr<Friend>> &friends() const { return friends_; }
    bool isSearching() const { return isSearching_; }
    // Searches for the field's text: nothing while it is empty or a search is under way.
    void search();
    // Invites the form's address when it may be invited; nothing otherwise.
    void sendInvite();
    // False for no address and for the learner's own address in any letter case.
    bool isInviteEmailValid(const QString &email) const;
    // The invitation page with the learner's id as referrer, shared through Facebook.
    QUrl facebookShareLinkContent() const { return facebookShareLinkContent_; }

    // Enabled at alpha 1, or disabled at alpha 0.5.
    static void setButtonEnabled(kit::Button *button, bool enabled);

    // Actions.
    void onBackgroundTap();
    void onCloseTap();
    void onBackTap();
    void onSearchTap();
    void onSearchClearTap();
    void onInviteTap();
    void onInviteFromEmailTap();
    void onInviteFromFacebookTap();

    // Views (tests and screenshots).
    kit::View *viewBackground() const { return viewBackground_; }
    kit::View *viewPopup() const { return viewPopup_; }
    kit::View *viewMain() const { return viewMain_; }
    kit::View *viewSearch() const { return viewSearch_; }
    kit::View *viewInvite() const { return viewInvite_; }
    kit::Label *labelTitle() const { return labelTitle_; }
    kit::Button *buttonClose() const { return buttonClose_; }
    kit::Button *buttonBack() const { return buttonBack_; }
    DefaultLabel *defaultLabelInviteSubtitle() const { return defaultLabelInviteSubtitle_; }
    kit::Button *buttonInviteFromFacebook() const { return buttonInviteFromFacebook_; }
    kit::Button *buttonInviteFromEmail() const { return buttonInviteFromEmail_; }
    kit::TextField *textFieldSearch() const { return textFieldSearch_; }
    kit::Button *buttonSearch() const { return buttonSearch_; }
    kit::Label *labelNoResults() const { return labelNoResults_; }
    kit::TableView *tableViewSearchResults() const { return tableViewSearchResults_; }
    kit::Label *labelInviteTitle() const { return labelInviteTitle_; }
    FormInputView *formInputViewEmail() const { return formInputViewEmail_; }
    kit::Button *buttonInvite() const { return buttonInvite_; }
    ZentraUserProfileView *currentZentraUserProfileView() const { return currentZentraUserProfileView_; }
    double initialSearchBarWidth() const { return initialSearchBarWidth_; }
    // The views that make up a face.
    QList<kit::View *> viewsForScreen(int screen) const;

    // --- The search field.
    void textFieldDidBeginEditing(kit::TextField &field) override;
    bool textFieldShouldClear(kit::TextField &field) override;
    bool textFieldShouldReturn(kit::TextField &field) override;
    void textFieldEditingChanged();

    // --- The result table.
    int numberOfRowsInSection(kit::TableView *table, int section) override;
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath) override;
    double heightForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath) override;

    // --- The e-mail form.
    void formInputView(FormInputView &view, int type, bool updated) override;
    void formInputViewShouldReturn(FormInputView &view) override;

    // --- The profile popup.
    void zentraUserProfileViewDidClose(ZentraUserProfileView *view) override;

    // --- The tap that ends editing lets taps on the text fields through.
    bool shouldReceiveTouch(kit::GestureRecognizer &recognizer, kit::Touch &touch) override;

private:
    // Loading, in this order.
    void initView();
    void loadMain();
    void loadSearch();
    void loadSearchBar();
    void loadSearchResultsTable();
    void loadInvite();
    void applyFonts();

    // Resigns whichever text field is being edited.
    void endEditing();
    void clearSearchResults();
    // The row's profile, opened over the host screen when it arrives.
    void openProfileOfFriend(int row);
    void showProfile(const ZentraUser &user);
    void removeProfileView();
    // The Facebook dialogs: the message dialog first, the share dialog when it fails.
    void showFacebookMessageDialog();
    void showFacebookShareDialog();
    // The search field's width that leaves room for the search button.
    double searchBarWidthBesideButton() const;

    FriendsLeaderboardHost *leaderboardViewController_ = nullptr;
    int currentPopupScreen_ = MainScreen;
    QList<std::shared_ptr<Friend>> friends_;
    bool isSearching_ = false;
    double initialSearchBarWidth_ = 0;
    QUrl facebookShareLinkContent_;
    QPointer<ZentraUserProfileView> currentZentraUserProfileView_;
    // Counts the hides: a profile that arrives after the popup hid is not opened.
    int profileGeneration_ = 0;

    QPointer<kit::View> viewBackground_;
    QPointer<kit::View> viewPopup_;
    QPointer<kit::Label> labelTitle_;
    QPointer<kit::Button> buttonClose_;
    QPointer<kit::Button> buttonBack_;
    QPointer<kit::View> viewMain_;
    QPointer<DefaultLabel> defaultLabelInviteSubtitle_;
    QPointer<kit::Button> buttonInviteFromFacebook_;
    QPointer<kit::Button> buttonInviteFromEmail_;
    QPointer<kit::TextField> textFieldSearch_;
    QPointer<kit::Button> buttonSearch_;
    QPointer<kit::View> viewSearch_;
    QPointer<kit::Label> labelNoResults_;
    QPointer<kit::TableView> tableViewSearchResults_;
    QPointer<kit::View> viewInvite_;
    QPointer<kit::Label> labelInviteTitle_;
    QPointer<FormInputView> formInputViewEmail_;
    QPointer<kit::Button> buttonInvite_;
    QList<QPointer<kit::Label>> labelsFontRegular_;
    QList<QPointer<kit::View>> viewsMain_;
    QList<QPointer<kit::View>> viewsSearch_;
    QList<QPointer<kit::View>> viewsInvite_;
};
