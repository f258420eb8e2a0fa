/*
 * Draws the backdrop of the zoomed word cloud: a picture, a header, randomly scattered dots, the
 * language and phonetic toggles and a button that leaves the cloud. The constructor makes the
 * picture and the toggles; buildWithImage adds the rest and can run again, replacing the header
 * and the dots. The brain map has to be set before that call, because it decides the header's
 * form, the title and which exit button appears. Taps flow back to the map, which refreshes its
 * word buttons or zooms the cloud out.
 */
#include "progress/views/WordCloudBackgroundView.h"

#include "progress/BrainMapDotButton.h"
#include "progress/views/BrainMapView.h"
#include "shell/ControllerManager.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/controls/ButtonIOUtilities.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/foundation/NumberIOUtilities.h"
#include "toolkit/labels/LabelIOUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/images/Image.h"
#include "kit/images/ImageView.h"

namespace {

using G = IOUtilitiesGlobals;

double value(double pad, double phone)
{
    return G::getValueByDeviceForPad(pad, phone);
}

// Space above the dots' grid that the header takes.
constexpr double kDotsTopAllowance = 49;

} // namespace

WordCloudBackgroundView::WordCloudBackgroundView(const QRectF &frame)
    : kit::View(frame)
{
    initView();
}

WordCloudBackgroundView *WordCloudBackgroundView::viewWithFrame(const QRectF &frame)
{
    return new WordCloudBackgroundView(frame);
}

BrainMapView *WordCloudBackgroundView::brainMapView() const
{
    return brainMapView_;
}

// Only stores the map; a header or exit button already built does not change until the next
// buildWithImage.
void WordCloudBackgroundView::setBrainMapView(BrainMapView *map)
{
    brainMapView_ = map;
}

// False without a map, so such a build gets the low header with no title.
bool WordCloudBackgroundView::entrance() const
{
    return brainMapView_ && brainMapView_->wordButtonsEntranceAnimationEnabled();
}

void WordCloudBackgroundView::initView()
{
    const double width = bounds().width();
    auto *background = new kit::ImageView(QRectF(QPointF(), frame().size()));
    background->setImage(kit::Image::named(QStringLiteral("brain_zoomed")));
    addSubview(background);

    languageToggleButton_ = LanguageToggleButton::button();
    languageToggleButton_->setDelegate(this);
    QRectF toggle = languageToggleButton_->frame();
    toggle.moveTopLeft(QPointF(width - toggle.width() - 10, 10 - value(5, 3)));
    languageToggleButton_->setFrame(toggle);
    languageToggleButton_->build();
    addSubview(languageToggleButton_);

    // The button exists only if the target language has a phonetic form when this view is created,
    // so other methods must allow for its absence.
    if (ControllerManager::targetHasPhonetic()) {
        buttonPhoneticToggle_ = IOUtilities::buttonWithSize(QSizeF(int(value(100, 60)), int(value(60, 40))));
        const QString tag = MultiLang::getTargetLanguageShortDesc();
        const QString suffix = G::isPad() ? QStringLiteral("_ipad") : QString();
        buttonPhoneticToggle_->setImage(kit::Image::named(QStringLiteral("phonetic_%1_2").arg(tag) + suffix), kit::Control::Normal);
        buttonPhoneticToggle_->setImage(kit::Image::named(QStringLiteral("phonetic_%1_1").arg(tag) + suffix), kit::Control::Selected);
        buttonPhoneticToggle_->addTarget(this, [this](kit::Control *) { onPhoneticToggleTap(); }, kit::Control::TouchUpInside);
        buttonPhoneticToggle_->setSelected(ControllerManager::isPhonetic());
        addSubview(buttonPhoneticToggle_);
    }
}

// The header goes in before the dots, and the phonetic button is placed last, once the map is
// known, because its position depends on the entrance mode.
void WordCloudBackgroundView::buildWithImage(const kit::Image &image)
{
    const bool withEntrance = entrance();
    buildHeader(withEntrance);
    addBackgroundDotsWithImage(image);
    updatePhoneticButtonPosition();
}

void WordCloudBackgroundView::buildHeader(bool withEntrance)
{
    IOUtilities::discard(viewHeader_);
    const double width = bounds().width();
    const double height = withEntrance ? G::getValueByDeviceForPad(170, 140, 120) : value(55, 44);
    auto *header = new kit::View(QRectF(0, 0, width, height));
    // Both labels belonged to the old header, so the pointers are cleared before a header without
    // an entrance can leave them dangling.
    labelTitle_ = nullptr;
    labelTotalWords_ = nullptr;
    if (withEntrance) {
        const bool vocabulary = brainMapView_ && brainMapView_->screenSource() == 5;
        auto *title = IOUtilities::labelWithText(
            MultiLang::localizedStringForKey(vocabulary ? QStringLiteral("VOCABULARY_COMPLETED") : QStringLiteral("LESSON_COMPLETED")),
            QSizeF(value(300, 200), value(60, 30)));
        title->setTextColor(Qt::white);
        title->setTextAlignment(kit::TextAlignment::Center);
        KVXUtilities::setFontWithStyle(title, 0, value(40, 23));
        title->setCenter(QPointF(width / 2, 30));
        header->addSubview(title);
        labelTitle_ = title;

        auto *totals = IOUtilities::labelWithSize(QSizeF(value(200, 140), value(26, 20)));
        totals->setTextColor(Qt::lightGray);
        totals->setTextAlignment(kit::TextAlignment::Center);
        KVXUtilities::setFontWithStyle(totals, 0, value(24, 18));
        // Placed from the title's bottom edge, so the title must be centred first: a title 60 high
        // centred at 30 ends at 60, which puts the totals' centre at 80.
        totals->setCenter(QPointF(width / 2, title->frame().bottom() + 20));
        header->addSubview(totals);
        labelTotalWords_ = totals;
    }
    header->setBackgroundColor(QColor::fromRgbF(1, 1, 1, 0.06));
    auto *line = new kit::ImageView(QRectF(0, height - 1, width, 1));
    line->setImage(kit::Image::named(QStringLiteral("top_line")));
    header->addSubview(line);
    // Starts with zero width, lying on the header's bottom line.
    auto *audio = new AudioProgressView(QRectF(0, height - 1, 0, value(2, 1)));
    header->addSubview(audio);
    viewAudioProgress_ = audio;
    addSubview(header);
    viewHeader_ = header;
}

void WordCloudBackgroundView::addBackgroundDotsWithImage(const kit::Image &image)
{
    IOUtilities::discard(viewDotsWrapper_);
    auto *holder = new kit::View(QRectF(QPointF(), frame().size()));
    // The dots are decoration and must not take touches meant for the views beneath them.
    holder->setUserInteractionEnabled(false);
    const double width = bounds().width();
    const double height = bounds().height();
    // The grid has 3 rows of 4 columns with 3 cells in each, one dot per cell, so the spread looks
    // random without clumping. That makes 36 dots, or 24 when one row is left out. A width of 400
    // gives columns of 100, and the first column's dot centres start at 5 and stay below 95.
    const double rowHeight = (height - kDotsTopAllowance) / 3;
    const double cellHeight = rowHeight / 3;
    const double columnWidth = width / 4;
    const int skipped = emptyDotsRow(entrance());
    for (int row = 0; row < 3; ++row) {
        if (row == skipped)
            continue;
        for (int column = 0; column < 4; ++column)
            for (int cell = 0; cell < 3; ++cell) {
                // A cell too small for the 5-point insets gets no random offset on that axis.
                const double u = Util::getRandomNumberBelow(int(columnWidth - 10));
                const double v = Util::getRandomNumberBelow(int(cellHeight - 10));
                const double x = columnWidth * column + 5 + u;
                const double y = rowHeight * row + cellHeight * cell + 5 + v;
                BrainMapDotButton *dot = BrainMapDotButton::dotWithSize(IOUtilities::getRandomFloatBetween(20, 40));
                dot->setCenter(QPointF(x, y));
                dot->setUserInteractionEnabled(false);
                dot->setImage(image);
                dot->setAlpha(IOUtilities::getRandomFloatBetween(0.1f, 0.6f));
                holder->addSubview(dot);
                dot->load();
            }
    }
    addSubview(holder);
    viewDotsWrapper_ = holder;
    // The holder was just added on top of everything, so the exit button and then the toggles are
    // raised above it again.
    addWayOut();
    if (buttonPhoneticToggle_)
        bringSubviewToFront(buttonPhoneticToggle_);
    bringSubviewToFront(languageToggleButton_);
}

// After a completed lesson the exit is a continue button placed in the map's parent view, made
// afresh on each build; with no parent, none is added. Otherwise it is a close button inside this
// view, made once and merely raised on later builds.
void WordCloudBackgroundView::addWayOut()
{
    if (brainMapView_ && brainMapView_->isInLessonComplete()) {
        kit::View *parent = brainMapView_->parentView();
        if (!parent)
            return;
        IOUtilities::discard(buttonContinue_);
        kit::Button *button = KVXUtilities::continueButtonInSize(parent->bounds().size());
        button->addTarget(this, [this](kit::Control *) { dismissWordCloud(); }, kit::Control::TouchUpInside);
        parent->addSubview(button);
        buttonContinue_ = button;
        return;
    }
    if (!buttonClose_) {
        kit::Button *button = IOUtilities::buttonWithSize(QSizeF(value(63, 50), value(55, 44)));
        button->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("quit_btn"))));
        button->addTarget(this, [this](kit::Control *) { dismissWordCloud(); }, kit::Control::TouchUpInside);
        addSubview(button);
        buttonClose_ = button;
    }
    bringSubviewToFront(buttonClose_);
}

// With an entrance the button sits below the language toggle, 12 points further down than the
// toggle's height. Otherwise it stands beside it: in a width of 400 with both buttons 60 wide, its
// left edge is 270 and its right edge 330, exactly where initView put the toggle's left edge.
void WordCloudBackgroundView::updatePhoneticButtonPosition()
{
    if (!buttonPhoneticToggle_)
        return;
    QRectF frame = buttonPhoneticToggle_->frame();
    const double a = frame.width();
    if (entrance())
        frame.moveTopLeft(QPointF(bounds().width() - a + value(8, 0), languageToggleButton_->frame().height() + 12));
    else
        frame.moveTopLeft(QPointF(bounds().width() - a - languageToggleButton_->frame().width() - 10, value(-3, 2)));
    buttonPhoneticToggle_->setFrame(frame);
}

// Each arg call fills the lowest marker left, so the order of the calls sets the order of the
// text; a count of 12 and a maximum of 40 read 12/40 between the two localized words.
QString WordCloudBackgroundView::totalWordsText(int count, int maximum)
{
    return QStringLiteral("%1 %2/%3 %4")
        .arg(MultiLang::localizedStringForKey(QStringLiteral("STATISTICS_TOTAL")))
        .arg(count)
        .arg(maximum)
        .arg(MultiLang::localizedStringForKey(QStringLiteral("STATISTICS_PHRASES")));
}

// Does nothing when the header was built without an entrance, as it then has no totals label.
void WordCloudBackgroundView::updateTotalWordsWithCount(int count, int maximum)
{
    if (labelTotalWords_)
        IOUtilities::transitionWithText(labelTotalWords_, totalWordsText(count, maximum));
}

// The continue button is a sibling of other views in the map's parent, so views added there later
// can cover it until this is called.
void WordCloudBackgroundView::bringContinueButtonToFront()
{
    if (buttonContinue_ && brainMapView_ && brainMapView_->parentView())
        brainMapView_->parentView()->bringSubviewToFront(buttonContinue_);
}

// Both exit buttons end here. The continue button lives outside this view, so it has to be removed
// explicitly and would otherwise stay in the parent after the cloud has gone.
void WordCloudBackgroundView::dismissWordCloud()
{
    // The button may be the sender: it goes once the event is over.
    IOUtilities::discard(buttonContinue_);
    IOUtilities::discard(viewHeader_);
    if (brainMapView_)
        brainMapView_->zoomWordCloudOut();
}

void WordCloudBackgroundView::onPhoneticToggleTap()
{
    buttonPhoneticToggle_->setSelected(!buttonPhoneticToggle_->isSelected());
    // The setting is stored before the map refreshes, so the word buttons are updated with the new
    // choice already in place.
    ControllerManager::setPhonetic(buttonPhoneticToggle_->isSelected());
    if (brainMapView_)
        brainMapView_->updateWordButtons();
}

// The new state passed in is not used; the map is simply told to refresh its word buttons.
void WordCloudBackgroundView::didToggledToMotherLanguage(bool)
{
    if (brainMapView_)
        brainMapView_->updateWordButtons();
}
