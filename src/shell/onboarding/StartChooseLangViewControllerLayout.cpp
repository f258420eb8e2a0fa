// The first-run screen's views, built in code per device as its nib places them: the background and
// the logo; the choice panel (the drop-downs' place, the difficulty title and buttons, the start
// button); the log-in button under it; and the last screen (header, four statements, continue),
// hidden until the tutorial is over. The load moves some of them afterwards (3.5-inch phone,
// starting transforms).

#include "shell/onboarding/StartChooseLangViewController.h"

#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/controls/ButtonIOUtilities.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"

#include "kit/foundation/Device.h"
#include "kit/images/Image.h"
#include "kit/layers/Layer.h"

#include <array>

namespace {

// Where things sit, per device (points). The drop-downs take 30 points and four rows from the top
// of their place; the difficulty block follows them.
struct Metrics
{
    double logoTop;
    double logoSize;
    double sideInset;       // of the last screen (the drop-downs take the screen's width)
    double languagesTop;
    double row;             // one row of the drop-downs
    double titleGap;        // from the drop-downs to the difficulty title
    double titleHeight;
    double buttonsHeight;
    double buttonGap;       // between two difficulty buttons
    double startGap;        // from the difficulty buttons to the start button
    double loginHeight;
    double loginBottom;     // from the log-in button to the screen's bottom
    double difficultyFont;
    double buttonFont;
    double loginFont;
    double headerTop;       // the last screen
    double headerHeight;
    double panelTop;
    double panelHeight;
    double panelStep;
    double iconSize;
    double headerFont;
    double textFont;

    // The 3.5-inch phone's values are those of its nib: the load moves the drop-downs and the
    // difficulty block up, the last screen's header and panels down.
    static Metrics forDevice()
    {
        if (IOUtilitiesGlobals::isPad())
            return {40, 120, 84, 180, 60, 20, 44, 150, 20, 30, 56, 40, 30, 22, 26, 200, 80, 320, 100, 120, 88, 40, 28};
        if (IOUtilitiesGlobals::isPhone4())
            return {14, 60, 0, 100, 44, 4, 24, 70, 10, 8, 34, 4, 18, 14, 16, 40, 44, 100, 58, 62, 40, 20, 15};
        return {30, 80, 0, 110, 44, 10, 30, 96, 10, 24, 40, 20, 20, 15, 18, 130, 60, 200, 70, 80, 44, 26, 17};
    }
    double languagesBottom() const { return languagesTop + 30 + 4 * row; }
};

constexpr std::array<const char *, 4> kFeatures = {"brain", "suitcase", "game", "clock"};

} // namespace

void StartChooseLangViewController::loadView()
{
    auto *root = new kit::View(QRectF(QPointF(), kit::Device::screenSize()));
    root->setBackgroundColor(QColor(22, 120, 200));
    root->setClipsToBounds(true);
    setView(root);
    loadLayout();
}

void StartChooseLangViewController::loadLayout()
{
    const Metrics m = Metrics::forDevice();
    const QSizeF screen = view()->bounds().size();

    auto *background = new kit::ImageView(view()->bounds());
    background->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    background->setImage(kit::Image::named(QStringLiteral("lesson_background_1.jpg")));
    view()->addSubview(background);
    imageViewBackground_ = background;

    auto *logo = new kit::ImageView(QRectF((screen.width() - m.logoSize) / 2, m.logoTop, m.logoSize, m.logoSize));
    logo->setContentMode(kit::View::ContentMode::ScaleAspectFit);
    logo->setImage(kit::Image::named(QStringLiteral("splash_logo")));
    view()->addSubview(logo);
    imageLogo_ = logo;

    loadChoicePanel();

    auto *login = IOUtilities::buttonWithFrame(QRectF(20, screen.height() - m.loginBottom - m.loginHeight, screen.width() - 40, m.loginHeight));
    login->setTitleColor(Qt::white);
    login->setTitleColor(QColor(255, 255, 255, 120), kit::Control::Highlighted);
    login->setTitleColor(QColor(255, 255, 255, 80), kit::Control::Disabled);
    login->titleLabel()->setFont(KVXUtilities::regularFontWithSize(m.loginFont));
    login->addTarget(this, [this](kit::Control *) { onLoginButtonTap(); }, kit::Control::TouchUpInside);
    view()->addSubview(login);
    buttonLogin_ = login;
    buttonsFontLight_ << login;

    loadLastScreen();
}

void StartChooseLangViewController::loadChoicePanel()
{
    const Metrics m = Metrics::forDevice();
    const QSizeF screen = view()->bounds().size();
    // As large as the screen, so that its elements' margins are measured from the screen's bottom.
    auto *panel = new kit::View(view()->bounds());
    view()->addSubview(panel);
    viewChooseLanguage_ = panel;

    // The drop-downs' place runs to the bottom: their lists open in it. They lay themselves out
    // over the screen's width, with their own margins, which the difficulty block shares.
    auto *placeholder = new kit::View(QRectF(0, m.languagesTop, screen.width(), screen.height() - m.languagesTop));
    panel->addSubview(placeholder);
    viewLanguageSettings_ = placeholder;

    const double titleTop = m.languagesBottom() + m.titleGap;
    const double margin = IOUtilitiesGlobals::getValueByDeviceForPad(20, 10);
    auto *title = new DefaultLabel(QRectF(margin, titleTop, screen.width() - 2 * margin, m.titleHeight));
    title->setFont(KVXUtilities::lightFontWithSize(m.difficultyFont));
    title->setTextColor(Qt::white);
    panel->addSubview(title);
    defaultLabelDifficultyTitle_ = title;

    loadDifficultyBlock(titleTop + m.titleHeight + 4);

    // The 3.5-inch phone's start button sits where the block above it ends once the load has moved
    // that block up.
    const double startTop = viewDifficultyButtonsWrapper_->frame().bottom() + m.startGap - (IOUtilitiesGlobals::isPhone4() ? 30 : 0);
    const QSizeF size = KVXUtilities::continueButtonFrameInSize(screen).size();
    auto *start = IOUtilities::buttonWithFrame(QRectF((screen.width() - size.width()) / 2, startTop, size.width(), size.height()));
    start->addTarget(this, [this](kit::Control *) { onChangeScreen(); }, kit::Control::TouchUpInside);
    panel->addSubview(start);
    buttonChooseLanguageComplete_ = start;
}

void StartChooseLangViewController::loadDifficultyBlock(double top)
{
    const Metrics m = Metrics::forDevice();
    const double inset = IOUtilitiesGlobals::getValueByDeviceForPad(20, 10);
    const double width = view()->bounds().width() - 2 * inset;
    auto *wrapper = new kit::View(QRectF(inset, top, width, m.buttonsHeight));
    viewChooseLanguage_->addSubview(wrapper);
    viewDifficultyButtonsWrapper_ = wrapper;

    const QList<DifficultyButton *> buttons =
        DifficultyButton::addRow(wrapper, m.buttonsHeight, m.buttonGap, m.buttonFont, [this](DifficultyButton *button) { onDifficultyButtonTouchUp(button); });
    difficultyButtonBeginner_ = buttons.at(0);
    difficultyButtonIntermediate_ = buttons.at(1);
    difficultyButtonAdvanced_ = buttons.at(2);
}

void StartChooseLangViewController::loadLastScreen()
{
    const Metrics m = Metrics::forDevice();
    const QSizeF screen = view()->bounds().size();
    auto *last = new kit::View(view()->bounds());
    last->setHidden(true);
    view()->addSubview(last);
    viewLastScreen_ = last;

    const double width = screen.width() - 2 * m.sideInset - 40;
    auto *header = new DefaultLabel(QRectF(m.sideInset + 20, m.headerTop, width, m.headerHeight));
    header->setFont(KVXUtilities::fontWithStyle(1, m.headerFont));
    header->setTextColor(Qt::white);
    header->setNumberOfLines(2);
    last->addSubview(header);
    labelLastScreenHeaderText_ = header;
    labelsFontBold_ << header;

    for (int index = 0; index < int(kFeatures.size()); ++index) {
        auto *panel = new kit::View(QRectF(m.sideInset + 20, m.panelTop + index * m.panelStep, width, m.panelHeight));
        panel->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.15));
        panel->layer()->setCornerRadius(8);
        last->addSubview(panel);

        auto *icon = new kit::ImageView(QRectF(0, (m.panelHeight - m.iconSize) / 2, m.iconSize, m.iconSize));
        icon->setContentMode(kit::View::ContentMode::ScaleAspectFit);
        icon->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("feature_%1").arg(QLatin1String(kFeatures[std::size_t(index)])))));
        panel->addSubview(icon);

        auto *text = new DefaultLabel(QRectF(0, 4, width - m.iconSize - 30, m.panelHeight - 8));
        text->setFont(KVXUtilities::regularFontWithSize(m.textFont));
        text->setTextColor(Qt::white);
        text->setNumberOfLines(2);
        panel->addSubview(text);

        lastScreenInfoViews_ << panel;
        lastScreenIcons_ << icon;
        lastScreenTextLabels_ << text;
        labelsFontRegular_ << text;
    }
    layoutLastScreenPanels();

    auto *next = IOUtilities::buttonWithFrame(KVXUtilities::continueButtonFrameInSize(screen));
    next->addTarget(this, [this, next](kit::Control *) { onContinueTap(next); }, kit::Control::TouchUpInside);
    last->addSubview(next);
    buttonContinue_ = next;
}

void StartChooseLangViewController::layoutLastScreenPanels()
{
    // Icon first, then the text: a right-to-left interface shows the panel mirrored.
    for (int index = 0; index < lastScreenInfoViews_.size(); ++index) {
        kit::ImageView *icon = lastScreenIcons_[index];
        DefaultLabel *text = lastScreenTextLabels_[index];
        const double iconSide = icon->frame().width();
        icon->setFrame(QRectF(QPointF(10, icon->frame().top()), icon->frame().size()));
        text->setFrame(QRectF(QPointF(iconSide + 20, text->frame().top()), text->frame().size()));
        text->updateRTL();
    }
}

void StartChooseLangViewController::applyFontCollections()
{
    for (kit::Label *label : std::as_const(labelsFontRegular_))
        if (label)
            KVXUtilities::setRegularFont(label);
    for (kit::Label *label : std::as_const(labelsFontBold_))
        if (label)
            KVXUtilities::setFontWithStyle(label, 1);
    for (kit::Button *button : std::as_const(buttonsFontRegular_))
        if (button)
            KVXUtilities::setRegularFont(button);
    for (kit::Button *button : std::as_const(buttonsFontLight_))
        if (button)
            KVXUtilities::setLightFont(button);
    KVXUtilities::setLightFont(defaultLabelDifficultyTitle_);
}
