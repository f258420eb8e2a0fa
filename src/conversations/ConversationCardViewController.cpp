/*
 * Builds and drives one speaker's card in a conversation: a face, a second icon for the learner's
 * recording and a text bubble, all cut out of one coloured container by a mask. Cards take their
 * heights from shared values, so computeLayoutValues has to run before they are built. loadCard
 * derives a collapsed and an expanded set of frames, which the mask, the tap test and the resize
 * then use. Selecting a card repaints it through updateCard, which may expand it, and the end of
 * the expansion asks the delegate for the sound.
 */
#include "conversations/ConversationCardViewController.h"

#include "conversations/ConversationCardViewControllerDelegate.h"
#include "conversations/ConversationControlsViewController.h"
#include "home/records/LearningUnit.h"
#include "progress/LearningUnitLog.h"
#include "server/UserManager.h"
#include "shell/ControllerManager.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/controls/ImageViewIOUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/graphics/ImageKVXUtilities.h"
#include "toolkit/labels/DefaultLabel.h"
#include "toolkit/labels/StringsizeWithFont.h"
#include "toolkit/text/StringIOUtilities.h"
#include "toolkit/views/ViewKVXUtilities.h"

#include "kit/animation/BasicAnimation.h"
#include "kit/animation/TimingFunction.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/gestures/TapGestureRecognizer.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/layers/PulsingHaloLayer.h"
#include "kit/layers/ShapeLayer.h"
#include "kit/services/CrashReporter.h"
#include "kit/text/Label.h"

#include <QFile>
#include <algorithm>
#include <cmath>

namespace {

// Used both for the bubble's border and for its outline in the mask; with two different values the
// orange border would be cut at the corners.
constexpr double kBubbleCornerRadius = 10;
constexpr double kZoomScale = 1.15;
constexpr double kZoomStep = 0.3;
// The tutorial's selected face slides in from this far (points, every device).
constexpr double kTutorialSlide = 40;
const QColor kSelectedGrey = QColor::fromRgbF(0.9527f, 0.9527f, 0.9527f, 1.0f);
const QString kPathKey = QStringLiteral("path");

struct LayoutValues
{
    // These defaults equal the phone values outside the tutorial for a language without a phonetic
    // line, and hold until computeLayoutValues runs.
    double collapsed = 63;
    double expanded = 140;
    double spacing = 20;
};

// One instance serves all cards. Cards copy the heights into their own frames while loading, so a
// later change does not move a card that is already built.
LayoutValues &layoutValues()
{
    static LayoutValues values;
    return values;
}

// The frames the card is built from, in the card view (container) and container (icons, bubble)
// coordinates, for the device; style 1 mirrors them.
struct Geometry
{
    QRectF container;
    QRectF computerIcon;
    QRectF humanIcon;
    QRectF bubble;
    double dot;
    double labelInset;
    double topFont;
    double phoneticFont;
    double motherFont;
    double phoneticHeight;
};

// Worked example for a phone 375 wide, if the scaled gap is 4: the container starts at 10 and is
// 355 wide, the icons are 44 and start at y (63 - 44) / 2 = 9.5. The computer icon covers x 0 to
// 44 and the human icon 48 to 92. The bubble starts at 92 + 2 * 4 + 8 = 108, which leaves it 247
// wide.
Geometry geometryFor(double width)
{
    const bool pad = IOUtilitiesGlobals::isPad();
    const double margin = pad ? 20 : 10;
    const double icon = pad ? 88 : 44;
    const double iconGap = pad ? 8 : 4;
    const double dot = pad ? 16 : 8;
    const double dotGap = IOUtilitiesGlobals::getValueByDeviceForPhone(4);
    const double collapsed = ConversationCardViewController::conversationCardCollapsedHeight();
    const QRectF container(margin, 0, width - 2 * margin, ConversationCardViewController::conversationCardExpandedHeight());
    const double iconY = (collapsed - icon) / 2;
    const QRectF computer(0, iconY, icon, icon);
    const QRectF human(icon + iconGap, iconY, icon, icon);
    // Room for the recording dot between the icons and the bubble.
    const double bubbleX = human.right() + 2 * dotGap + dot;
    const QRectF bubble(bubbleX, 0, container.width() - bubbleX, collapsed);
    return {container, computer, human, bubble, dot, pad ? 20.0 : 10.0, pad ? 30.0 : 16.0, pad ? 24.0 : 12.0, pad ? 26.0 : 13.0,
            pad ? 50.0 : 25.0};
}

// Reflects a frame inside a parent of the given width, so `width` has to be that of the frame's
// own parent. An icon at x 48, 44 wide, in a parent of 355 lands at 355 - 44 - 48 = 263; a second
// call brings it back to 48.
QRectF mirrored(const QRectF &frame, double width) { return QRectF(width - frame.width() - frame.x(), frame.y(), frame.width(), frame.height()); }

// A missing row gives a null string, so a word without a translation shows as an empty label.
QString rowText(const std::optional<SQLRow> &row, const QString &key) { return row ? row->value(key) : QString(); }

} // namespace

// ---- Shared layout values ----

void ConversationCardViewController::computeLayoutValues()
{
    const bool pad = IOUtilitiesGlobals::isPad();
    const bool phonetic = ControllerManager::targetHasPhonetic();
    LayoutValues &values = layoutValues();
    // The expanded height depends on the target language: a phonetic line needs room for three
    // phrases instead of two, 190 against 140 on a phone.
    values.collapsed = pad ? 126 : 63;
    values.expanded = phonetic ? (pad ? 380 : 190) : (pad ? 280 : 140);
    // Starts from the normal height: on a phone 190 becomes 163 with a phonetic line and 140
    // becomes 150 without one, and then both lose the scaled 60. With a spacing of 0 the bubble
    // fills the whole card, because its expanded height is the card's less a third of the spacing.
    if (ControllerManager::sharedManager().isTutorialIntro()) {
        values.expanded += phonetic ? -(pad ? 70 : 27) : 10;
        values.expanded -= IOUtilitiesGlobals::getValueByDeviceForPhone(60);
        values.spacing = 0;
    } else {
        values.spacing = pad ? 25 : 20;
    }
}

double ConversationCardViewController::conversationCardCollapsedHeight() { return layoutValues().collapsed; }

double ConversationCardViewController::conversationCardExpandedHeight() { return layoutValues().expanded; }

double ConversationCardViewController::conversationCardHeightDelta() { return layoutValues().expanded - layoutValues().collapsed; }

double ConversationCardViewController::conversationCardSpacing() { return layoutValues().spacing; }

// ---- Life ----

ConversationCardViewController::ConversationCardViewController()
    : controllerManager_(&ControllerManager::sharedManager())
    , userManager_(&UserManager::sharedManager())
{
    dotGap_ = IOUtilitiesGlobals::getValueByDeviceForPhone(4);
    iconBorderWidth_ = IOUtilitiesGlobals::getValueByDeviceForPhone(1);
    bubbleBorderWidth_ = IOUtilitiesGlobals::getValueByDeviceForPhone(2);
    blurRadius_ = IOUtilitiesGlobals::getValueByDeviceForPhone(6);
    emojiGap_ = IOUtilitiesGlobals::getValueByDeviceForPhone(5);
}

ConversationCardViewController::~ConversationCardViewController() = default;

bool ConversationCardViewController::isTutorial() const { return controllerManager_->isTutorialIntro(); }

void ConversationCardViewController::setConversationItemRecorded(const ConversationItemRecorded &record)
{
    // Only the record and the enabled flag change here. The phrases are read in loadCard, so the
    // record has to be set before the view loads for its texts to appear. Tutorial cards count as
    // enabled whether or not a stored record exists.
    conversationItemRecorded_ = record;
    enabled_ = isTutorial() || conversationItemRecorded_.exists();
}

void ConversationCardViewController::loadView()
{
    // Frames are laid out here for the left speaker and for the widest bubble, with all labels at
    // y 0. loadCard moves the labels to their lines and mirrors the card for the right speaker.
    const double width = kit::Device::screenSize().width();
    const Geometry geometry = geometryFor(width);
    auto *root = new kit::View(QRectF(0, 0, width, conversationCardExpandedHeight()));
    setView(root);

    viewContainer_ = new kit::View(geometry.container);
    root->addSubview(viewContainer_);
    imageViewComputerIcon_ = new kit::ImageView(geometry.computerIcon);
    imageViewHumanIcon_ = new kit::ImageView(geometry.humanIcon);
    viewContent_ = new kit::View(geometry.bubble);
    viewContainer_->addSubview(viewContent_);
    viewContainer_->addSubview(imageViewComputerIcon_);
    viewContainer_->addSubview(imageViewHumanIcon_);

    const double inset = geometry.labelInset;
    const double labelWidth = geometry.bubble.width() - 2 * inset;
    imageViewBlurredTopTextPhrase_ = new kit::ImageView(QRectF(inset, 0, labelWidth, geometry.bubble.height()));
    // Alpha 0 doubles as the sign that the blurred picture is not showing; updateCard tests it to
    // decide whether to render and fade in the picture.
    imageViewBlurredTopTextPhrase_->setAlpha(0);
    viewContent_->addSubview(imageViewBlurredTopTextPhrase_);
    defaultLabelTopTextPhrase_ = new DefaultLabel(QRectF(inset, 0, labelWidth, geometry.bubble.height()));
    defaultLabelTopTextPhrase_->setNumberOfLines(2);
    defaultLabelTopTextPhrase_->setFont(KVXUtilities::regularFontWithSize(geometry.topFont));
    viewContent_->addSubview(defaultLabelTopTextPhrase_);
    labelTargetLanguagePhoneticPhrase_ = new kit::Label(QRectF(inset, 0, labelWidth, geometry.phoneticHeight));
    labelTargetLanguagePhoneticPhrase_->setFont(KVXUtilities::lightFontWithSize(geometry.phoneticFont));
    labelTargetLanguagePhoneticPhrase_->setNumberOfLines(2);
    viewContent_->addSubview(labelTargetLanguagePhoneticPhrase_);
    defaultLabelMotherLanguagePhrase_ = new DefaultLabel(QRectF(inset, 0, labelWidth, geometry.phoneticHeight));
    defaultLabelMotherLanguagePhrase_->setNumberOfLines(2);
    defaultLabelMotherLanguagePhrase_->setFont(KVXUtilities::lightFontWithSize(geometry.motherFont));
    viewContent_->addSubview(defaultLabelMotherLanguagePhrase_);
    // The three labels are listed together so that loadCard can give them one alignment and one
    // colour.
    labels_ = {defaultLabelTopTextPhrase_.data(), labelTargetLanguagePhoneticPhrase_.data(), defaultLabelMotherLanguagePhrase_.data()};
    labelsFontRegular_ = {defaultLabelTopTextPhrase_.data()};

    // Beside the icons, outside the clipped shape.
    viewRecordingDot_ = new kit::View(QRectF(0, geometry.computerIcon.center().y() - geometry.dot / 2, geometry.dot, geometry.dot));
    viewRecordingDot_->setBackgroundColor(QColor(245, 76, 64));
    root->addSubview(viewRecordingDot_);
}

void ConversationCardViewController::viewDidLoad()
{
    setLoadViewsOnLoad(true);
    setUpdateViewsOnAppear(false);
    BaseViewController::viewDidLoad();
}

void ConversationCardViewController::loadViews()
{
    // The order of the steps below matters. The style decides whether loadCard mirrors the frames,
    // loadMask needs the frames that loadCard stores, loadStyleIcons places shadows and halos at
    // the mirrored icons, and updateCard paints and may resize, for which the mask must exist.
    BaseViewController::loadViews();
    // The callback outlives nothing by itself: it checks this guarded pointer, which turns null
    // with the controller, before it touches any member.
    QPointer<ConversationCardViewController> self(this);
    auto *tap = new kit::TapGestureRecognizer([self](kit::GestureRecognizer &recognizer) {
        if (self)
            self->onCardTap(recognizer.locationInView(self->viewContainer_));
    });
    viewContainer_->addGestureRecognizer(tap);
    // Even cards stand left (0) and odd ones right (1). The tutorial swaps cards 4 and 5, so its
    // cards from index 0 to 6 run 0, 1, 0, 1, 1, 0, 0.
    if (isTutorial())
        cardStyle_ = cardIndex_ == 4 ? 1 : cardIndex_ == 5 ? 0 : cardIndex_ % 2;
    else
        cardStyle_ = cardIndex_ % 2;
    viewContent_->layer()->setCornerRadius(kBubbleCornerRadius);
    loadCard();
    loadMask();
    loadStyleIcons();
    // The fonts (light, the top phrase regular) were given with the labels' sizes in loadView.
    updateCard();
}

void ConversationCardViewController::loadCard()
{
    viewContainer_->setBackgroundColor(Qt::transparent);
    const int wordId = conversationItemRecorded_.wordId();
    const std::optional<SQLRow> target = MultiLang::localizedTargetWSItem(wordId);
    targetLanguageText_ = rowText(target, QStringLiteral("text"));
    if (ControllerManager::targetHasPhonetic()) {
        labelTargetLanguagePhoneticPhrase_->setText(rowText(target, QStringLiteral("phonetic")));
    } else {
        labelTargetLanguagePhoneticPhrase_->setText(QString());
        labelTargetLanguagePhoneticPhrase_->setHidden(true);
    }
    motherLanguageText_ = rowText(MultiLang::localizedMotherWSItem(wordId), QStringLiteral("text"));
    // Both labels begin with the mother phrase. The top one stands for the collapsed card, and
    // updateCardSizeAnimated puts the target phrase into it when the card expands.
    defaultLabelTopTextPhrase_->setText(motherLanguageText_);
    defaultLabelMotherLanguagePhrase_->setText(motherLanguageText_);
    // Has to come before the mirroring and the stored frames below: it narrows the bubble, and
    // only the narrowed bubble, once mirrored, ends up next to the right speaker's icons.
    if (isTutorial())
        layOutTutorialCard();

    const QColor cardColour = cardStyle_ == 0 ? Qt::black : Qt::white;
    const QColor textColour = cardStyle_ == 0 ? Qt::white : Qt::black;
    if (cardStyle_ == 1) {
        // The right speaker: the whole card mirrored to the right edge.
        const double width = view()->bounds().width();
        // Each frame is reflected in its own parent: the container in the card view, the icons and
        // the bubble in the container. The labels are not reflected, since their inset is the same
        // on both sides of the bubble.
        viewContainer_->setFrame(mirrored(viewContainer_->frame(), width));
        const double inner = viewContainer_->bounds().width();
        imageViewComputerIcon_->setFrame(mirrored(imageViewComputerIcon_->frame(), inner));
        imageViewHumanIcon_->setFrame(mirrored(imageViewHumanIcon_->frame(), inner));
        viewContent_->setFrame(mirrored(viewContent_->frame(), inner));
    }
    for (kit::Label *label : std::as_const(labels_))
        label->setTextAlignment(cardStyle_ == 0 ? kit::TextAlignment::Left : kit::TextAlignment::Right);
    // Overrides the side alignment just set for the top label, because a mother phrase written
    // from right to left is aligned right on the left speaker's card too.
    alignTopLabel(false);

    // The bubble's and the top phrase's two frames.
    const double collapsed = conversationCardCollapsedHeight();
    const double iconWidth = imageViewComputerIcon_->bounds().width();
    const QRectF bubble = viewContent_->frame();
    collapsedContentFrame_ = QRectF(bubble.x(), bubble.y(), bubble.width(), collapsed);
    // A third of the spacing stays free under the bubble. On a phone without a phonetic line that
    // is 140 - 20 / 3, so about 133 high.
    expandedContentFrame_ = QRectF(bubble.x(), bubble.y(), bubble.width(),
                                   conversationCardExpandedHeight() - conversationCardSpacing() / 3 - bubble.y());
    const QRectF top = defaultLabelTopTextPhrase_->frame();
    const double textWidth = StringsizeWithFont::sizeWithMyFont(motherLanguageText_, defaultLabelTopTextPhrase_->font()).width();
    // A phrase too wide for one line is moved down by a sixth of the icon, and its frame shrinks
    // by as much so that the bottom edge stays put. With a 44 point icon that is about 7.3 down
    // and 55.7 high in a bubble of 63.
    const double offset = textWidth > top.width() && !isTutorial() ? iconWidth / 6 : 0;
    collapsedTopLabelFrame_ = QRectF(top.x(), top.y() + offset, top.width(), isTutorial() ? top.height() : collapsed - offset);
    const double halfIcon = iconWidth / 2;
    const double expandedBubble = expandedContentFrame_.height();
    const double share = ControllerManager::targetHasPhonetic() ? 3.0 : 2.0;
    // The area below half an icon is split among the phrases. On a phone without a phonetic line,
    // half an icon is 22 and the top phrase gets (133.3 - 22) / 2, about 55.7; with one it gets
    // (183.3 - 22) / 3, about 53.8. The tutorial keeps the frame it has already computed.
    expandedTopLabelFrame_ = isTutorial() ? top : QRectF(top.x(), halfIcon, top.width(), (expandedBubble - halfIcon) / share);
    defaultLabelTopTextPhrase_->setFrame(collapsedTopLabelFrame_);
    imageViewBlurredTopTextPhrase_->setFrame(collapsedTopLabelFrame_);
    // The lower two phrases are placed below the collapsed bubble's edge, so the collapsed mask
    // hides them without any change of alpha. The phonetic line starts exactly at that edge. The
    // mother phrase starts in the middle of the area under half an icon, at about 102.7 on a phone
    // with a phonetic line, and runs to a quarter icon above the bottom.
    if (!isTutorial()) {
        QRectF phonetic = labelTargetLanguagePhoneticPhrase_->frame();
        phonetic.moveTop(collapsed);
        labelTargetLanguagePhoneticPhrase_->setFrame(phonetic);
        QRectF mother = defaultLabelMotherLanguagePhrase_->frame();
        mother.moveTop(halfIcon + (expandedBubble - halfIcon) / 2);
        mother.setHeight(std::max(mother.height(), (expandedBubble - halfIcon) / 2 - halfIcon / 2));
        defaultLabelMotherLanguagePhrase_->setFrame(mother);
    }
    // Kept as the resting frame, to which the zoom animation returns the label.
    phoneticLabelFrame_ = labelTargetLanguagePhoneticPhrase_->frame();

    // The bubble is tinted by the container's colour through its shape (see-through in the tutorial).
    viewContainer_->setBackgroundColor(cardColour);
    viewContent_->setBackgroundColor(Qt::transparent);
    for (kit::Label *label : std::as_const(labels_))
        label->setTextColor(textColour);
    // A tutorial card starts invisible and fades in when updateCard first finds it selected.
    if (isTutorial())
        viewContainer_->setAlpha(0);
}

// The tutorial's card is sized to its lines: the target phrase with its emoji after it, the
// romanised phrase and the mother phrase stacked in the middle of the bubble, which is no wider than
// the longest of them. The card is expanded at once and stays so: the top phrase shows the target.
void ConversationCardViewController::layOutTutorialCard()
{
    const bool phonetic = ControllerManager::targetHasPhonetic();
    kit::Label *top = defaultLabelTopTextPhrase_;
    kit::Label *romanised = labelTargetLanguagePhoneticPhrase_;
    kit::Label *mother = defaultLabelMotherLanguagePhrase_;
    // The inset is read from the label as loadView placed it, so this has to run before the top
    // label's frame is changed.
    const double inset = top->frame().x();
    const double lineGap = IOUtilitiesGlobals::getValueByDeviceForPhone(2);
    // The emoji is as tall as a line of the phrase.
    const double emoji = std::ceil(StringsizeWithFont::sizeWithMyFont(QStringLiteral("Ag"), top->font()).height());
    const auto widthOf = [](const QString &text, const kit::Label *label) {
        return StringsizeWithFont::sizeWithMyFont(text, label->font()).width();
    };
    const double targetWidth = widthOf(targetLanguageText_, top);
    // The emoji's place is counted even when there is no emoji. For example, with a target phrase
    // of 120, a gap of 5 and an emoji of 20, the first line needs 145; a mother phrase of 160 is
    // longer and sets the width.
    const double textWidth = std::max({targetWidth + emojiGap_ + emoji, phonetic ? widthOf(romanised->text(), romanised) : 0.0,
                                      widthOf(motherLanguageText_, mother)});
    QRectF bubble = viewContent_->frame();
    // The bubble may shrink but not grow beyond its normal width; phrases that do not fit then
    // wrap. With an inset of 10 the example of 160 gives a bubble of 180.
    bubble.setWidth(std::min(bubble.width(), std::ceil(textWidth) + 2 * inset));
    viewContent_->setFrame(bubble);

    // Each phrase as tall as the label needs for it at the width it has (two lines at most).
    const double width = bubble.width() - 2 * inset;
    const double topWidth = std::max(0.0, width - emoji - emojiGap_);
    // The label measures the text it holds, and the top label still holds the mother phrase here
    // although it will show the target. The text is therefore swapped in for the measurement and
    // put back afterwards.
    const auto heightOf = [](kit::Label *label, const QString &text, double lineWidth) {
        const QString shown = label->text();
        label->setText(text);
        const double height = std::ceil(label->sizeThatFits(QSizeF(lineWidth, 0)).height());
        label->setText(shown);
        return height;
    };
    const double topHeight = heightOf(top, targetLanguageText_, topWidth);
    const double romanisedHeight = phonetic ? heightOf(romanised, romanised->text(), width) : 0;
    const double motherHeight = heightOf(mother, motherLanguageText_, width);
    const double stack = topHeight + (phonetic ? lineGap + romanisedHeight : 0) + lineGap + motherHeight;
    // Same formula as the expanded bubble frame in loadCard; if the two differed, the lines would
    // no longer stand in the middle.
    const double bubbleHeight = conversationCardExpandedHeight() - conversationCardSpacing() / 3 - bubble.y();
    // Lines of 20, 15 and 15 with two gaps of 2 make a stack of 54; in a bubble of 103 it starts
    // at 24.5. A stack taller than the bubble starts at the top edge instead of above it.
    double y = std::max(0.0, (bubbleHeight - stack) / 2);

    // The right speaker's phrase stands clear of the emoji's place until the emoji shows.
    top->setFrame(QRectF(cardStyle_ == 1 ? inset + emoji + emojiGap_ : inset, y, topWidth, topHeight));
    y += topHeight + lineGap;
    if (phonetic) {
        romanised->setFrame(QRectF(inset, y, width, romanisedHeight));
        romanised->setAlpha(0.8);
        y += romanisedHeight + lineGap;
    }
    mother->setFrame(QRectF(inset, y, width, motherHeight));

    // The face a little lower, level with the lines.
    imageViewComputerIcon_->setCenter(imageViewComputerIcon_->center() + QPointF(0, IOUtilitiesGlobals::getValueByDeviceForPhone(20)));

    // Everything about the phrases is done by now, so a card without an emoji ends here and its
    // emoji label stays unset. triggerSoundPlay tests for that.
    if (tutorialIntroEmoji_.isEmpty())
        return;
    // One gap after the phrase's end; on the right speaker's card at the end of the lines.
    double emojiX = bubble.width() - inset - emoji;
    // Only a left card with a left-to-right target puts the emoji right behind the words. In a
    // bubble of 180 with inset 10, emoji 20 and gap 5, the end position is 150, while a phrase of
    // 120 gives 10 + 120 + 5 = 135, which wins. The end position is the upper limit, so the emoji
    // stays inside the bubble.
    if (cardStyle_ == 0 && !MultiLang::isTargetRTL())
        emojiX = std::min(emojiX, inset + std::min(targetWidth, topWidth) + emojiGap_);
    // Level with the first line when the phrase is at least as tall as the emoji; a shorter phrase
    // gets the emoji centred on it.
    tutorialIntroEmojiLabel_ = new kit::Label(QRectF(emojiX, top->frame().y() + (std::min(topHeight, emoji) - emoji) / 2, emoji, emoji));
    tutorialIntroEmojiLabel_->setText(IOUtilities::getEmoji(tutorialIntroEmoji_));
    tutorialIntroEmojiLabel_->setFont(top->font());
    tutorialIntroEmojiLabel_->setTextAlignment(kit::TextAlignment::Center);
    // It grows in when its line first plays.
    tutorialIntroEmojiLabel_->setTransform(QTransform::fromScale(0.001, 0.001));
    viewContent_->addSubview(tutorialIntroEmojiLabel_);
}

// `target` says which language the label is about to show, since the mother and the target
// language can differ in writing direction. A right speaker's phrase is right-aligned whatever the
// direction.
void ConversationCardViewController::alignTopLabel(bool target)
{
    const bool rightToLeft = target ? MultiLang::isTargetRTL() : MultiLang::isMotherRTL();
    defaultLabelTopTextPhrase_->setTextAlignment(rightToLeft || cardStyle_ == 1 ? kit::TextAlignment::Right : kit::TextAlignment::Left);
}

void ConversationCardViewController::loadMask()
{
    maskLayer_ = new kit::ShapeLayer;
    maskLayer_->setFrame(viewContainer_->bounds());
    maskLayer_->setFillColor(Qt::white);
    // With winding fill, the circles and the bubble form one filled area even where they overlap;
    // an odd-even fill would cut holes there.
    maskLayer_->setFillRule(Qt::WindingFill);
    viewContainer_->layer()->setMask(maskLayer_);
    updateMask();
    // The card begins collapsed. The updateCard call at the end of loadViews expands it if it has
    // been selected already.
    viewContent_->setFrame(collapsedContentFrame_);
    // One animation object is prepared here and reused; updateCardSizeAnimated only sets its start
    // and end paths before adding it again.
    maskPathAnimation_ = kit::BasicAnimation::make(kPathKey);
    maskPathAnimation_->setDuration(kResizeDuration);
    maskPathAnimation_->setTimingFunction(kit::TimingFunction::named(kit::TimingFunction::Name::EaseInEaseOut));
    maskPathAnimation_->setRemovedOnCompletion(false);
    maskPathAnimation_->setFillMode(kit::FillMode::Forwards);
}

void ConversationCardViewController::loadStyleIcons()
{
    // Reads the icon's frame as it is now, so it has to run after loadCard has mirrored or lowered
    // the icons; a later move of the icon does not take the shadow along.
    auto shadowOf = [this](kit::ImageView *icon) {
        const QRectF circle = icon->frame();
        auto *shadow = new kit::ShapeLayer;
        shadow->setFrame(viewContainer_->bounds());
        QPainterPath round;
        round.addEllipse(circle);
        shadow->setPath(round);
        shadow->setFillColor(Qt::black);
        shadow->setShadowPath(round);
        shadow->setShadowRadius(1);
        shadow->setShadowOpacity(0.3);
        shadow->setShadowOffset(QSizeF(0, 0));
        // Only the shadow outside the circle shows: the icon's own disc stays clean.
        auto *outside = new kit::ShapeLayer;
        outside->setFrame(viewContainer_->bounds());
        QPainterPath ring;
        // The rectangle reaches 2 points past the circle to leave room for the shadow's blur
        // radius of 1. Under the odd-even rule the circle inside the rectangle counts as outside,
        // so only the ring around it stays visible.
        ring.addRect(circle.adjusted(-2, -2, 2, 2));
        ring.addEllipse(circle);
        outside->setFillRule(Qt::OddEvenFill);
        outside->setPath(ring);
        outside->setFillColor(Qt::white);
        shadow->setMask(outside);
        viewContainer_->layer()->insertSublayerBelow(shadow, icon->layer());
        return shadow;
    };
    auto haloOf = [this](kit::ImageView *icon) {
        kit::PulsingHaloLayer *halo = KVXUtilities::createWhitePulsingHaloLayer(icon);
        halo->setHidden(true);
        // In the card's view, so that the pulse is not cut off by the card's shape.
        halo->setPosition(icon->center() + QPointF(viewContainer_->frame().x(), 0));
        view()->layer()->insertSublayerBelow(halo, viewContainer_->layer());
        return halo;
    };
    for (kit::ImageView *icon : {imageViewComputerIcon_.data(), imageViewHumanIcon_.data()}) {
        icon->layer()->setCornerRadius(icon->bounds().width() / 2);
        icon->setClipsToBounds(true);
        // The icons handle their own taps through the recognisers added below, so interaction is
        // switched on for both.
        icon->setUserInteractionEnabled(true);
    }
    QPointer<ConversationCardViewController> self(this);
    imageViewComputerIcon_->addGestureRecognizer(new kit::TapGestureRecognizer([self](kit::GestureRecognizer &) {
        if (self)
            self->onComputerIconTap();
    }));
    imageViewHumanIcon_->addGestureRecognizer(new kit::TapGestureRecognizer([self](kit::GestureRecognizer &) {
        if (self)
            self->onHumanIconTap();
    }));
    // In the tutorial the computer icon gets neither shadow nor halo, so code that fetches its
    // halo has to expect a null pointer.
    if (!isTutorial()) {
        computerIconShadowLayer_ = shadowOf(imageViewComputerIcon_);
        computerWhitePulsingHaloLayer_ = haloOf(imageViewComputerIcon_);
    }
    humanIconShadowLayer_ = shadowOf(imageViewHumanIcon_);
    humanWhitePulsingHaloLayer_ = haloOf(imageViewHumanIcon_);
    viewRecordingDot_->layer()->setCornerRadius(viewRecordingDot_->bounds().width() / 2);
    viewRecordingDot_->setHidden(true);
}

// ---- Shape ----

void ConversationCardViewController::updateMask()
{
    // Builds the whole visible outline in container coordinates. The human icon's circle belongs
    // to it only when a recording file exists; without one that spot is cut out of the card
    // colour.
    auto shape = [this](const QRectF &bubble) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        path.addEllipse(imageViewComputerIcon_->frame());
        if (recordingExists())
            path.addEllipse(imageViewHumanIcon_->frame());
        path.addRoundedRect(bubble, kBubbleCornerRadius, kBubbleCornerRadius);
        return path;
    };
    // Both outlines are rebuilt together even though only one is on show, because the next resize
    // animates from one to the other and the tap test reads them too.
    collapsedMaskPath_ = shape(collapsedContentFrame_);
    expandedMaskPath_ = shape(expandedContentFrame_);
    if (!maskLayer_)
        return;
    maskLayer_->setPath(expanded_ ? expandedMaskPath_ : collapsedMaskPath_);
    // A finished resize holds its last path over the model; a new shape (the human icon of a new
    // recording) must show, so the held animation goes once it has run.
    if (kit::Clock::shared().now() >= maskPathAnimationEnd_)
        maskLayer_->removeAnimationForKey(kPathKey);
}

void ConversationCardViewController::updateViewsAnimated(bool animated)
{
    BaseViewController::updateViewsAnimated(animated);
    if (!isViewLoaded())
        return;
    // The mask goes first so that a new recording's circle is already part of the shape when
    // updateCard fades the human icon in.
    updateMask();
    updateCard();
}

int ConversationCardViewController::controlState() const
{
    // Without a controls controller the state counts as 0, in which a card expands and plays as
    // soon as it is selected.
    return conversationControlsViewController_ ? conversationControlsViewController_->controlState() : 0;
}

int ConversationCardViewController::playControlStatus() const
{
    if (!conversationControlsViewController_)
        return 0;
    // Each card follows the control of its own side. A status of 1 picks the learner's recording;
    // other values pick the computer voice.
    return cardStyle_ == 0 ? conversationControlsViewController_->leftPlayControlStatus()
                           : conversationControlsViewController_->rightPlayControlStatus();
}

QString ConversationCardViewController::colourSuffix(bool human) const
{
    const QString white = QStringLiteral("_white");
    const QString black = QStringLiteral("_black");
    // The left card is black, so its icons are white throughout. On the white right card an icon
    // is white only when updateCard gives it an orange disc: in control state 1 that is the chosen
    // voice, otherwise both icons of a selected card. With state 1 and status 1, the human icon is
    // white and the computer icon black.
    if (cardStyle_ == 0)
        return white;
    if (controlState() == 1) {
        const bool recordingChosen = playControlStatus() == 1;
        return (human == recordingChosen) ? white : black;
    }
    return selected_ ? white : black;
}

QString ConversationCardViewController::computerIconName() const
{
    if (isTutorial()) {
        if (cardStyle_ == 0)
            return Util::getImageByDevice(QStringLiteral("man_face-1"));
        // Card 4 is the one that loadViews moves to the right side out of turn; it gets a second
        // man's face, while the other right cards show the woman.
        return Util::getImageByDevice(cardIndex_ == 4 ? QStringLiteral("man_face-2") : QStringLiteral("woman_face"));
    }
    return Util::getImageByDevice(QStringLiteral("computer_card") + colourSuffix(false));
}

QString ConversationCardViewController::humanIconName() const
{
    const QString speaker = cardStyle_ == 0 ? QStringLiteral("man_card") : QStringLiteral("woman_card");
    return Util::getImageByDevice(speaker + colourSuffix(true));
}

void ConversationCardViewController::updateCard()
{
    // Selecting or changing a card before its view exists only stores the flags. The call at the
    // end of loadViews then paints them.
    if (!isViewLoaded() || !viewContainer_)
        return;
    ++updateCount_;
    const int state = controlState();
    const int status = playControlStatus();
    const bool tutorial = isTutorial();

    IOUtilities::transitionWithImage(imageViewComputerIcon_, kit::Image::named(computerIconName()));
    IOUtilities::transitionWithImage(imageViewHumanIcon_, kit::Image::named(humanIconName()));
    // The face jumps 40 points outward at once, and the animation below brings it back by the same
    // 40, so it ends where it stood. The two moves have to stay equal and opposite, since each
    // update of a selected tutorial card runs them again.
    if (tutorial && selected_) {
        const double away = cardStyle_ == 0 ? -kTutorialSlide : kTutorialSlide;
        imageViewComputerIcon_->setCenter(imageViewComputerIcon_->center() + QPointF(away, 0));
    }
    // The picture is needed only for a card that is neither selected, enabled nor current. While
    // it is already showing, its alpha is not 0, so repeated updates do not render it again. The
    // animation below tests the same conditions to fade it in.
    if (!selected_ && !enabled_ && !current_ && imageViewBlurredTopTextPhrase_->alpha() == 0)
        renderBlurredTopPhrase();

    // The file is checked once before the animation, so that the icon and its shadow fade by the
    // same answer.
    const bool recorded = recordingExists();
    const QColor orange = KVXUtilities::getOrangeColor();
    kit::View::animateWithDuration(tutorial ? 2 * kUpdateDuration : kUpdateDuration, [this, state, status, tutorial, recorded, orange] {
        imageViewHumanIcon_->setAlpha(recorded ? 1 : 0);
        if (humanIconShadowLayer_)
            humanIconShadowLayer_->setOpacity(recorded ? 1 : 0);
        if (tutorial && selected_) {
            const double back = cardStyle_ == 0 ? kTutorialSlide : -kTutorialSlide;
            imageViewComputerIcon_->setCenter(imageViewComputerIcon_->center() + QPointF(back, 0));
        }
        if (selected_) {
            // Outside the tutorial the whole view is dimmed to tell selected from unselected
            // cards. The tutorial uses the container's alpha instead, and nothing in this method
            // lowers that again, so a line that has appeared stays visible.
            if (!tutorial)
                view()->setAlpha(0.9);
            imageViewHumanIcon_->layer()->setBorderColor(orange);
            imageViewHumanIcon_->layer()->setBorderWidth(iconBorderWidth_);
            viewContent_->layer()->setBorderColor(orange);
            viewContent_->layer()->setBorderWidth(bubbleBorderWidth_);
            defaultLabelTopTextPhrase_->setAlpha(1);
            imageViewBlurredTopTextPhrase_->setAlpha(0);
            if (tutorial)
                viewContainer_->setAlpha(1);
        } else {
            if (!tutorial)
                view()->setAlpha(0.75);
            imageViewHumanIcon_->layer()->setBorderWidth(0);
            viewContent_->layer()->setBorderWidth(0);
            // A current card is readable even without a recording; other cards without one show
            // only the blurred picture until they are selected.
            if (enabled_ || current_) {
                defaultLabelTopTextPhrase_->setAlpha(1);
                imageViewBlurredTopTextPhrase_->setAlpha(0);
            } else if (imageViewBlurredTopTextPhrase_->alpha() == 0) {
                defaultLabelTopTextPhrase_->setAlpha(0);
                imageViewBlurredTopTextPhrase_->setAlpha(1);
            }
        }
        if (tutorial) {
            // The alpha is set to a fixed value rather than multiplied, so repeated updates do not
            // make the card fainter.
            QColor colour = viewContainer_->backgroundColor();
            colour.setAlphaF(cardStyle_ == 1 ? 0.8f : 0.7f);
            viewContainer_->setBackgroundColor(colour);
        }
        kit::ImageView *computer = imageViewComputerIcon_;
        kit::ImageView *human = imageViewHumanIcon_;
        // In this state the two icons act as a choice: the voice picked by the status gets the
        // orange disc, selected card or not. The other icon gets a plain disc on a selected card
        // and none otherwise. For a selected right card with status 1, the human icon is orange
        // and the computer icon grey.
        if (state == 1) {
            computer->layer()->setBorderColor(orange);
            computer->layer()->setBorderWidth(selected_ ? iconBorderWidth_ : 0);
            kit::ImageView *chosen = status == 1 ? human : computer;
            kit::ImageView *other = status == 1 ? computer : human;
            chosen->setBackgroundColor(orange);
            if (selected_)
                other->setBackgroundColor(cardStyle_ == 1 ? kSelectedGrey : QColor(Qt::black));
            else
                other->setBackgroundColor(Qt::transparent);
        } else {
            computer->layer()->setBorderWidth(0);
            computer->setBackgroundColor(selected_ ? orange : QColor(Qt::transparent));
            human->setBackgroundColor(selected_ ? orange : QColor(Qt::transparent));
        }
    });
    // Only in state 0 does the size follow the selection. The condition also prevents endless
    // recursion, because setExpanded calls updateCard in state 1 only.
    if (state == 0)
        setExpanded(selected_);
}

void ConversationCardViewController::renderBlurredTopPhrase()
{
    // The phrase as it would show, blurred: the learner sees a line is there, not what it says.
    kit::Label *label = defaultLabelTopTextPhrase_;
    // The label may be faded out, which would show in the rendered picture. It is made opaque for
    // the rendering and then gets its old alpha back.
    const double alpha = label->alpha();
    label->setAlpha(1);
    // The same scale is used for rendering and for the image made from the pixels, so the picture
    // keeps the label's size in points.
    const QImage pixels = label->renderImage(kit::Device::scale());
    label->setAlpha(alpha);
    const kit::Image blurred = KVXUtilities::blurredImageWithRadius(kit::Image(pixels, kit::Device::scale()), blurRadius_, 3, QColor());
    imageViewBlurredTopTextPhrase_->setImage(blurred);
}

void ConversationCardViewController::setSelected(bool selected)
{
    // Selecting a selected card again does nothing, so it neither repeats the tutorial's slide nor
    // starts an expansion with its sound.
    if (selected_ == selected)
        return;
    selected_ = selected;
    updateCard();
}

void ConversationCardViewController::setExpanded(bool expanded, bool animated)
{
    // Comes before the early return because in this state the chosen voice may have changed while
    // the size stays the same, and the icons still need repainting.
    if (controlState() == 1)
        updateCard();
    if (expanded_ == expanded)
        return;
    if (expanded) {
        kit::CrashReporter::shared().leaveBreadcrumb(QStringLiteral("category '%1' > conversation '%2' > item '%3'")
                                                         .arg(categoryId_)
                                                         .arg(conversationItemRecorded_.conversationId())
                                                         .arg(cardIndex_));
    }
    // Set before the resize, which reads the flag to find its direction and checks it once more at
    // its end.
    expanded_ = expanded;
    updateCardSizeAnimated(animated);
}

void ConversationCardViewController::updateCardSizeAnimated(bool animated)
{
    if (!isViewLoaded() || !maskLayer_)
        return;
    const bool expanding = expanded_;
    const QPainterPath from = expanding ? collapsedMaskPath_ : expandedMaskPath_;
    const QPainterPath to = expanding ? expandedMaskPath_ : collapsedMaskPath_;
    // The layer gets its final path at once and the animation only plays on top of it. Removing
    // the animation later therefore leaves the right shape.
    maskLayer_->setPath(to);
    if (animated) {
        maskPathAnimation_->setFromValue(QVariant::fromValue(from));
        maskPathAnimation_->setToValue(QVariant::fromValue(to));
        maskLayer_->addAnimation(maskPathAnimation_, kPathKey);
        // updateMask compares the clock with this time, so that an update during the resize does
        // not cut the animation short.
        maskPathAnimationEnd_ = kit::Clock::shared().now() + kResizeDuration;
    } else {
        // An earlier resize may still hold its last path over the layer, which would hide the path
        // just set.
        maskLayer_->removeAnimationForKey(kPathKey);
    }

    kit::Label *top = defaultLabelTopTextPhrase_;
    const QString text = expanding ? targetLanguageText_ : motherLanguageText_;
    // The words and their alignment change together inside the cross-fade, which runs even when
    // the resize itself is not animated.
    kit::View::transitionWithView(top, kResizeDuration, kit::AnimationOption::TransitionCrossDissolve, [this, top, text, expanding] {
        top->setText(text);
        alignTopLabel(expanding);
    });
    const QRectF bubble = expanding ? expandedContentFrame_ : collapsedContentFrame_;
    const QRectF label = expanding ? expandedTopLabelFrame_ : collapsedTopLabelFrame_;
    auto resize = [this, bubble, label] {
        viewContent_->setFrame(bubble);
        defaultLabelTopTextPhrase_->setFrame(label);
    };
    QPointer<ConversationCardViewController> self(this);
    // Plays the computer voice once the card is fully open. Nothing plays if the controller has
    // gone, the card has been collapsed again meanwhile, or the controls have left state 0.
    auto done = [self, expanding](bool) {
        if (self && expanding && self->expanded_ && self->controlState() == 0)
            self->playSoundWithType(0);
    };
    if (animated) {
        kit::View::animateWithDuration(kResizeDuration, resize, done);
    } else {
        resize();
        done(true);
    }
}

// ---- Sound ----

void ConversationCardViewController::triggerSoundPlay()
{
    // Type 0 is the computer voice and type 1 the learner's recording. The play control is
    // consulted only in state 1 outside the tutorial; in other cases the computer voice plays.
    int type = 0;
    if (controlState() == 1 && !isTutorial())
        type = playControlStatus() == 1 ? 1 : 0;
    playSoundWithType(type);
    // The first play lets the emoji grow to full size. The right speaker's phrase moves left by
    // gap plus emoji: with inset 10, emoji 20 and gap 5 it goes from x 35 to 10. The target is
    // computed from the stored frame, so later plays leave it there instead of moving it further.
    if (isTutorial() && tutorialIntroEmojiLabel_) {
        kit::View::animateWithDuration(kResizeDuration, [this] {
            tutorialIntroEmojiLabel_->setTransform(QTransform());
            // The right speaker's phrase makes room for the emoji at its end (once).
            if (cardStyle_ == 1)
                defaultLabelTopTextPhrase_->setFrame(expandedTopLabelFrame_.translated(-(emojiGap_ + tutorialIntroEmojiLabel_->bounds().width()), 0));
        });
    }
}

void ConversationCardViewController::playSoundWithType(int type)
{
    // Tutorial phrases do not zoom, since the zoom would put the top label back on its stored
    // frame and undo the shift made for the emoji. The playing itself is left to the delegate.
    if (!isTutorial())
        startLabelsZoomAnimation();
    if (delegate_)
        delegate_->didTriggerSoundPlayWithType(type, this);
}

void ConversationCardViewController::startLabelsZoomAnimation()
{
    // Each label is paired with the frame it has to rest in, because its current frame may be
    // scaled by a zoom still under way.
    QList<QPair<kit::Label *, QRectF>> zoomed = {{defaultLabelTopTextPhrase_, expanded_ ? expandedTopLabelFrame_ : collapsedTopLabelFrame_}};
    if (ControllerManager::targetHasPhonetic())
        zoomed.append({labelTargetLanguagePhoneticPhrase_.data(), phoneticLabelFrame_});
    for (const auto &[label, frame] : std::as_const(zoomed)) {
        // A second tap during a zoom starts afresh instead of adding to the running animation.
        label->layer()->removeAllAnimations();
        // The anchor is put in the middle of the words, not of the label, so that a short phrase
        // grows in place. Text 100 wide in a frame of 227 gives 50 / 227, about 0.22, or 0.78 when
        // aligned right. Text wider than the frame is capped, which gives 0.5.
        const double textWidth = std::min(StringsizeWithFont::sizeWithMyFont(label->text(), label->font()).width(), frame.width());
        double anchorX = frame.width() > 0 ? textWidth / 2 / frame.width() : 0.5;
        if (label->textAlignment() == kit::TextAlignment::Right)
            anchorX = 1 - anchorX;
        label->layer()->setAnchorPoint(QPointF(anchorX, 0.5));
        // Changing the anchor point displaces the label, so its frame is set again afterwards.
        label->setFrame(frame);
    }
    QPointer<ConversationCardViewController> self(this);
    // Grows the phrases to 1.15 in 0.3 seconds and starts the way back only from the completion,
    // so a full zoom takes 0.6 seconds. The guarded pointer is checked at both ends, since the
    // controller may disappear in between.
    kit::View::animateWithDuration(
        kZoomStep,
        [zoomed] {
            for (const auto &entry : zoomed)
                entry.first->setTransform(QTransform::fromScale(kZoomScale, kZoomScale));
        },
        [self, zoomed](bool) {
            if (!self)
                return;
            kit::View::animateWithDuration(
                kZoomStep,
                [zoomed] {
                    for (const auto &entry : zoomed)
                        entry.first->setTransform(QTransform());
                },
                [self, zoomed](bool) {
                    if (!self)
                        return;
                    for (const auto &[label, frame] : zoomed) {
                        if (!label)
                            continue;
                        // The anchor goes back to the centre before the frame is set, for the same
                        // reason as at the start of the zoom.
                        label->layer()->setAnchorPoint(QPointF(0.5, 0.5));
                        // The phrase may have changed size meanwhile (expanded or collapsed).
                        if (label == self->defaultLabelTopTextPhrase_.data())
                            label->setFrame(self->expanded_ ? self->expandedTopLabelFrame_ : self->collapsedTopLabelFrame_);
                        else
                            label->setFrame(frame);
                    }
                });
        });
}

void ConversationCardViewController::setWhitePulsingHaloLayerHidden(bool hidden, int type)
{
    // The halo is null for types other than 0 and 1, and for the computer icon in the tutorial;
    // the call then has no effect.
    if (kit::PulsingHaloLayer *halo = whitePulsingHaloLayer(type))
        halo->setHidden(hidden);
}

kit::PulsingHaloLayer *ConversationCardViewController::whitePulsingHaloLayer(int type) const
{
    return type == 0 ? computerWhitePulsingHaloLayer_ : type == 1 ? humanWhitePulsingHaloLayer_ : nullptr;
}

void ConversationCardViewController::setRecordingDotHidden(bool hidden)
{
    if (!viewRecordingDot_)
        return;
    // The position is worked out each time the dot appears, because a first recording moves it
    // from beside the computer icon to beside the human icon.
    if (!hidden)
        updateRecordingDotPosition();
    viewRecordingDot_->setHidden(hidden);
}

void ConversationCardViewController::updateRecordingDotPosition()
{
    // The human icon has alpha 1 only after updateCard found a recording, so the dot stands beside
    // the last icon that shows. On a left phone card with container x 10 and a gap of 4, that is
    // 10 + 92 + 4 = 106, or 58 without a recording. The container's x is added because the dot
    // lies in the card view, not in the container.
    kit::ImageView *icon = imageViewHumanIcon_->alpha() == 1 ? imageViewHumanIcon_.data() : imageViewComputerIcon_.data();
    const QRectF frame = icon->frame();
    const double containerX = viewContainer_->frame().x();
    const double x = cardStyle_ == 1 ? frame.x() - viewRecordingDot_->bounds().width() - dotGap_ + containerX
                                     : containerX + frame.right() + dotGap_;
    QRectF dot = viewRecordingDot_->frame();
    dot.moveLeft(x);
    viewRecordingDot_->setFrame(dot);
}

// ---- Files ----

bool ConversationCardViewController::recordingExists() const
{
    if (isTutorial())
        return false;
    // Looks at the disk on each call, so a file that was added or removed takes effect at the next
    // update of mask and card.
    return QFile::exists(getRecordedFilePath());
}

QString ConversationCardViewController::getOriginalFilePath() const
{
    // A word without a resource row gives an empty file name, and the path then ends with the
    // slash after the language folder.
    const QString audio = rowText(MultiLang::getWSResourceItem(conversationItemRecorded_.wordId()), QStringLiteral("audio"));
    return QStringLiteral("lesson_%1/%2").arg(MultiLang::getTargetLanguageShortDesc(), audio);
}

// ---- Taps ----

void ConversationCardViewController::onCardTap(const QPointF &point)
{
    // A card that shows only its blurred phrase ignores taps.
    if (!enabled_ && !current_)
        return;
    // An icon that shows takes its own taps.
    for (kit::ImageView *icon : {imageViewComputerIcon_.data(), imageViewHumanIcon_.data()})
        if (icon && icon->alpha() >= 0.01 && icon->frame().contains(point))
            return;
    // The tap point and the outlines are both in container coordinates, so the gaps between icons
    // and bubble do not react. In control state 1 the expanded outline counts whatever the card's
    // own flag says.
    const QPainterPath &shape = controlState() == 1 ? expandedMaskPath_ : (expanded_ ? expandedMaskPath_ : collapsedMaskPath_);
    if (!shape.contains(point))
        return;
    // A tap on the selected card only repeats its sound; the delegate's tap method is not called.
    if (selected_) {
        triggerSoundPlay();
        return;
    }
    // In this state a selection does not expand the card and so would not start the sound by
    // itself; it is therefore triggered here, before the delegate hears of the tap.
    if (controlState() == 1)
        triggerSoundPlay();
    if (delegate_)
        delegate_->didTapConversationCardViewController(this);
}

void ConversationCardViewController::onComputerIconTap()
{
    // onCardTap leaves the area of a visible icon to these handlers, so on a card that is not
    // selected a tap on an icon has no effect at all.
    if (selected_)
        playSoundWithType(0);
}

void ConversationCardViewController::onHumanIconTap()
{
    if (selected_)
        playSoundWithType(1);
}

// ---- Recorded ----

void ConversationCardViewController::setRecorded()
{
    // The recording is saved first and on its own, so it is kept even when no log can be created
    // below.
    conversationItemRecorded_.saveObject();
    LearningUnit unit = LearningUnit::unit();
    unit.setType(LearningUnit::ConversationItem);
    // The log's unit is the conversation, and the word id serves as the index of the item within
    // it.
    unit.setUnitId(conversationItemRecorded_.conversationId());
    unit.setUnitIndex(conversationItemRecorded_.wordId());
    std::shared_ptr<LearningUnitLog> log = userManager_->createLogWithLearningUnit(&unit);
    if (!log)
        return;
    // Marked as done before saving and sending, so that the stored log and the sent one agree.
    log->setDone(true);
    log->saveObject();
    userManager_->sendLearningUnitLog(log);
}

// ---- Paddings and parts ----

double ConversationCardViewController::getTopPadding() const { return viewContent_ ? viewContent_->frame().y() : 0; }

double ConversationCardViewController::getBottomPadding() const
{
    if (!viewContent_)
        return 0;
    // The view keeps its expanded height while only the bubble shrinks, so this changes with the
    // state: on a phone without a phonetic line it is 140 - 63 = 77 collapsed and about 6.7
    // expanded.
    return viewIfLoaded()->bounds().height() - viewContent_->frame().bottom();
}

kit::View *ConversationCardViewController::getContentView() const { return viewContent_; }

kit::Label *ConversationCardViewController::getTargetLanguagePhraseLabel() const
{
    // With a phonetic line this is the romanised label, which holds the target phrase's reading in
    // both states. Otherwise it is the top label, which shows the target phrase only while the
    // card is expanded.
    if (ControllerManager::targetHasPhonetic())
        return labelTargetLanguagePhoneticPhrase_;
    return defaultLabelTopTextPhrase_;
}
