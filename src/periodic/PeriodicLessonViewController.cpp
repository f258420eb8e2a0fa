#include "periodic/PeriodicLessonViewController.h"

#include "shell/HomeScreen.h"
#include "store/MultiLang.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"

namespace {

// The panel: centred, a little narrower than a phone and much narrower than a pad.
QRectF panelFrame(const QSizeF &screen)
{
    const double width = IOUtilitiesGlobals::getValueByDeviceForPad(540, screen.width() - 20);
    const double height = IOUtilitiesGlobals::getValueByDeviceForPad(620, 440, 380);
    return QRectF((screen.width() - width) / 2, (screen.height() - height) / 2, width, height);
}

// The panel starts a little lower than its place and slides up while the popup fades in.
constexpr double kEntranceDrop = 40;

} // namespace

PeriodicLessonViewController::PeriodicLessonViewController() = default;
PeriodicLessonViewController::~PeriodicLessonViewController() = default;

void PeriodicLessonViewController::loadView()
{
    const QSizeF screen = kit::Device::screenSize();
    auto *view = new kit::View(QRectF(QPointF(), screen));
    auto *background = new kit::View(view->bounds());
    background->setBackgroundColor(QColor(0, 0, 0, 160));
    IOUtilities::setTapAction(background, [this](kit::GestureRecognizer &) { animateExit(); });
    view->addSubview(background);
    background_ = background;

    auto *panel = new kit::View(panelFrame(screen));
    panel->setBackgroundColor(QColor(40, 34, 44));
    panel->layer()->setCornerRadius(4);
    panel->layer()->setShadowRadius(2);
    panel->layer()->setShadowOpacity(0.4);
    panel->layer()->setShadowColor(Qt::black);
    view->addSubview(panel);
    popupContainer_ = panel;

    const double tabHeight = IOUtilitiesGlobals::getValueByDeviceForPad(64, 48);
    const double fontSize = IOUtilitiesGlobals::getValueByDeviceForPad(22, 16);
    const double closeSize = tabHeight;
    const double tabWidth = (panel->bounds().width() - closeSize) / 2;
    auto makeTab = [&](int tab) {
        auto *button = new kit::Button(QRectF(tab * tabWidth, 0, tabWidth, tabHeight));
        button->titleLabel()->setFont(KVXUtilities::regularFontWithSize(fontSize));
        button->setTitleColor(Qt::white);
        button->addTarget(this, [this, tab](kit::Control *) { changeToTab(tab); }, kit::Control::TouchUpInside);
        panel->addSubview(button);
        return button;
    };
    buttonDailyTab_ = makeTab(0);
    buttonWeeklyTab_ = makeTab(1);

    auto *close = new kit::Button(QRectF(panel->bounds().width() - closeSize, 0, closeSize, closeSize));
    close->setTitle(QStringLiteral("\u2715"));
    close->titleLabel()->setFont(KVXUtilities::regularFontWithSize(fontSize));
    close->setTitleColor(Qt::white);
    close->addTarget(this, [this](kit::Control *) { animateExit(); }, kit::Control::TouchUpInside);
    panel->addSubview(close);
    buttonClose_ = close;

    auto *header = new kit::Label(QRectF(20, tabHeight + 30, panel->bounds().width() - 40, 60));
    header->setFont(KVXUtilities::lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(28, 20)));
    header->setTextColor(Qt::white);
    header->setTextAlignment(kit::TextAlignment::Center);
    header->setNumberOfLines(2);
    header->setAdjustsFontSizeToFitWidth(true);
    panel->addSubview(header);
    labelStartHeaderText_ = header;
    setView(view);
}

void PeriodicLessonViewController::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    // Invisible until the entrance: the home screen adds the view when the pin is tapped.
    view()->setAlpha(0);
    // A link may have asked for a tab before the view was first needed.
    changeToTab(selectedTab_ == -1 ? 0 : selectedTab_);
}

void PeriodicLessonViewController::viewDidAppear(bool animated)
{
    kit::ViewController::viewDidAppear(animated);
    animateEnter();
}

void PeriodicLessonViewController::animateEnter()
{
    if (opened_ || entering_)
        return;
    entering_ = true;
    leaving_ = false;
    updateTexts();
    kit::View *root = view();
    kit::View *panel = popupContainer_;
    root->setAlpha(0);
    panel->setTransform(QTransform::fromTranslate(0, kEntranceDrop));
    QPointer<PeriodicLessonViewController> self(this);
    kit::View::animateWithDuration(kAnimationDuration, 0, kit::AnimationOption::CurveEaseOut, [root, panel] {
        root->setAlpha(1);
        panel->setTransform(QTransform());
    }, [self](bool) {
        if (!self || !self->entering_)
            return;
        self->entering_ = false;
        self->opened_ = true;
        if (self->mainViewController_)
            self->mainViewController_->stopPeriodicLessonPinLoadingIndicator();
    });
}

void PeriodicLessonViewController::animateExit()
{
    if (leaving_ || !isViewLoaded() || !view()->superview())
        return;
    leaving_ = true;
    entering_ = false;
    kit::View *root = view();
    QPointer<PeriodicLessonViewController> self(this);
    kit::View::animateWithDuration(kAnimationDuration, [root] { root->setAlpha(0); }, [self](bool) {
        if (!self || !self->leaving_)
            return;
        self->leaving_ = false;
        self->opened_ = false;
        if (self->mainViewController_)
            self->mainViewController_->onPeriodicLessonPinClosed();
    });
}

void PeriodicLessonViewController::changeToTab(int tab)
{
    selectedTab_ = tab == 1 ? 1 : 0;
    if (!isViewLoaded())
        return;
    for (int t : {0, 1})
        buttonTab(t)->setBackgroundColor(t == selectedTab_ ? selectedTabButtonColor() : defaultTabButtonColor());
    updateTexts();
}

void PeriodicLessonViewController::updateTexts()
{
    buttonDailyTab_->setTitle(MultiLang::localizedStringForKey(QStringLiteral("DAILY_LESSON")));
    buttonWeeklyTab_->setTitle(MultiLang::localizedStringForKey(QStringLiteral("WEEKLY_LESSON")));
    labelStartHeaderText_->setText(MultiLang::localizedStringForKey(
        selectedTab_ == 1 ? QStringLiteral("WEEKLY_LESSON_READY") : QStringLiteral("DAILY_LESSON_READY")));
}

void PeriodicLessonViewController::showCoachMark() { ++coachMarkRequests_; }
