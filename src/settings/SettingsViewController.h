#pragma once

#include "server/screens/AccountViewControllerDelegate.h"
#include "shell/SuperViewController.h"

#include "kit/controls/Button.h"
#include "kit/controls/Switch.h"
#include "kit/images/ImageView.h"
#include "kit/screens/ViewControllerTransitioningDelegate.h"
#include "kit/scrolling/TableView.h"
#include "kit/scrolling/TableViewCell.h"
#include "kit/scrolling/TableViewDataSource.h"
#include "kit/scrolling/TableViewDelegate.h"
#include "kit/services/MailComposer.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"

#include <QList>
#include <QPointer>
#include <memory>

class PreferencesManager;
class TransitionAnimator;
class UserManager;

// The settings screen, presented modally by the statistics tab and the language screen: a title
// bar, a top section with the learner's picture and name and a button that creates an account
// (guest) or signs out, and a grouped list: the account; the language, reminders and the three
// on/off preferences; other apps, feedback mail, the store's reviews, category downloads and the
// about screen. The screens opened from the list slide in horizontally. Laid out in code per
// device (phone, 3.5-inch phone, pad). Main thread only.
class SettingsViewController : public SuperViewController,
                               public AccountViewControllerDelegate,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate,
                               public kit::ViewControllerTransitioningDelegate
{
    Q_OBJECT
public:
    // The list's sections and the rows that act without opening a screen.
    enum Section : int { AccountSection = 0, GeneralSection = 1, OtherSection = 2 };
    enum OtherRow : int { MoreAppsRow = 0, FeedbackRow = 1, ReviewRow = 2, ResourcesRow = 3, AboutRow = 4 };
    // The general section's rows from this one on carry a preference switch (tag = row - this).
    static constexpr int kFirstPreferenceRow = 2;
    static constexpr double kConnectButtonCornerRadius = 4;

    // One row of the list: its title label, an optional picture in front of it (the account row of
    // a registered learner) and the accessory (an arrow or a preference switch).
    class Cell : public kit::TableViewCell
    {
    public:
        explicit Cell(const QString &reuseIdentifier);
        kit::Label *label() const { return label_; }
        kit::ImageView *pictureView() const { return pictureView_; }
        // The picture shows in front of the title when set visible.
        void setPictureVisible(bool visible);
        // The preference switch, or nullptr on rows with an arrow.
        kit::Switch *preferenceSwitch() const { return qobject_cast<kit::Switch *>(accessoryView()); }
        void layoutSubviews() override;

    private:
        kit::Label *label_ = nullptr;
        kit::ImageView *pictureView_ = nullptr;
    };

    SettingsViewController();
    ~SettingsViewController() override;

    // The per-device measures every settings screen shares, set when the first one is created:
    // the header label's inset (10, 20 on a pad), the section header's height (25, 44 on a pad) and
    // the side of the account row's picture (30, 60 on a pad).
    static double headerInset();
    static double sectionHeaderHeight();
    static double profilePictureSide();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // The title's text.
    void updateLabelsWithCurrentLocale();
    // The top section for a registered learner or a guest.
    void updateProfileInfo();

    // The list's table: section title keys, row title keys (a null string for the review row,
    // whose title is formatted) and the screen a row opens (nullptr for rows that only act).
    static QString getTitleKeyForSettingsSection(int section);
    QString getSettingsCellTitleKeyForIndexPath(const kit::IndexPath &indexPath) const;
    // The text a row shows.
    QString getSettingsCellTitleForIndexPath(const kit::IndexPath &indexPath) const;
    std::shared_ptr<kit::ViewController> getSettingsViewControllerForIndexPath(const kit::IndexPath &indexPath);

    // ---- Actions ----
    // A preference switch: its tag is the preference's number.
    void onPreferenceSwitchToggle(kit::Switch *sender);
    // Creates an account (guest) or signs out (registered learner).
    void onConnectButtonTap();
    // The feedback mail, or the alert that no mail can be sent.
    void showFeedbackViewController();
    // The store's page of the app's reviews.
    void showStoreReviews();
    // The back button: dismisses the screen.
    void onConfirmClick();

    // How the mail ended: cancelled leaves the screen as it is; any other result closes it, a failure
    // with a message after showing that message.
    void mailComposeControllerDidFinish(kit::MailComposer::Result result, const QString &error);

    // ---- Account screen ----
    void didLogIn() override;
    void didSignUp() override;

    // ---- List ----
    int numberOfSectionsInTableView(kit::TableView *) override;
    int numberOfRowsInSection(kit::TableView *, int section) override;
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *tableView, const kit::IndexPath &indexPath) override;
    double heightForHeaderInSection(kit::TableView *, int) override;
    double heightForFooterInSection(kit::TableView *, int) override;
    kit::View *viewForHeaderInSection(kit::TableView *tableView, int section) override;
    void didSelectRowAtIndexPath(kit::TableView *tableView, const kit::IndexPath &indexPath) override;

    // ---- Screens opened from the list slide in and out ----
    std::shared_ptr<kit::ViewControllerAnimatedTransitioning> animationControllerForPresented(kit::ViewController *presented,
                                                                                             kit::ViewController *presenting,
                                                                                             kit::ViewController *source) override;
    std::shared_ptr<kit::ViewControllerAnimatedTransitioning> animationControllerForDismissed(kit::ViewController *dismissed) override;

    // ---- Views (tests and screenshots) ----
    kit::View *viewHeader() const { return viewHeader_; }
    kit::Button *buttonBack() const { return buttonBack_; }
    kit::Label *lblSettingDesc() const { return lblSettingDesc_; }
    kit::View *viewTopSection() const { return viewTopSection_; }
    kit::ImageView *imageViewProfilePicture() const { return imageViewProfilePicture_; }
    kit::Label *lblUserName() const { return lblUserName_; }
    kit::Button *buttonConnect() const { return buttonConnect_; }
    kit::TableView *tableViewContent() const { return tableViewContent_; }

protected:
    // Whether a mail can be handed on; tests answer for a desktop without a mail program.
    virtual bool canSendMail() const;

private:
    // Building (SettingsViewControllerLayout.cpp).
    void loadLayout();
    void loadHeader();
    void loadTopSection();
    void loadTable();
    // The row's accessory: a preference switch or the arrow.
    void configureAccessory(Cell *cell, const kit::IndexPath &indexPath);
    void loadAccountPicture(Cell *cell);
    // Dismissed when presented, else popped from its navigation controller.
    void close();

    PreferencesManager *preferencesManager_ = nullptr;
    UserManager *userManager_ = nullptr;
    std::shared_ptr<TransitionAnimator> animator_;

    QPointer<kit::ImageView> imageViewBackground_;
    QPointer<kit::View> viewHeader_;
    QPointer<kit::Button> buttonBack_;
    QPointer<kit::View> imageViewSeparator_;
    QPointer<kit::Label> lblSettingDesc_;
    QPointer<kit::View> viewTopSection_;
    QPointer<kit::ImageView> imageViewProfilePicture_;
    QPointer<kit::Label> lblUserName_;
    QPointer<kit::Button> buttonConnect_;
    QPointer<kit::TableView> tableViewContent_;
    QList<kit::Label *> labelsFontLight_;
};
