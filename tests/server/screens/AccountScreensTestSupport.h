#pragma once

// The account screens as an opener shows them: a host screen (the window's root, hearing the
// account screen's delegate calls) presents the account screen without animation. A guest
// registered at the local server (English learning German); the app's texts and pictures. Time
// runs on the virtual clock; replies arrive through the event loop and their blocks run as the
// clock steps.

#include "server/LocalServerTest.h"
#include "support/Alerts.h"
#include "support/Devices.h"
#include "support/Screenshots.h"

#include "server/screens/AccountViewController.h"
#include "server/screens/AccountViewControllerDelegate.h"
#include "server/screens/SignUpViewController.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/forms/FormInputFeedbackLabel.h"
#include "toolkit/forms/FormInputTextField.h"
#include "toolkit/forms/FormInputView.h"

#include "devserver/AccountBook.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/screens/AlertView.h"
#include "kit/testing/Driver.h"
#include "kit/text/Keyboard.h"
#include "kit/text/Label.h"
#include "kit/views/Window.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace accountscreenstest {

using Device = kit::Device::Class;
using Account = AccountViewController;
using SignUp = SignUpViewController;

// The screen that opened the account screen: it counts what it heard, and whether the account
// screen was already gone when it heard it.
class Host : public kit::ViewController, public AccountViewControllerDelegate
{
public:
    void didLogIn() override { heard << (presentedViewController() ? "didLogIn while shown" : "didLogIn"); }
    void didSignUp() override { heard << (presentedViewController() ? "didSignUp while shown" : "didSignUp"); }

    QStringList heard;
};

class AccountScreensTest : public servertest::LocalServerTest
{
protected:
    static constexpr const char *kEmail = "ana@example.org";
    static constexpr const char *kPassword = "secret-42";

    void SetUp() override
    {
        kit::Bundle::main();
        servertest::LocalServerTest::SetUp();
        useAppResources();
        savedDevice_ = kit::Device::current();
        registerGuest();
        ASSERT_TRUE(manager().currentUser());
    }
    void TearDown() override
    {
        dismissAlerts();
        if (host_ && host_->presentedViewController())
            host_->dismissViewController(false);
        account_.reset();
        host_.reset();
        driver_.reset();
        window_.reset();
        clock_.advance(1);
        kit::Device::setCurrent(savedDevice_);
        servertest::LocalServerTest::TearDown();
    }

    // The host as the window's root, on screen, with a driver for touches on it.
    void showHost(Device device)
    {
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        host_ = std::make_shared<Host>();
        host_->view()->setBackgroundColor(QColor(1, 169, 176));
        window_->setRootViewController(host_);
        window_->makeKeyAndVisible();
        driver_ = std::make_unique<kit::testing::Driver>(*window_);
    }
    // The host on screen with the account screen presented over it on the given tab.
    void open(Device device = Device::Phone, bool signUp = false)
    {
        showHost(device);
        account_ = std::make_shared<Account>();
        account_->setDelegate(host_.get());
        account_->setSignUp(signUp);
        host_->presentViewController(account_, false);
        clock_.advance(0.01);
    }

    // A registered account at the local server with that e-mail and password.
    void makeAccount(const QString &email = QString::fromLatin1(kEmail), const QString &password = QString::fromLatin1(kPassword))
    {
        devserver::AccountBook book(server().store());
        const qint64 id = book.createAccount(1, QString());
        ASSERT_NE(id, 0);
        book.update(id, {{QStringLiteral("state"), 1}, {QStringLiteral("email"), email}, {QStringLiteral("name"), QStringLiteral("Ana")}});
        book.setPassword(id, password);
    }

    // The learner taps into the input and types.
    void typeInto(FormInputView *input, const QString &typed)
    {
        driver_->tap(input->textField());
        ASSERT_TRUE(input->textField()->isFirstResponder());
        driver_->typeText(typed);
    }
    // Replaces what the input holds by typing.
    void retype(FormInputView *input, const QString &typed)
    {
        driver_->tap(input->textField());
        input->textField()->lineEdit()->selectAll();
        QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(input->textField()->lineEdit(), &erase);
        if (!typed.isEmpty())
            driver_->typeText(typed);
    }
    // Taps a button once the look it took on while the learner typed has settled: a view takes no
    // taps while it animates.
    void tapSettled(const kit::View *button)
    {
        clock_.advance(AccountViewController::kButtonAnimationDuration + 0.01);
        driver_->tap(button);
    }
    void pressReturn(FormInputView *input)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(input->textField()->lineEdit(), &press);
    }

    static double shown(const kit::View *view) { return view->layer()->presentation().opacity; }
    int requestCount(const char *endpoint) { return int(requestsTo(QString::fromLatin1(endpoint)).size()); }
    SignUp *form() const { return account_->signUpViewController(); }
    bool screenShown() const { return host_->presentedViewController() == account_.get(); }

    Device savedDevice_ = Device::Phone;
    std::unique_ptr<kit::Window> window_;
    std::unique_ptr<kit::testing::Driver> driver_;
    std::shared_ptr<Host> host_;
    std::shared_ptr<Account> account_;
};

} // namespace accountscreenstest
