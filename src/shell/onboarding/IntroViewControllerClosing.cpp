/*
 * Lays out the category, notification and closing pages side by side on the shared scroll view,
 * animates them once they settle and ends the intro. The build methods place content at page
 * number times screen width and leave the closing page's views transparent, most of them shifted;
 * lastPageSettled undoes exactly those shifts, so both sides must change together. The learner's
 * ticks stay in the three tables until startTutorialIntro collects them. Two flags keep a return
 * to a page from repeating its delayed request or its entrance. Delayed and animated steps hold
 * QPointers, because they can outlive the controller and its views.
 */
#include "shell/onboarding/IntroViewController.h"

#include "server/InstallationAnalytics.h"
#include "server/UserManager.h"
#include "shell/AppDelegate.h"
#include "shell/ChangesScreen.h"
#include "shell/ControllerManager.h"
#include "shell/HomeScreen.h"
#include "store/MultiLang.h"
#include "store/UserDefaultsManager.h"
#include "store/Util.h"
#include "toolkit/controls/ButtonIOUtilities.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/labels/DefaultLabel.h"
#include "toolkit/labels/LabelIOUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/foundation/Device.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/images/Image.h"
#include "kit/layers/Layer.h"

#include <QStringList>
#include <cmath>
#include <memory>

// The closing pages (5 to 9): the category tables, the notification page and the last page, and
// the end of the intro.

namespace {

constexpr int kRegularFontStyle = 0;
constexpr int kNotificationPage = 8;
// Counted from zero, so it has to stay one less than kPageCount.
constexpr int kLastPage = 9;
// Each step of the last page's entrance.
constexpr double kClosingStepDuration = 0.5;
// From the notification page first settling to the permission request.
constexpr double kNotificationRequestDelay = 5;

// The top of the notification page's content and the base of the last page's.
double contentTop() { return IOUtilitiesGlobals::getValueByDeviceForPad(320, 160, 132); }

// "INTRO_LAST_SCREEN_1" to "INTRO_LAST_SCREEN_4", the feature rows' texts.
QString lastScreenTextKey(int row) { return QStringLiteral("INTRO_LAST_SCREEN_%1").arg(row + 1); }

// Styles the label in place and hands back the same pointer, so a call can be wrapped around the
// label's creation. Ownership does not change here.
kit::Label *whiteLabel(kit::Label *label, int lines)
{
    label->setNumberOfLines(lines);
    label->setTextColor(Qt::white);
    KVXUtilities::setFontWithStyle(label, kRegularFontStyle, IntroLayout::phoneValue(18));
    return label;
}

} // namespace

// ---- Building ----

void IntroViewController::buildCategoryPages()
{
    const QSizeF screen = layout_.screen;
    tableViewCategoriesFirst_ = CategoriesTableView::tableAtPage(5);
    tableViewCategoriesSecond_ = CategoriesTableView::tableAtPage(6);
    tableViewCategoriesThird_ = CategoriesTableView::tableAtPage(7);
    for (int index = 0; index < 3; ++index)
        scrollViewContent_->addSubview(tableViewCategories(index));

    buttonCategoriesContinue_ =
        KVXUtilities::continueButtonWithText(MultiLang::localizedStringForKey(QStringLiteral("MAINLESSON_UI_CONTINUE")), screen);
    // Saved before centerNextButton gets the button, so that the value is the margin within one
    // page. holdCategoriesControls adds the scroll offset to it, and a margin that already held a
    // page's offset would count that offset twice.
    categoriesNextButtonLeftMargin_ = buttonCategoriesContinue_->frame().x();
    centerNextButton(buttonCategoriesContinue_, 5);
    buttonCategoriesContinue_->addTarget(this, [this](kit::Control *sender) { onNextPageButtonTap(qobject_cast<kit::Button *>(sender)); },
                                         kit::Control::TouchUpInside);
    scrollViewContent_->addSubview(buttonCategoriesContinue_);
}

void IntroViewController::buildNotificationPage()
{
    const double width = layout_.screen.width();
    const double top = contentTop();
    // The wrapper keeps 10 points free at the left, right and bottom of its page: on a screen 375
    // wide it starts at 8 * 375 + 10 = 3010 and is 355 wide. Everything added to it below is
    // placed in its own coordinates, without the page offset.
    viewAlertWrapper_ =
        IOUtilities::viewWithFrame(QRectF(kNotificationPage * width + 10, top, width - 20, layout_.screen.height() - top - 10));
    const QSizeF wrapper = viewAlertWrapper_->bounds().size();

    const QSizeF alertSize = getSizeByDevice(QSizeF(355, 242), QSizeF(222, 151));
    auto *alert = new kit::ImageView(QRectF(QPointF((wrapper.width() - alertSize.width()) / 2, 27), alertSize));
    alert->setImage(kit::Image::named(QStringLiteral("intro_alert")));
    viewAlertWrapper_->addSubview(alert);

    // Measured from the picture's top left corner, so the arrow follows when the picture moves,
    // although both are children of the wrapper. With the phone picture at (66.5, 27) the arrow
    // lands at (218.5, 105).
    const QPointF arrowOffset = getOriginByDevice(QPointF(250, 148), QPointF(152, 78));
    auto *arrow = new kit::ImageView(QRectF(alert->frame().topLeft() + arrowOffset, QSizeF(30, 39)));
    arrow->setImage(kit::Image::named(QStringLiteral("intro_alert_arrow")));
    viewAlertWrapper_->addSubview(arrow);
    // Points at the prompt's allow button without end.
    kit::View::animateWithDuration(0.4, 0, kit::AnimationOption::Repeat | kit::AnimationOption::Autoreverse,
                                   [arrow] { arrow->setTransform(QTransform::fromTranslate(0, 10)); });

    // Serves both as the gap under the picture and as half the hint's height. On a phone the
    // picture ends at 27 + 151 = 178, so the hint runs from 202 to 250, room for its two lines.
    const double a = IntroLayout::phoneValue(24);
    kit::Label *hint = whiteLabel(IOUtilities::labelWithText(MultiLang::localizedStringForKey(QStringLiteral("INTRO_7_SUBTITLE_2")),
                                                             QRectF(0, alert->frame().bottom() + a, width - 20, 2 * a)),
                                  2);
    hint->setTextAlignment(kit::TextAlignment::Center);
    viewAlertWrapper_->addSubview(hint);

    kit::Button *allow =
        KVXUtilities::continueButtonWithText(MultiLang::localizedStringForKey(QStringLiteral("INTRO_7_SUBTITLE_ALLOW")), wrapper);
    // Replaces the y the button was made with, so that its lower edge meets the wrapper's.
    IOUtilities::set(allow, wrapper.height() - allow->frame().height(), IOUtilities::FrameY);
    allow->addTarget(this, [this](kit::Control *sender) { onNextPageButtonTap(qobject_cast<kit::Button *>(sender)); },
                     kit::Control::TouchUpInside);
    viewAlertWrapper_->addSubview(allow);
    scrollViewContent_->addSubview(viewAlertWrapper_);
}

void IntroViewController::buildLastPage()
{
    const double width = layout_.screen.width();
    const double height = layout_.screen.height();
    // Titles stand at 60 / 60 / 30 when the page's title label is missing.
    const double titleY =
        lastScreenHeaderTextLabel_ ? lastScreenHeaderTextLabel_->frame().y() : IOUtilitiesGlobals::getValueByDeviceForPad(60, 60, 30);

    const QSizeF logoSize = getSizeByDevice(QSizeF(480, 139), QSizeF(240, 70));
    lastScreenLogoImageView_ = new kit::ImageView(QRectF(QPointF(kLastPage * width + (width - logoSize.width()) / 2, titleY), logoSize));
    lastScreenLogoImageView_->setImage(kit::Image::named(QStringLiteral("splash_logo")));
    lastScreenLogoImageView_->setContentMode(kit::View::ContentMode::ScaleAspectFit);
    lastScreenLogoImageView_->setAlpha(0);
    scrollViewContent_->addSubview(lastScreenLogoImageView_);

    if (lastScreenHeaderTextLabel_) {
        lastScreenHeaderTextLabel_->setNumberOfLines(2);
        // The title's y was read above, before this move, so the logo takes the title's old place
        // and the title goes below it. With a title at 60 and the phone logo 70 high, it comes to
        // rest at 60 + 80 = 140 and waits for the entrance at 120.
        IOUtilities::incrementAttribute(lastScreenHeaderTextLabel_, IOUtilities::FrameY, logoSize.height() + 10);
        lastScreenHeaderTextLabel_->setAlpha(0);
        // The entrance brings it back down.
        IOUtilities::decrementAttribute(lastScreenHeaderTextLabel_, IOUtilities::FrameY, 20);
    }

    const double top = std::floor(contentTop() + IOUtilitiesGlobals::getValueByDeviceForPad(50, 50, 20));
    auto *rows = IOUtilities::viewWithFrame(QRectF(kLastPage * width + 10, top, width - 20, height - top));
    const double rowHeight = std::floor(IntroLayout::phoneValue(60));
    const double icon = IOUtilitiesGlobals::getValueByDeviceForPad(88, 44);
    // Must be the same distance that lastPageSettled adds back. On a screen 375 wide a row waits
    // at 10 - 187.5 = -177.5 and ends at 10.
    const double halfScreen = kit::Device::screenSize().width() / 2;
    const QStringList features{QStringLiteral("brain"), QStringLiteral("suitcase"), QStringLiteral("game"), QStringLiteral("clock")};
    lastScreenInfoViews_.clear();
    for (int i = 0; i < features.size(); ++i) {
        auto *row = IOUtilities::viewWithFrame(QRectF(10, i * rowHeight, width - 40, rowHeight));
        row->setAlpha(0);
        // The entrance slides it in from the left.
        IOUtilities::decrementAttribute(row, IOUtilities::FrameX, halfScreen);
        auto *picture = new kit::ImageView(QRectF(10, rowHeight / 2 - icon / 2, icon, icon));
        picture->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("feature_") + features.at(i))));
        row->addSubview(picture);
        // The text starts 10 points right of the picture and stops 10 short of the row's end. On a
        // phone 375 wide the row is 335 wide and the picture 44, so the text starts at 64, is 261
        // wide and ends at 325.
        auto *text = IOUtilities::labelWithText<DefaultLabel>(
            MultiLang::localizedStringForKey(lastScreenTextKey(i)),
            QRectF(icon + 20, 10, (width - 40) - (icon + 20) - 10, rowHeight - 20));
        row->addSubview(whiteLabel(text, 2));
        rows->addSubview(row);
        lastScreenInfoViews_.append(row);
    }

    // Sized against the rows view, its parent, so its position is relative to that view and not to
    // the screen.
    lastScreenContinueButton_ = KVXUtilities::continueButtonWithText(
        MultiLang::localizedStringForKey(QStringLiteral("MAINLESSON_UI_CONTINUE")), rows->bounds().size());
    lastScreenContinueButton_->setAlpha(0);
    // The entrance lifts it into place.
    IOUtilities::incrementAttribute(lastScreenContinueButton_, IOUtilities::FrameY, layout_.edgeMargin);
    IOUtilities::setTapAction(lastScreenContinueButton_,
                              [this](kit::GestureRecognizer &) { startTutorialIntro(lastScreenContinueButton_); });
    rows->addSubview(lastScreenContinueButton_);
    scrollViewContent_->addSubview(rows);
}

// ---- Scrolling ----

void IntroViewController::holdCategoriesControls(double offsetX)
{
    // Both controls lie in the scrolled content, so adding the offset cancels the scrolling. At
    // offset 1875 (page 5 on a width of 375) with no title inset, the title's x is 1895, still 20
    // from the visible left edge.
    if (labelCategoriesTitle_)
        IOUtilities::set(labelCategoriesTitle_, 20 + layout_.titleSideInset + offsetX, IOUtilities::FrameX);
    if (buttonCategoriesContinue_)
        IOUtilities::set(buttonCategoriesContinue_, offsetX + categoriesNextButtonLeftMargin_, IOUtilities::FrameX);
}

void IntroViewController::notificationPageSettled()
{
    if (isAlertShown_)
        return;
    // Set before the delay starts, not when the request appears, so that settling here again
    // within the five seconds does not queue a second request.
    isAlertShown_ = true;
    // The request comes even when the intro has ended meanwhile; only the page move needs the intro.
    const QPointer<IntroViewController> self(this);
    kit::after(kNotificationRequestDelay, [self] {
        Util::showNotificationsRequestAlertIn(nullptr);
        if (!self)
            return;
        const UserDefaultsManager &defaults = UserDefaultsManager::sharedManager();
        // An unset value counts as false.
        const bool abGroup =
            defaults.existsUserDefault(UserDefaultsManager::ABGroup) && defaults.getBoolForUserDefault(UserDefaultsManager::ABGroup);
        const bool leftPage = self->pageControlContent_ && self->pageControlContent_->currentPage() != kNotificationPage;
        // Only a learner in the group who has already gone to another page is left there. Outside
        // the group, the move to the last page happens from whichever page is showing, even an
        // earlier one. A missing page control counts as not having left.
        if (abGroup && leftPage)
            return;
        self->moveToPage(kLastPage);
    });
}

void IntroViewController::lastPageSettled()
{
    if (isLastScreenAnimated_)
        return;
    if (buttonBackPage_)
        buttonBackPage_->setEnabled(false);
    // The back button is locked separately from the scroll view. The flag tested above turns true
    // only when the entrance ends, so until then these locks keep the learner from leaving and
    // settling the page a second time.
    scrollViewContent_->setUserInteractionEnabled(false);

    // One step after the other, each starting when the one before has ended.
    const double halfScreen = kit::Device::screenSize().width() / 2;
    const double rise = layout_.edgeMargin;
    // The moves are relative, so each step may run only once; a second run would overshoot the
    // resting place. With the title and the button present there are six steps, which with the
    // logo's fade makes 3.5 seconds. Each step checks its view again, as it may be gone by then.
    QList<IOUtilities::Animations> steps;
    if (lastScreenHeaderTextLabel_)
        steps << [header = lastScreenHeaderTextLabel_] {
            if (!header)
                return;
            header->setAlpha(1);
            IOUtilities::incrementAttribute(header, IOUtilities::FrameY, 20);
        };
    for (const QPointer<kit::View> &row : std::as_const(lastScreenInfoViews_))
        steps << [row, halfScreen] {
            if (!row)
                return;
            row->setAlpha(1);
            IOUtilities::incrementAttribute(row, IOUtilities::FrameX, halfScreen);
        };
    if (lastScreenContinueButton_)
        steps << [button = lastScreenContinueButton_, rise] {
            if (!button)
                return;
            button->setAlpha(1);
            IOUtilities::decrementAttribute(button, IOUtilities::FrameY, rise);
        };

    const QPointer<IntroViewController> self(this);
    // The list is copied into the completion because this method returns long before the logo has
    // faded in.
    IOUtilities::fadeInWithDuration(lastScreenLogoImageView_, kClosingStepDuration, [self, steps](bool) {
        if (!self)
            return;
        IOUtilities::animateInTurn(kClosingStepDuration, steps, [self] {
            if (!self)
                return;
            // Set last, together with the unlocking, so the flag means that all views have reached
            // their resting places.
            self->isLastScreenAnimated_ = true;
            if (self->buttonBackPage_)
                self->buttonBackPage_->setEnabled(true);
            self->scrollViewContent_->setUserInteractionEnabled(true);
        });
    });
}

// ---- The end ----

void IntroViewController::startTutorialIntro(kit::Button *button)
{
    if (button)
        IOUtilities::showActivityIndicatorInsteadOfTitle(button);

    // Numbers are joined in table order: 3 and 7 ticked in the first table and 12 in the third
    // give "3,7,12".
    QStringList categories;
    for (int index = 0; index < 3; ++index)
        if (const CategoriesTableView *table = tableViewCategories(index))
            for (int number : table->selectedCategoryNumbers())
                categories << QString::number(number);
    if (InstallationAnalytics *analytics = UserManager::sharedManager().currentInstallationAnalytics()) {
        // None ticked is an empty text, not a missing one.
        analytics->setIntroCategories(categories.isEmpty() ? QStringLiteral("") : categories.join(QLatin1Char(',')));
        analytics->saveObject();
    }

    // Without a home screen the main controller stays as it is, and the intro still ends.
    if (const std::shared_ptr<HomeScreen> home = HomeScreen::make()) {
        if (AppDelegate *app = AppDelegate::shared())
            app->setMainViewController(home);
    }
    ControllerManager::sharedManager().setIsIntro(false);

    // Read before the dismissal, since the completion does not capture the intro and could not ask
    // it afterwards. The QPointer turns null if the presenter is destroyed in the meantime.
    const QPointer<kit::ViewController> presenter(presentingViewController());
    setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
    // The dismissal itself is not animated, so the visible fade comes from this window transition,
    // which has to be in place first.
    IOUtilities::addKeyWindowFadeTransition(0.4);
    // The dismissal may release the intro: the completion holds nothing of it.
    dismissViewController(false, [presenter] {
        UserManager::sharedManager().updateInstallationAnalyticsFromIntroPage(kCompleteAnalyticsNumber);
        // The cast gives null both for a presenter that is gone and for one of another type; in
        // either case the tutorial is marked as completed instead.
        if (auto *changes = dynamic_cast<ChangesScreen *>(presenter.data()))
            changes->onChangeScreen();
        else
            Util::setTutorialCompleted(true);
    });
}

// Maps 0, 1 and 2 to the tables of pages 5, 6 and 7. The result is null for any other index, and
// also before the tables are built or after one is destroyed.
CategoriesTableView *IntroViewController::tableViewCategories(int index) const
{
    switch (index) {
    case 0:
        return tableViewCategoriesFirst_;
    case 1:
        return tableViewCategoriesSecond_;
    case 2:
        return tableViewCategoriesThird_;
    default:
        return nullptr;
    }
}
