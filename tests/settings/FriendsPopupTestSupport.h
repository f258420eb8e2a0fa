#pragma once

// The friends popup as the leaderboard screen holds it: a host screen (the window's root, counting
// its friends-leaderboard reloads) with the popup as a child whose view lies over the host's at
// alpha 0 until shown. A guest learning Korean, registered at the local server with its seeded
// players; the app's texts, pictures and properties. Time runs on the virtual clock; replies
// arrive through the event loop and their blocks run as the clock steps.

#include "server/LocalServerTest.h"
#include "support/Alerts.h"
#include "support/Screenshots.h"

#include "progress/profile/FriendsLeaderboardHost.h"
#include "progress/profile/ZentraUserProfileView.h"
#include "server/Friend.h"
#include "server/User.h"
#include "settings/FriendTableViewCell.h"
#include "settings/FriendsConnectViewController.h"
#include "store/MultiLang.h"
#include "toolkit/forms/FormInputTextField.h"
#include "toolkit/forms/FormInputView.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/screens/AlertView.h"
#include "kit/scrolling/TableView.h"
#include "kit/testing/Driver.h"
#include "kit/text/Label.h"
#include "kit/views/Window.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace friendstest {

using Device = kit::Device::Class;
using Popup = FriendsConnectViewController;

// The leaderboard screen as far as the popup sees it.
class Host : public kit::ViewController, public FriendsLeaderboardHost
{
public:
    kit::View *popupHostView() const override { return viewIfLoaded(); }
    void updateFriendsLeaderboard() override { ++reloads; }
    // The profile popups lying over the host now.
    QList<ZentraUserProfileView *> profileViews() const
    {
        QList<ZentraUserProfileView *> found;
        if (kit::View *root = viewIfLoaded())
            for (kit::View *view : root->subviews())
                if (auto *profile = qobject_cast<ZentraUserProfileView *>(view))
                    found << profile;
        return found;
    }

    int reloads = 0;
};

class FriendsPopupTest : public servertest::LocalServerTest
{
protected:
    void SetUp() override
    {
        // The app's properties are read once per process, from the app's own resources.
        kit::Bundle::main();
        servertest::LocalServerTest::SetUp();
        useAppResources();
        savedDevice_ = kit::Device::current();
        MultiLang::setTargetLanguage(14);
        registerGuest(1, 14);
        ASSERT_TRUE(manager().currentUser());
    }
    void TearDown() override
    {
        dismissAlerts();
        popup_.reset();
        host_.reset();
        driver_.reset();
        window_.reset();
        clock_.advance(1);
        kit::Device::setCurrent(savedDevice_);
        servertest::LocalServerTest::TearDown();
    }

    // The host on screen with the popup created, added and shown.
    void open(Device device = Device::Phone)
    {
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        host_ = std::make_shared<Host>();
        host_->view()->setBackgroundColor(QColor(1, 169, 176));
        window_->setRootViewController(host_);
        window_->makeKeyAndVisible();
        driver_ = std::make_unique<kit::testing::Driver>(*window_);

        popup_ = std::make_shared<Popup>();
        popup_->setLeaderboardViewController(host_.get());
        host_->addChildViewController(popup_);
        popup_->view()->setAlpha(0);
        host_->view()->addSubview(popup_->view());
        popup_->didMoveToParentViewController(host_.get());
        popup_->show();
        clock_.advance(Popup::kFadeDuration + 0.01);
    }

    // Lets the requests started so far answer and their blocks run, then the fades end.
    void settleReplies() { advance(clock_, Popup::kFadeDuration + 0.01); }

    // The learner taps into the search field (which opens the search face) and types.
    void typeSearch(const QString &typed)
    {
        driver_->tap(popup_->textFieldSearch());
        ASSERT_TRUE(popup_->textFieldSearch()->isFirstResponder());
        // The search face fades in (views take no taps while they fade).
        clock_.advance(Popup::kFadeDuration);
        driver_->typeText(typed);
    }
    // Types, taps the search button and waits for the rows.
    void searchFor(const QString &query)
    {
        typeSearch(query);
        driver_->tap(popup_->buttonSearch());
        settleReplies();
    }
    void pressReturn(kit::TextField *field)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(field->lineEdit(), &press);
    }
    // The invite face with the address typed into the e-mail form.
    void typeInvite(const QString &email)
    {
        driver_->tap(popup_->buttonInviteFromEmail());
        clock_.advance(Popup::kFadeDuration + 0.01);
        ASSERT_EQ(popup_->currentPopupScreen(), Popup::InviteScreen);
        driver_->tap(popup_->formInputViewEmail()->textField());
        ASSERT_TRUE(popup_->formInputViewEmail()->textField()->isFirstResponder());
        clock_.advance(Popup::kFadeDuration);
        driver_->typeText(email);
    }

    FriendTableViewCell *row(int index) const
    {
        return qobject_cast<FriendTableViewCell *>(popup_->tableViewSearchResults()->cellForRowAtIndexPath(kit::IndexPath{0, index}));
    }
    static double shown(const kit::View *view) { return view->layer()->presentation().opacity; }
    int requestCount(const char *endpoint) { return int(requestsTo(QString::fromLatin1(endpoint)).size()); }

    Device savedDevice_ = Device::Phone;
    std::unique_ptr<kit::Window> window_;
    std::unique_ptr<kit::testing::Driver> driver_;
    std::shared_ptr<Host> host_;
    std::shared_ptr<Popup> popup_;
};

} // namespace friendstest
