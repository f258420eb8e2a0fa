// The language screen's views, built in code per device: the header (close, title, settings), the
// language drop-downs' container from under the header to the bottom (their lists open over the
// whole of it), then the difficulty title and the difficulty buttons with the profile box under
// them, which move out of sight together while a list is open.

#include "settings/ChooseLangViewController.h"
#include "settings/SettingsTitleBar.h"

#include "store/Util.h"
#include "toolkit/controls/ButtonIOUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"

#include "kit/foundation/Device.h"
#include "kit/images/Image.h"
#include "kit/layers/Layer.h"

#include <algorithm>

namespace {

const QColor kShade = QColor::fromRgbF(0, 0, 0, 0.1);

// Where things sit, per device. The drop-downs take 30 points and four rows from the header down.
struct ChooseMetrics
{
    double header;
    double margin;       // left and right, as the drop-downs have it
    double row;          // one row of the drop-downs
    double titleGap;     // from the drop-downs to the difficulty title
    double titleHeight;
    double buttonsHeight;
    double buttonGap;    // between two difficulty buttons
    double boxGap;       // from the buttons to the profile box
    double picture;
    double boxButtonHeight;
    double titleFont;
    double difficultyFont;
    double buttonFont;
    double nameFont;

    // The space left under the profile box is shared out: a third above the difficulty title, a
    // third above the profile box, a third (and two margins) below it.
    static ChooseMetrics forScreen(const QSizeF &screen)
    {
        ChooseMetrics m = IOUtilitiesGlobals::isPad()      ? ChooseMetrics{60, 20, 60, 20, 50, 150, 20, 40, 120, 56, 28, 30, 22, 26}
                    : IOUtilitiesGlobals::isPhone4() ? ChooseMetrics{44, 10, 44, 2, 28, 74, 10, 10, 56, 32, 19, 18, 14, 16}
                                                     : ChooseMetrics{44, 10, 44, 16, 32, 96, 10, 24, 80, 40, 20, 20, 15, 18};
        const double used = m.languagesBottom() + m.titleGap + m.titleHeight + m.buttonsHeight + m.boxGap + m.picture;
        const double extra = std::max(0.0, screen.height() - used - 2 * m.margin);
        m.titleGap += extra / 3;
        m.boxGap += extra / 3;
        return m;
    }
    double languagesBottom() const { return header + 30 + 4 * row; }
};

kit::Button *makeBoxButton(kit::View *parent, const QRectF &frame, double fontSize)
{
    auto *button = IOUtilities::buttonWithFrame(frame);
    button->setTitleColor(Qt::white);
    button->setTitleColor(QColor(255, 255, 255, 120), kit::Control::Highlighted);
    button->setBackgroundColor(kShade);
    button->layer()->setCornerRadius(4);
    button->titleLabel()->setFont(KVXUtilities::regularFontWithSize(fontSize));
    parent->addSubview(button);
    return button;
}

} // namespace

void ChooseLangViewController::loadView()
{
    auto *root = new kit::View(QRectF(QPointF(), kit::Device::screenSize()));
    root->setBackgroundColor(SettingsTitleBar::screenColor());
    root->setClipsToBounds(true);
    setView(root);
    loadLayout();
}

void ChooseLangViewController::loadLayout()
{
    const ChooseMetrics m = ChooseMetrics::forScreen(view()->bounds().size());
    const QSizeF screen = view()->bounds().size();
    auto *background = new kit::View(view()->bounds());
    background->setBackgroundColor(SettingsTitleBar::screenColor());
    view()->addSubview(background);
    imageViewBackground_ = background;

    auto *wrapper = new kit::View(QRectF(0, m.header, screen.width(), screen.height() - m.header));
    view()->addSubview(wrapper);
    viewLanguageSettingsWrapper_ = wrapper;

    loadDifficultyBlock();
    loadProfileBox();
    loadHeader();
}

void ChooseLangViewController::loadHeader()
{
    const ChooseMetrics m = ChooseMetrics::forScreen(view()->bounds().size());
    const double width = view()->bounds().width();
    const SettingsTitleBar bar = SettingsTitleBar::make(view(), m.header, QStringLiteral("quit_btn"), KVXUtilities::regularFontWithSize(m.titleFont),
                                                        this, [this] { onCloseTouchUp(); });
    kit::View *header = bar.bar;
    viewHeader_ = header;
    buttonClose_ = bar.button;
    labelTitle_ = bar.title;

    auto *settings = new kit::Button(QRectF(width - m.header, 0, m.header, m.header));
    settings->setTitle(QStringLiteral("\u2699"));
    settings->setTitleColor(Qt::white);
    settings->setTitleColor(QColor(255, 255, 255, 120), kit::Control::Highlighted);
    settings->titleLabel()->setFont(QFont(QStringLiteral("Noto Sans Symbols 2"), int(m.titleFont * 1.3)));
    settings->addTarget(this, [this](kit::Control *) { onSettingsTap(); }, kit::Control::TouchUpInside);
    header->addSubview(settings);
    buttonSettings_ = settings;
    imageViewSeparator_ = bar.separator;
}

void ChooseLangViewController::loadDifficultyBlock()
{
    const ChooseMetrics m = ChooseMetrics::forScreen(view()->bounds().size());
    const double width = view()->bounds().width() - 2 * m.margin;
    const double titleTop = m.languagesBottom() + m.titleGap;

    auto *title = new DefaultLabel(QRectF(m.margin, titleTop, width, m.titleHeight));
    title->setFont(KVXUtilities::lightFontWithSize(m.difficultyFont));
    title->setTextColor(Qt::white);
    view()->addSubview(title);
    defaultLabelDifficultyTitle_ = title;

    // The container runs to the bottom: the profile box lies in it and leaves with the buttons.
    const double top = titleTop + m.titleHeight;
    auto *buttons = new kit::View(QRectF(m.margin, top, width, view()->bounds().height() - top));
    view()->addSubview(buttons);
    viewDifficultyButtonsWrapper_ = buttons;

    const QList<DifficultyButton *> levels =
        DifficultyButton::addRow(buttons, m.buttonsHeight, m.buttonGap, m.buttonFont, [this](DifficultyButton *button) { onDifficultyButtonTouchUp(button); });
    difficultyButtonBeginner_ = levels.at(0);
    difficultyButtonIntermediate_ = levels.at(1);
    difficultyButtonAdvanced_ = levels.at(2);
}

void ChooseLangViewController::loadProfileBox()
{
    const ChooseMetrics m = ChooseMetrics::forScreen(view()->bounds().size());
    kit::View *container = viewDifficultyButtonsWrapper_;
    const double width = container->bounds().width();
    auto *box = new kit::View(QRectF(0, m.buttonsHeight + m.boxGap, width, m.picture));
    container->addSubview(box);
    viewProfileBox_ = box;

    auto *picture = new kit::ImageView(QRectF(0, 0, m.picture, m.picture));
    picture->setContentMode(kit::View::ContentMode::ScaleAspectFit);
    box->addSubview(picture);
    profilePictureImageView_ = picture;

    const double left = m.picture + m.margin;
    const double rest = width - left;
    auto *name = new kit::Label(QRectF(left, 0, rest, m.picture - m.boxButtonHeight - 4));
    name->setFont(KVXUtilities::regularFontWithSize(m.nameFont));
    name->setTextColor(Qt::white);
    name->setAdjustsFontSizeToFitWidth(true);
    box->addSubview(name);
    profileNameLabel_ = name;

    const double buttonWidth = (rest - m.buttonGap) / 2;
    const double buttonTop = m.picture - m.boxButtonHeight;
    createAccountLogOutButton_ = makeBoxButton(box, QRectF(left, buttonTop, buttonWidth, m.boxButtonHeight), m.buttonFont);
    createAccountLogOutButton_->addTarget(this, [this](kit::Control *) { onCreateAccountLogOutTap(); }, kit::Control::TouchUpInside);
    logInProfileButton_ = makeBoxButton(box, QRectF(left + buttonWidth + m.buttonGap, buttonTop, buttonWidth, m.boxButtonHeight), m.buttonFont);
    logInProfileButton_->addTarget(this, [this](kit::Control *) { onLogInProfileTap(); }, kit::Control::TouchUpInside);
}
