// The statistics tab's layout, built in code: a fixed header, then the scrolling content with one
// container per section stacked from the top. Phones share one layout (the 3.5-inch phone with
// smaller pictures), the pad has its own, chosen by the layout's name.
#include "progress/views/StatisticsProfileViewController.h"

#include "progress/views/ProgressLabelsView.h"
#include "progress/views/ProgressSlider.h"
#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorKVXUtilities.h"

#include "kit/controls/ActivityIndicatorView.h"
#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/text/Font.h"
#include "kit/text/Label.h"

#include <algorithm>

namespace {

// The measures of one layout variant, in points.
struct Metrics
{
    // Also the side of the square settings button and the title's inset on both sides. The rows in
    // metricsFor fill these fields by position, so a field added or moved here must be added or
    // moved in all three rows.
    double header;
    double side;            // left and right inset of the profile block
    double picture;         // the profile picture's side
    double countersHeight;
    double counterIcon;
    // The wanted height only; brainMapHeight fits it to the screen.
    double brainHost;       // the brain map's host
    // The gaps around the slider are fractions of this height too.
    double sliderHeight;
    double titleHeight;     // a section's title row
    double streakHost;
    double dailyHost;
    double historyHost;
    double nameFont;
    double textFont;
    double numberFont;
    double titleFont;
};

Metrics metricsFor(const QString &layout)
{
    // The layout's name decides for the pad before the phone's size is asked for; a phone that is
    // not the small one gets the last row.
    if (layout.endsWith(QLatin1String("_ipad")))
        return {55, 48, 110, 100, 40, 440, 40, 52, 170, 150, 320, 28, 17, 26, 20};
    if (IOUtilitiesGlobals::isPhone4())
        return {44, 14, 64, 74, 26, 200, 30, 34, 96, 80, 190, 18, 12, 18, 14};
    return {44, 16, 76, 82, 30, 240, 30, 38, 100, 84, 210, 20, 13, 20, 15};
}

const QColor kBackground(24, 44, 66);
const QColor kHeader(16, 32, 50);
const QColor kSeparator(255, 255, 255, 26);

// The font's face comes later (regular or light, as listed); its size is kept on the label.
kit::Label *makeLabel(kit::View *parent, const QRectF &frame, double fontSize, kit::TextAlignment alignment,
                      const QColor &colour = Qt::white)
{
    auto *label = new kit::Label(frame);
    // The size is stored as a property because the system font set next is only a placeholder, and
    // whoever replaces the face needs the size again.
    label->setProperty(StatisticsProfileViewController::kFontSizeProperty, fontSize);
    label->setFont(kit::Font::systemFont(fontSize));
    label->setTextColor(colour);
    label->setTextAlignment(alignment);
    parent->addSubview(label);
    return label;
}

kit::View *makeSeparator(kit::View *parent, double width)
{
    // Lies at the top edge of its parent, one point high, which is why section content below a
    // separator starts at y 1.
    auto *line = new kit::View(QRectF(0, 0, width, 1));
    line->setBackgroundColor(kSeparator);
    parent->addSubview(line);
    return line;
}

// The header's height of a layout.
double headerHeightOf(const QString &layout) { return metricsFor(layout).header; }

} // namespace

QString StatisticsProfileViewController::layoutName()
{
    // The suffix of this name selects the metrics, so every block that calls
    // metricsFor(layoutName()) works from the same row.
    return Util::getNibByDevice(QStringLiteral("StatisticsProfileViewController"));
}

void StatisticsProfileViewController::loadView()
{
    auto *root = new kit::View(QRectF(QPointF(), kit::Device::screenSize()));
    root->setBackgroundColor(kBackground);
    root->setClipsToBounds(true);
    // The root must be set before loadLayout(), which fetches it through view().
    setView(root);
    loadLayout();
}

void StatisticsProfileViewController::loadLayout()
{
    // Meant to run once per view: the section and font lists are appended to and not cleared, so a
    // second run would leave the section indexes pointing at the first set.
    const Metrics m = metricsFor(layoutName());
    const QSizeF screen = kit::Device::screenSize();
    const double width = screen.width();
    kit::View *root = view();

    scrollViewContent_ = new kit::ScrollView(QRectF(0, m.header, width, screen.height() - m.header));
    root->addSubview(scrollViewContent_);
    // Width only; the height stays 0 here because the sections' heights are not known yet.
    viewContent_ = new kit::View(QRectF(0, 0, width, 0));
    scrollViewContent_->addSubview(viewContent_);

    viewHeader_ = new kit::View(QRectF(0, 0, width, m.header));
    viewHeader_->setBackgroundColor(kHeader);
    root->addSubview(viewHeader_);
    // Insetting both sides by the button's width keeps the title centred on the screen and clear
    // of the button: on a width of 320 with a header of 44 it gets 232.
    labelTitle_ = makeLabel(viewHeader_, QRectF(m.header, 0, width - 2 * m.header, m.header), m.titleFont * 1.15, kit::TextAlignment::Center);
    labelsFontRegular_ << labelTitle_;
    buttonSettings_ = new kit::Button(QRectF(width - m.header, 0, m.header, m.header));
    buttonSettings_->setTitle(QStringLiteral("\u2699"));
    buttonSettings_->setTitleColor(Qt::white);
    buttonSettings_->setTitleColor(QColor(255, 255, 255, 120), kit::Control::Highlighted);
    // The button's glyph is taken from a symbol font, so this label stays out of the regular and
    // light font lists. The size is cut to a whole number: 15 * 1.5 = 22.5 gives 22.
    buttonSettings_->titleLabel()->setFont(QFont(QStringLiteral("Noto Sans Symbols 2"), int(m.titleFont * 1.5)));
    viewHeader_->addSubview(buttonSettings_);
    // Moved from the default top edge to the last point inside the header.
    makeSeparator(viewHeader_, width)->setFrame(QRectF(0, m.header - 1, width, 1));

    // Creates the sections in the order of their indexes, so that sectionViews_ can be indexed by
    // the section constants and each tag equals its index. The blocks below then fill them and set
    // their heights, leaving each at y 0.
    for (int index = 0; index < SectionCount; ++index) {
        auto *section = new kit::View(QRectF(0, 0, width, 0));
        section->setTag(index);
        viewContent_->addSubview(section);
        sectionViews_ << section;
    }
    // The profile block must come before the brain map, whose height is worked out from the
    // profile section's finished height.
    loadProfileBlock(sectionViews_[ProfileSection], width);
    loadBrainMapSection(sectionViews_[BrainMapSection], width);

    loadTitledSection(sectionViews_[StreakSection], width, labelLearningStreakBubblesTitle_, viewLearningStreakBubbles_, m.streakHost);
    kit::View *streak = sectionViews_[StreakSection];
    // The record line starts at the section's present bottom, so it has to be placed before the
    // section grows below.
    labelStreakRecord_ = makeLabel(streak, QRectF(0, streak->frame().height(), width, m.titleHeight * 0.75), m.textFont,
                                   kit::TextAlignment::Center, QColor(255, 255, 255, 200));
    labelsFontLight_ << labelStreakRecord_;
    // Grows by a full title height while the label takes three quarters of it; the rest is the
    // margin underneath. With a title height of 38 that is 28.5 for the label and 9.5 below it.
    streak->setFrame(QRectF(0, 0, width, streak->frame().height() + m.titleHeight));
    loadTitledSection(sectionViews_[DailyLessonSection], width, labelDailyLessonProgressTitle_, viewDailyLessonProgressBubbles_,
                      m.dailyHost);
    loadTitledSection(sectionViews_[HistorySection], width, labelLearningHistoryTitle_, viewLearningHistoryChart_, m.historyHost);
    // Half a title height of empty space closes the last section: 1 + 38 + 210 + 19 = 268 on the
    // common phone layout.
    sectionViews_[HistorySection]->setFrame(QRectF(0, 0, width, sectionViews_[HistorySection]->frame().height() + m.titleHeight / 2));

    // Belongs to the root rather than to the scrolling content, so it stays put while the content
    // scrolls, and being added last it lies on top. It sits a third of the way down the area below
    // the header and spins from the start.
    activityIndicatorViewLoading_ = new kit::ActivityIndicatorView(kit::ActivityIndicatorView::Style::WhiteLarge);
    activityIndicatorViewLoading_->setCenter(QPointF(width / 2, m.header + (screen.height() - m.header) / 3));
    root->addSubview(activityIndicatorViewLoading_);
    activityIndicatorViewLoading_->startAnimating();
}

void StatisticsProfileViewController::loadProfileBlock(kit::View *section, double width)
{
    const Metrics m = metricsFor(layoutName());
    viewProfilePictureWrapper_ = new kit::View(QRectF(m.side, m.side, m.picture, m.picture));
    // The wrapper does the rounding and clipping; the picture inside fills the whole square, and
    // what an oblong picture has too much of is cut off.
    viewProfilePictureWrapper_->layer()->setCornerRadius(m.picture / 2);
    viewProfilePictureWrapper_->layer()->setBorderWidth(2);
    viewProfilePictureWrapper_->layer()->setBorderColor(QColor(255, 255, 255, 200));
    viewProfilePictureWrapper_->setClipsToBounds(true);
    section->addSubview(viewProfilePictureWrapper_);
    imageViewProfilePicture_ = new kit::ImageView(QRectF(0, 0, m.picture, m.picture));
    imageViewProfilePicture_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    viewProfilePictureWrapper_->addSubview(imageViewProfilePicture_);

    // Text starts after the picture with one inset on each side of it. On a width of 320 with an
    // inset of 16 and a picture of 76, x is 108 and the text is 196 wide.
    const double x = m.side * 2 + m.picture;
    const double textWidth = width - x - m.side;
    labelUserName_ = makeLabel(section, QRectF(x, m.side + 2, textWidth, m.nameFont * 1.4), m.nameFont, kit::TextAlignment::Left);
    labelDifficultyLevel_ = makeLabel(section, QRectF(x, labelUserName_->frame().bottom(), textWidth, m.textFont * 1.6), m.textFont,
                                      kit::TextAlignment::Left, QColor(255, 255, 255, 170));
    labelsFontRegular_ << labelUserName_;
    labelsFontLight_ << labelDifficultyLevel_;

    const double buttonHeight = m.nameFont * 1.6;
    // Each row is placed from the bottom of the one above, so a larger font pushes the buttons
    // and, through countersY, the counters down.
    const double buttonY = labelDifficultyLevel_->frame().bottom() + m.side / 3;
    buttonConnect_ = new kit::Button(QRectF(x, buttonY, textWidth * 0.62, buttonHeight));
    buttonConnect_->setTitleColor(Qt::white);
    buttonConnect_->setTitleColor(QColor(255, 255, 255, 120), kit::Control::Highlighted);
    section->addSubview(buttonConnect_);
    // The two buttons share the text width 62 to 38, with the gap of 6 taken from the second. For
    // 196 they are 121.52 and 68.48 wide, and the second ends exactly at the right inset.
    logInButton_ = new kit::Button(QRectF(buttonConnect_->frame().right() + 6, buttonY, textWidth * 0.38 - 6, buttonHeight));
    logInButton_->setTitleColor(QColor(255, 255, 255, 220));
    logInButton_->setTitleColor(QColor(255, 255, 255, 120), kit::Control::Highlighted);
    // The narrow button of the small phone shrinks a long title rather than cut it.
    logInButton_->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    logInButton_->titleLabel()->setMinimumScaleFactor(0.6);
    section->addSubview(logInButton_);
    // The connect button already opens the sign-up; the layout keeps this one for screens that
    // want both, hidden here.
    createAccountButton_ = new kit::Button(buttonConnect_->frame());
    createAccountButton_->setHidden(true);
    section->addSubview(createAccountButton_);

    // The counters start below whichever reaches lower, the picture or the buttons. On the common
    // phone layout the picture with its insets ends at 108 and the buttons with theirs at about
    // 120.1, so the buttons decide.
    const double countersY = std::max(m.side * 2 + m.picture, buttonY + buttonHeight + m.side);
    viewUserSectionBottomPart_ = new kit::View(QRectF(0, countersY, width, m.countersHeight));
    section->addSubview(viewUserSectionBottomPart_);
    makeSeparator(viewUserSectionBottomPart_, width);
    // This height is final: the counters added below go into the bottom part and do not change it.
    // brainMapHeight reads it later.
    section->setFrame(QRectF(0, 0, width, viewUserSectionBottomPart_->frame().bottom()));
    const double column = width / 3;
    // Each entry holds the addresses of the members it fills, so one loop can create all three
    // columns; the entries' order is the order on screen.
    const struct
    {
        kit::ImageView **icon;
        kit::Label **number;
        kit::Label **text;
        const char *image;
    } counters[] = {{&imageViewXpIcon_, &labelXpNumber_, &labelXpText_, "small_star_fill_big"},
                    {&imageViewStreakIcon_, &labelStreakNumber_, &labelStreakText_, "daily_check"},
                    {&imageViewLevelIcon_, &labelLevelNumber_, &labelLevelText_, "star_fill"}};
    for (int i = 0; i < 3; ++i) {
        const double left = i * column;
        auto *icon = new kit::ImageView(QRectF(left + (column - m.counterIcon) / 2, 8, m.counterIcon, m.counterIcon));
        icon->setImage(kit::Image::named(QString::fromLatin1(counters[i].image)));
        // Centred without scaling, so the icon's view sets its position and not its drawn size.
        icon->setContentMode(kit::View::ContentMode::Center);
        viewUserSectionBottomPart_->addSubview(icon);
        *counters[i].icon = icon;
        *counters[i].number = makeLabel(viewUserSectionBottomPart_, QRectF(left, icon->frame().bottom() + 2, column, m.numberFont * 1.3),
                                        m.numberFont, kit::TextAlignment::Center);
        *counters[i].text = makeLabel(viewUserSectionBottomPart_,
                                      QRectF(left, (*counters[i].number)->frame().bottom(), column, m.textFont * 1.4),
                                      m.textFont, kit::TextAlignment::Center, QColor(255, 255, 255, 170));
        // Both labels join the font lists, through which they get their faces later.
        labelsFontRegular_ << *counters[i].number;
        labelsFontLight_ << *counters[i].text;
    }
}

// The brain map's height: the tab opens on the profile and the whole brain section (the map, the
// rings, the slider and its percent labels) above the tab bar, the map taking what room is left up
// to the layout's height. Where that leaves too small a map (the 3.5-inch phone), the map fills
// the rest of the first view alone and the rings start at the tab bar: nothing is cut in two.
double StatisticsProfileViewController::brainMapHeight(double layoutHeight, double sliderHeight) const
{
    // What is visible between the header and the tab bar. tabBarHeight_ must hold its value before
    // the view is loaded, since the result is used while the layout is built.
    const double room = kit::Device::screenSize().height() - headerHeightOf(layoutName()) - tabBarHeight_;
    // The extra point is the separator above the map.
    const double above = sectionViews_[ProfileSection]->frame().height() + 1;
    // Repeats the spacing that loadBrainMapSection lays out: rings, a gap of a third of the
    // slider's height, the slider, its percent labels and half a slider's height at the end. A
    // change to either place needs the same change in the other, or the section no longer ends at
    // the tab bar.
    const double below = ProgressLabelsView::getSize() + sliderHeight / 3 + sliderHeight + ProgressSlider::percentLabelHeight() + sliderHeight / 2;
    const double fits = room - above - below;
    // A tall screen does not stretch the map: with a layout height of 240, a fit of 300 still
    // gives 240, and the rest of the room goes to the next section.
    if (fits >= layoutHeight * kLeastBrainMapShare)
        return std::min(fits, layoutHeight);
    // Here the map may pass its layout height by a tenth, 220 for a layout height of 200, to reach
    // the tab bar. std::clamp needs its lower limit not to exceed the upper one, so
    // kLeastBrainMapShare must not go above 1.1.
    return std::clamp(room - above, layoutHeight * kLeastBrainMapShare, layoutHeight * 1.1);
}

void StatisticsProfileViewController::loadBrainMapSection(kit::View *section, double width)
{
    const Metrics m = metricsFor(layoutName());
    makeSeparator(section, width);
    viewWordsBrainMapBackground_ = new kit::View(QRectF(0, 1, width, brainMapHeight(m.brainHost, m.sliderHeight)));
    section->addSubview(viewWordsBrainMapBackground_);

    progressLabelsView_ = ProgressLabelsView::view(width);
    // The row comes with its own size at the origin; only its position changes, to the map's lower
    // edge.
    progressLabelsView_->setFrame(QRectF(QPointF(0, viewWordsBrainMapBackground_->frame().bottom()), progressLabelsView_->frame().size()));
    section->addSubview(progressLabelsView_);

    // A tenth of the width is left free on each side: on 320 the slider starts at 32 and is 256
    // wide.
    const double margin = width * 0.1;
    progressSliderWordsBrainLessons_ =
        new ProgressSlider(QRectF(margin, progressLabelsView_->frame().bottom() + m.sliderHeight / 3, width - 2 * margin, m.sliderHeight));
    section->addSubview(progressSliderWordsBrainLessons_);

    indicatorViewWordsBrainMapComputing_ = new kit::ActivityIndicatorView(kit::ActivityIndicatorView::Style::WhiteLarge);
    // The indicator is a sibling of the map's host, so the host's frame and this centre share the
    // section's coordinates. It is added last to lie above the map, and starts hidden.
    indicatorViewWordsBrainMapComputing_->setCenter(viewWordsBrainMapBackground_->frame().center());
    indicatorViewWordsBrainMapComputing_->setHidden(true);
    section->addSubview(indicatorViewWordsBrainMapComputing_);

    // Groups the map, rings and slider so that they can be handled together; the indicator is left
    // out.
    wordsBrainMapViews_ = {viewWordsBrainMapBackground_, progressLabelsView_, progressSliderWordsBrainLessons_};
    // Room under the slider for its percent labels.
    section->setFrame(QRectF(0, 0, width, progressSliderWordsBrainLessons_->frame().bottom() + ProgressSlider::percentLabelHeight() + m.sliderHeight / 2));
}

void StatisticsProfileViewController::loadTitledSection(kit::View *section, double width, kit::Label *&title, kit::View *&host,
                                                       double hostHeight)
{
    // The title and host are passed as references to the caller's pointers and are set here, so
    // the caller's members are valid only after this call.
    const Metrics m = metricsFor(layoutName());
    makeSeparator(section, width);
    title = makeLabel(section, QRectF(m.side, 1, width - 2 * m.side, m.titleHeight), m.titleFont, kit::TextAlignment::Center);
    labelsFontRegular_ << title;
    host = new kit::View(QRectF(0, title->frame().bottom(), width, hostHeight));
    section->addSubview(host);
    // The section ends at the host's bottom: 1 + 38 + 100 = 139 for the streak on the common phone
    // layout. Callers that add something below the host must enlarge the section themselves.
    section->setFrame(QRectF(0, 0, width, host->frame().bottom()));
}
