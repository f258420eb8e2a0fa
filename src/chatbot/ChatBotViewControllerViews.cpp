// The chatbot screen's views: built in code per device (loadView), prepared when the screen loads
// (loadViews), their looks while recording and playing, the keyboard and the one-time hints.
#include "chatbot/ChatBotViewController.h"

#include "chatbot/InputTextField.h"
#include "kit/gestures/TapGestureRecognizer.h"
#include "progress/GameScore.h"
#include "shell/ControllerManager.h"
#include "shell/SuperViewController.h"
#include "store/MultiLang.h"
#include "store/ScreenResources.h"
#include "store/Util.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/graphics/ImageKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/animation/AnimationGroup.h"
#include "kit/animation/BasicAnimation.h"
#include "kit/animation/KeyframeAnimation.h"
#include "kit/animation/TimingFunction.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/gestures/GestureRecognizerDelegate.h"
#include "kit/gestures/TapGestureRecognizer.h"
#include "kit/gestures/Touch.h"
#include "kit/text/Font.h"
#include "kit/text/Keyboard.h"

#include <QFileInfo>

namespace {

// The beat is added, looked up and removed on the record button's layer under this one key, so
// setRecordNotifyHidden can find again what it started.
const QString kNotifyKey = QStringLiteral("notify");
// Seconds between asking for the record reminder and its first beat. Hiding the reminder within
// this time means no beat is seen.
constexpr double kRecordNotifyDelay = 3;
constexpr double kControlFade = 0.3;
// The halo behind the record button while recording.
const QColor kRecordFeedbackColour = QColor::fromRgbF(0.659, 0.188, 0.188);

using ScreenResources::deviceImage;

using ScreenResources::text;

} // namespace

// Where the views sit on each device, in their superviews' coordinates. The conversation area
// (content) runs from under the emoji row to the bottom of the screen and holds everything below.
struct ChatBotViewController::Layout
{
    // Given in the root view's coordinates. The close button and the title are children of the
    // header, so their places count from its corner: a close button at y 5 stands at y 25 on the
    // screen when the header starts at 20.
    QRectF header;
    QRectF close;
    double titleFont;
    double progressHeight;
    QRectF emojis;
    // The origin for the content's children: an output line at 90 with contentTop 108 stands at
    // 198 on the screen. Each device's value leaves a few points under the emoji row, for example
    // 70 + 36 = 106 against 108.
    double contentTop;
    double avatar;
    double avatarTop;
    double soundPlay;
    QRectF output;
    double outputFont;
    double inputTop;
    double inputHeight;
    double inputFont;
    double dotsWidth;
    double suggestionsTop;
    // From here to suggestionsFirstTop the tops are measured inside the suggestions panel, not
    // inside the content view.
    double suggestionsTitleTop;
    double suggestionsTitleHeight;
    double suggestionsTitleFont;
    double suggestionsFirstTop;
    double suggestionHeight;
    double suggestionFont;
    double suggestionsBottomInset;
    // One size for two buttons of the suggestions panel: the reload button in its title row and
    // the translations button beside its last slot.
    double smallButton;
    double record;
    double recordBottomInset;
    double info;
    double toggle;
    double field;
    double fieldFont;
    // Introduction and completion.
    double introEmoji;
    double introTitleFont;
    double introSubtitleFont;
    double completePhoto;
    double completeTitleFont;
    double completeSubtitleFont;
};

// The values below are matched to the fields by position alone. Nearly all are doubles, so a value
// added, dropped or swapped in one list still compiles but shifts sizes onto the wrong views; a
// new field needs its value at the same place in all three lists.
ChatBotViewController::Layout ChatBotViewController::layoutFor(const QSizeF &screen, double margin)
{
    const double w = screen.width();
    if (IOUtilitiesGlobals::isPad())
        return {QRectF(margin, 20, w - 2 * margin, 64), QRectF(0, 7, 50, 50), 30, 4, QRectF(margin, 92, w - 2 * margin, 60), 158,
                120, 0, 44, QRectF(2 * margin, 140, w - 4 * margin, 76), 32, 236, 72, 28, 100,
                318, 10, 36, 24, 56, 44, 28, 14, 44,
                110, 24, 56, 60, 60, 26,
                100, 48, 30, 240, 48, 32};
    // The small phone squeezes the same order of rows into less height. Its input row, at 148 and
    // 32 high, would reach 180 and run into the suggestions at 154; loadInputViews lifts it by 28,
    // so that it spans 120 to 152.
    if (IOUtilitiesGlobals::isPhone4())
        return {QRectF(margin, 20, w - 2 * margin, 44), QRectF(0, 5, 34, 34), 19, 2, QRectF(margin, 68, w - 2 * margin, 28), 98,
                56, 0, 28, QRectF(2 * margin, 58, w - 4 * margin, 54), 16, 148, 32, 15, 60,
                154, 4, 18, 13, 26, 20, 15, 4, 26,
                52, 4, 32, 36, 36, 15,
                56, 26, 17, 120, 28, 18};
    return {QRectF(margin, 20, w - 2 * margin, 44), QRectF(0, 5, 34, 34), 20, 2, QRectF(margin, 70, w - 2 * margin, 36), 108,
            80, 0, 30, QRectF(2 * margin, 90, w - 4 * margin, 54), 19, 154, 36, 17, 60,
            196, 6, 22, 15, 34, 26, 16, 8, 30,
            72, 12, 36, 40, 40, 16,
            64, 30, 19, 150, 32, 20};
}

namespace {

// Text too wide for the frame shrinks before it is cut, down to 0.6 of the size given: 20 points
// can become 12. The regular font set here is provisional for labels that are also put in
// labelsFontLight_, which get the light one at the end of loadViews. The caller has to add the
// label to a superview.
kit::Label *whiteLabel(const QRectF &frame, double fontSize, kit::TextAlignment alignment, int lines)
{
    auto *label = new kit::Label(frame);
    label->setTextColor(Qt::white);
    label->setFont(KVXUtilities::regularFontWithSize(fontSize));
    label->setTextAlignment(alignment);
    label->setNumberOfLines(lines);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.6);
    return label;
}

// An empty image name leaves the button blank. The avatar button is made that way, as its picture
// depends on the bot and is set in loadOutputViews.
kit::Button *imageButton(const QRectF &frame, const QString &image)
{
    auto *button = kit::Button::withType(kit::Button::Type::Custom);
    button->setFrame(frame);
    if (!image.isEmpty())
        button->setImage(deviceImage(image), kit::Control::Normal);
    return button;
}

} // namespace

// ---- The view tree ----

void ChatBotViewController::loadView()
{
    // The base class goes first because buildViews starts from view() and adds everything to it.
    BaseViewController::loadView();
    buildViews();
}

// The order of the addSubview calls is the stacking order, later views lying on top: background,
// header, progress line, emoji row, content, loading indicator, introduction, completion. The
// builders share one layout value, which isn't kept afterwards; later code reads the frames of the
// views instead.
void ChatBotViewController::buildViews()
{
    const QSizeF screen = kit::Device::screenSize();
    const double w = screen.width();
    const Layout layout = layoutFor(screen, margin_);
    kit::View *root = view();
    root->setFrame(QRectF(QPointF(), screen));
    root->setBackgroundColor(QColor(36, 38, 41));
    root->setClipsToBounds(true);

    imageViewBackground_ = new kit::ImageView(QRectF(QPointF(), screen));
    imageViewBackground_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    imageViewBackground_->setClipsToBounds(true);
    root->addSubview(imageViewBackground_);

    // Header: close, the bot's name; the phonetic toggle joins it when the screen loads.
    viewHeader_ = new kit::View(layout.header);
    root->addSubview(viewHeader_);
    buttonClose_ = imageButton(layout.close, QStringLiteral("quit_btn"));
    buttonClose_->addTarget(this, [this](kit::Control *) { onCloseTap(buttonClose_); }, kit::Control::TouchUpInside);
    viewHeader_->addSubview(buttonClose_);
    // The title is inset equally on both sides, although only the left holds the close button
    // here, so it stays centred on the screen. With a close button ending at 34, it starts at 34
    // plus the margin and ends as far from the right edge.
    const double titleInset = layout.close.right() + margin_;
    labelTitle_ = whiteLabel(QRectF(titleInset, 0, layout.header.width() - 2 * titleInset, layout.header.height()), layout.titleFont,
                             kit::TextAlignment::Center, 1);
    viewHeader_->addSubview(labelTitle_);
    labelsFontLight_ << labelTitle_.data();

    audioProgressView_ = new AudioProgressView(QRectF(0, layout.header.bottom(), w, layout.progressHeight));
    root->addSubview(audioProgressView_);

    viewEmojisWrapper_ = new kit::View(layout.emojis);
    // The emoji row, like the content, introduction and completion views, is built transparent, so
    // nothing of it shows until other code fades it in.
    viewEmojisWrapper_->setAlpha(0);
    root->addSubview(viewEmojisWrapper_);

    buildContentViews(layout);

    activityIndicatorLoading_ = new kit::ActivityIndicatorView(kit::ActivityIndicatorView::Style::WhiteLarge);
    activityIndicatorLoading_->setCenter(QPointF(w / 2, screen.height() / 2));
    root->addSubview(activityIndicatorLoading_);

    buildIntroViews(layout);
    buildCompleteViews(layout);
}

void ChatBotViewController::buildContentViews(const Layout &layout)
{
    const QSizeF screen = kit::Device::screenSize();
    const double w = screen.width();
    // The content takes what is left below contentTop: on a screen 568 high with contentTop 108 it
    // is 460 high. The controls are placed upwards from that height, while the rows above them are
    // placed downwards from 0.
    viewContent_ = new kit::View(QRectF(0, layout.contentTop, w, screen.height() - layout.contentTop));
    viewContent_->setAlpha(0);
    view()->addSubview(viewContent_);
    const double contentHeight = viewContent_->bounds().height();

    // The bot: its avatar and, beside it, the replay button.
    viewWaiterWrapper_ = new kit::View(QRectF((w - layout.avatar) / 2, layout.avatarTop, layout.avatar, layout.avatar));
    viewContent_->addSubview(viewWaiterWrapper_);
    buttonWaiter_ = imageButton(viewWaiterWrapper_->bounds(), QString());
    buttonWaiter_->imageView()->setContentMode(kit::View::ContentMode::ScaleAspectFit);
    buttonWaiter_->addTarget(this, [this](kit::Control *) { onWaiterTap(buttonWaiter_); }, kit::Control::TouchUpInside);
    viewWaiterWrapper_->addSubview(buttonWaiter_);
    // Half a margin to the right of the avatar, with their bottom edges level: an avatar 80 high
    // at 0 and a button of 30 put the button at y 50.
    soundPlayButton_ = new SoundPlayButton(QRectF((w + layout.avatar) / 2 + margin_ / 2, layout.avatarTop + layout.avatar - layout.soundPlay,
                                                  layout.soundPlay, layout.soundPlay));
    viewContent_->addSubview(soundPlayButton_);

    labelOutput_ = whiteLabel(layout.output, layout.outputFont, kit::TextAlignment::Center, 0);
    viewContent_->addSubview(labelOutput_);
    labelsFontRegular_ << labelOutput_.data();

    const QRectF input(margin_, layout.inputTop, w - 2 * margin_, layout.inputHeight);
    // The dots and the input label share one row. The dots are shown while recording and hidden
    // again when it stops, in setRecordButtonRecording.
    loadingDotsView_ = new LoadingDotsView(QRectF((w - layout.dotsWidth) / 2, layout.inputTop, layout.dotsWidth, layout.inputHeight));
    viewContent_->addSubview(loadingDotsView_);
    labelInput_ = whiteLabel(input, layout.inputFont, kit::TextAlignment::Center, 1);
    labelInput_->setTextColor(QColor(255, 255, 255, 210));
    viewContent_->addSubview(labelInput_);
    labelsFontLight_ << labelInput_.data();

    // Both builders measure viewContent_, so it has to exist with its final frame by now. The
    // controls come second and so lie above the suggestions panel wherever the two meet.
    buildSuggestionViews(layout);
    buildControls(layout, contentHeight);
}

void ChatBotViewController::buildSuggestionViews(const Layout &layout)
{
    const double w = viewContent_->bounds().width();
    const double panelWidth = w - 2 * margin_;
    // The gap has to agree with suggestionSpacing(), which gives other methods the same value;
    // changing one alone would set later arithmetic apart from the slots built here.
    const double spacing = IOUtilitiesGlobals::getValueByDeviceForPhone(10);
    const int slotCount = 5;
    // The panel is built for a full set of five slots, with four gaps between them. With a first
    // top of 34, slots of 26, a spacing of 10 and a bottom inset of 8 that is 34 + 130 + 40 + 8 =
    // 212. loadSuggestionsViews records this as the full height.
    const double height = layout.suggestionsFirstTop + slotCount * layout.suggestionHeight + (slotCount - 1) * spacing + layout.suggestionsBottomInset;
    viewSuggestions_ = new kit::View(QRectF(margin_, layout.suggestionsTop, panelWidth, height));
    viewSuggestions_->setBackgroundColor(QColor(255, 255, 255, 34));
    viewContent_->addSubview(viewSuggestions_);

    // The title's width leaves out the reload button's, so the two don't overlap: the title ends a
    // margin plus the button's width before the panel's right edge, and the button starts half a
    // margin after that.
    defaultLabelSuggestionsTitle_ = new DefaultLabel(
        QRectF(margin_, layout.suggestionsTitleTop, panelWidth - 2 * margin_ - layout.smallButton, layout.suggestionsTitleHeight));
    defaultLabelSuggestionsTitle_->setTextColor(QColor(255, 255, 255, 170));
    defaultLabelSuggestionsTitle_->setFont(KVXUtilities::lightFontWithSize(layout.suggestionsTitleFont));
    viewSuggestions_->addSubview(defaultLabelSuggestionsTitle_);
    labelsFontLight_ << defaultLabelSuggestionsTitle_.data();

    // Centred on the title's row even though it may be taller than the row: a title at 6 and 22
    // high with a button of 30 gives 6 + (22 - 30) / 2 = 2.
    buttonSuggestionsReload_ = imageButton(QRectF(panelWidth - layout.smallButton - margin_ / 2,
                                                  layout.suggestionsTitleTop + (layout.suggestionsTitleHeight - layout.smallButton) / 2,
                                                  layout.smallButton, layout.smallButton),
                                           QStringLiteral("chat_bot_reload"));
    buttonSuggestionsReload_->addTarget(this, [this](kit::Control *) { onSuggestionsReloadTap(buttonSuggestionsReload_); },
                                        kit::Control::TouchUpInside);
    viewSuggestions_->addSubview(buttonSuggestionsReload_);

    // Slots are stacked one height plus one gap apart: with a first top of 34, a height of 26 and
    // a spacing of 10 they start at 34, 70, 106, 142 and 178. A label's index in
    // labelsSuggestions_ is its slot, which suggestionIndexAtCoachMarkTap later matches to the
    // suggestion of the same index.
    for (int i = 0; i < slotCount; ++i) {
        const double top = layout.suggestionsFirstTop + i * (layout.suggestionHeight + spacing);
        kit::Label *label = whiteLabel(QRectF(margin_, top, panelWidth - 2 * margin_, layout.suggestionHeight), layout.suggestionFont,
                                       kit::TextAlignment::Center, 1);
        viewSuggestions_->addSubview(label);
        labelsSuggestions_ << QPointer<kit::Label>(label);
        labelsFontRegular_ << label;
    }
    // Beside the last slot, which narrows to make room for it.
    const double lastTop = layout.suggestionsFirstTop + (slotCount - 1) * (layout.suggestionHeight + spacing);
    const double peek = layout.smallButton;
    buttonTranslationsPeek_ = imageButton(QRectF(margin_, lastTop + (layout.suggestionHeight - peek) / 2, peek, peek),
                                          QStringLiteral("chat_bot_translate"));
    // The panel shrinks from the top when fewer suggestions come: the button stays by the last one.
    buttonTranslationsPeek_->setAutoresizingMask(kit::View::FlexibleTopMargin);
    buttonTranslationsPeek_->addTarget(this, [this](kit::Control *) { onTranslationPeekTouchDown(buttonTranslationsPeek_); },
                                       kit::Control::TouchDown);
    // The button works while held, so each way a touch can end goes to one handler: lifted on the
    // button, lifted elsewhere, or cancelled by the system. With TouchUpInside alone, a finger
    // that slid off would never report the end of the hold.
    buttonTranslationsPeek_->addTarget(this, [this](kit::Control *) { onTranslationPeekTouchUp(buttonTranslationsPeek_); },
                                       kit::Control::TouchUpInside | kit::Control::TouchUpOutside | kit::Control::TouchCancel);
    viewSuggestions_->addSubview(buttonTranslationsPeek_);
}

void ChatBotViewController::buildControls(const Layout &layout, double contentHeight)
{
    const double w = viewContent_->bounds().width();
    // Counted up from the bottom of the content: a height of 460, a button of 72 and an inset of
    // 12 put its top at 376 and its middle at 412. The info button, the toggle and the typing
    // field are then centred on that middle line, whatever their own heights.
    const double recordTop = contentHeight - layout.record - layout.recordBottomInset;
    const double centre = recordTop + layout.record / 2;

    buttonRecord_ = imageButton(QRectF((w - layout.record) / 2, recordTop, layout.record, layout.record), QStringLiteral("microphone_small"));
    // A quarter of the button on each side leaves the microphone half its width: 72 leaves 36.
    buttonRecord_->setImageEdgeInsets(QMarginsF(layout.record / 4, layout.record / 4, layout.record / 4, layout.record / 4));
    IOUtilities::setBorderWithWidth(buttonRecord_, IOUtilitiesGlobals::getValueByDeviceForPhone(2), QColor(255, 255, 255, 220));
    // Press, release inside and release outside have separate handlers. The record hint calls the
    // first two by sending the same control events, so the recording logic has to stay reachable
    // through these targets.
    buttonRecord_->addTarget(this, [this](kit::Control *) { onRecordTouchDown(buttonRecord_); }, kit::Control::TouchDown);
    buttonRecord_->addTarget(this, [this](kit::Control *) { onRecordTouchUpInside(buttonRecord_); }, kit::Control::TouchUpInside);
    buttonRecord_->addTarget(this, [this](kit::Control *) { onRecordTouchUpOutside(buttonRecord_); }, kit::Control::TouchUpOutside);
    viewContent_->addSubview(buttonRecord_);

    buttonInfo_ = imageButton(QRectF(margin_, centre - layout.info / 2, layout.info, layout.info), QStringLiteral("chat_bot_info"));
    buttonInfo_->addTarget(this, [this](kit::Control *) { onInfoTap(buttonInfo_); }, kit::Control::TouchUpInside);
    viewContent_->addSubview(buttonInfo_);

    buttonToggleInputMode_ = imageButton(QRectF(w - margin_ - layout.toggle, centre - layout.toggle / 2, layout.toggle, layout.toggle),
                                         QStringLiteral("keyboard_icon"));
    buttonToggleInputMode_->addTarget(this, [this](kit::Control *) { onToggleInputModeTap(buttonToggleInputMode_); },
                                      kit::Control::TouchUpInside);
    viewContent_->addSubview(buttonToggleInputMode_);

    // The typing field spans its wrapper; the send button lies over its right end.
    const double left = buttonInfo_->frame().right() + margin_;
    const double right = buttonToggleInputMode_->frame().left() - margin_;
    viewInputFieldWrapper_ = new kit::View(QRectF(left, centre - layout.field / 2, right - left, layout.field));
    viewInputFieldWrapper_->setAlpha(0);
    viewContent_->addSubview(viewInputFieldWrapper_);
    // The field stretches with its wrapper while the send button, by its flexible left margin,
    // keeps to the right end. Widening the wrapper is therefore enough; neither child needs a new
    // frame.
    auto *field = new InputTextField(viewInputFieldWrapper_->bounds());
    field->setAutoresizingMask(kit::View::FlexibleWidth);
    field->setBackgroundColor(QColor(255, 255, 255, 235));
    field->setTextColor(QColor(40, 40, 40));
    field->setFont(KVXUtilities::regularFontWithSize(layout.fieldFont));
    viewInputFieldWrapper_->addSubview(field);
    // Kept through a kit::TextField pointer; code that needs the subclass goes through
    // inputTextField().
    inputTextField_ = field;
    buttonSend_ = imageButton(QRectF(viewInputFieldWrapper_->bounds().width() - layout.field, 0, layout.field, layout.field),
                              QStringLiteral("chat_bot_send"));
    buttonSend_->setAutoresizingMask(kit::View::FlexibleLeftMargin);
    buttonSend_->addTarget(this, [this](kit::Control *) { onSendTap(buttonSend_); }, kit::Control::TouchUpInside);
    viewInputFieldWrapper_->addSubview(buttonSend_);
}

void ChatBotViewController::buildIntroViews(const Layout &layout)
{
    const QSizeF screen = kit::Device::screenSize();
    const double w = screen.width();
    // Below the header: the close button stays within reach during the introduction.
    const double introTop = layout.header.bottom();
    viewIntro_ = new kit::View(QRectF(0, introTop, w, screen.height() - introTop));
    viewIntro_->setBackgroundColor(QColor(20, 22, 26, 150));
    viewIntro_->setAlpha(0);
    view()->addSubview(viewIntro_);

    // Title and emoji share a line; loadIntro places them once the title is known.
    const double lineTop = screen.height() * 0.3 - introTop;
    labelIntroTitleEmoji_ = whiteLabel(QRectF((w - layout.introEmoji) / 2, lineTop, layout.introEmoji, layout.introEmoji), layout.introEmoji * 0.8,
                                       kit::TextAlignment::Center, 1);
    labelIntroTitle_ = whiteLabel(QRectF(margin_, lineTop, w - 2 * margin_, layout.introEmoji), layout.introTitleFont,
                                  kit::TextAlignment::Center, 1);
    labelsFontRegular_ << labelIntroTitle_.data();
    // A running top for the subtitles: three margins under the title line, then one subtitle
    // height and one margin further for each. A height of 2.6 font sizes has room for the two
    // lines allowed, about 49 points for a font of 19.
    double top = lineTop + layout.introEmoji + 3 * margin_;
    const double subtitleHeight = layout.introSubtitleFont * 2.6;
    // Pointers to the members themselves, so that the loop fills the three fields and not copies
    // of them.
    QList<QPointer<kit::Label> *> subtitles{&labelIntroSubtitle1_, &labelIntroSubtitle2_, &labelIntroSubtitle3_};
    for (QPointer<kit::Label> *subtitle : subtitles) {
        *subtitle = whiteLabel(QRectF(3 * margin_, top, w - 6 * margin_, subtitleHeight), layout.introSubtitleFont, kit::TextAlignment::Center, 2);
        (*subtitle)->setTextColor(QColor(255, 255, 255, 225));
        labelsFontLight_ << subtitle->data();
        top += subtitleHeight + margin_;
    }
    // Each label is hidden by itself, apart from the view holding it, so fading in the
    // introduction alone shows none of them; they have to be brought in one by one.
    for (kit::Label *label : {labelIntroTitleEmoji_.data(), labelIntroTitle_.data(), labelIntroSubtitle1_.data(), labelIntroSubtitle2_.data(),
                              labelIntroSubtitle3_.data()}) {
        label->setAlpha(0);
        viewIntro_->addSubview(label);
    }
    // Rises by the margin into the continue button's place when it appears.
    buttonIntroContinue_ = kit::Button::withType(kit::Button::Type::Custom);
    buttonIntroContinue_->setFrame(KVXUtilities::continueButtonFrameInSize(viewIntro_->bounds().size()).translated(0, margin_));
    buttonIntroContinue_->setAlpha(0);
    buttonIntroContinue_->addTarget(this, [this](kit::Control *) { onIntroContinueTap(buttonIntroContinue_); }, kit::Control::TouchUpInside);
    viewIntro_->addSubview(buttonIntroContinue_);
}

// Unlike the introduction, the completion view covers the whole screen from y 0, header included.
// Being added last here, it lies above the other views built in code; only what loadCoachMarks
// adds later goes over it.
void ChatBotViewController::buildCompleteViews(const Layout &layout)
{
    const QSizeF screen = kit::Device::screenSize();
    const double w = screen.width();
    viewComplete_ = new kit::View(QRectF(QPointF(), screen));
    viewComplete_->setAlpha(0);
    view()->addSubview(viewComplete_);

    const double photoTop = screen.height() * 0.2;
    imageViewCompletePhoto_ = new kit::ImageView(QRectF((w - layout.completePhoto) / 2, photoTop, layout.completePhoto, layout.completePhoto));
    imageViewCompletePhoto_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    imageViewCompletePhoto_->setClipsToBounds(true);
    IOUtilities::setBorderWithWidth(imageViewCompletePhoto_, IOUtilitiesGlobals::getValueByDeviceForPhone(3), Qt::white);
    viewComplete_->addSubview(imageViewCompletePhoto_);
    // A running top again: the title goes two margins below the photo, and the subtitle one margin
    // below a title 1.5 font sizes high, 48 points for a font of 32.
    double top = photoTop + layout.completePhoto + 2 * margin_;
    labelCompleteTitle_ = whiteLabel(QRectF(2 * margin_, top, w - 4 * margin_, layout.completeTitleFont * 1.5), layout.completeTitleFont,
                                     kit::TextAlignment::Center, 1);
    viewComplete_->addSubview(labelCompleteTitle_);
    labelsFontRegular_ << labelCompleteTitle_.data();
    top += layout.completeTitleFont * 1.5 + margin_;
    labelCompleteSubtitle_ = whiteLabel(QRectF(3 * margin_, top, w - 6 * margin_, layout.completeSubtitleFont * 3), layout.completeSubtitleFont,
                                        kit::TextAlignment::Center, 2);
    labelCompleteSubtitle_->setTextColor(QColor(255, 255, 255, 225));
    viewComplete_->addSubview(labelCompleteSubtitle_);
    labelsFontLight_ << labelCompleteSubtitle_.data();
    buttonCompleteContinue_ = kit::Button::withType(kit::Button::Type::Custom);
    // Placed a margin lower than its final spot and transparent, as in the introduction, so
    // whatever reveals it must both move it up and fade it in.
    buttonCompleteContinue_->setFrame(KVXUtilities::continueButtonFrameInSize(screen).translated(0, margin_));
    buttonCompleteContinue_->setAlpha(0);
    buttonCompleteContinue_->addTarget(this, [this](kit::Control *) { onCompleteContinueTap(buttonCompleteContinue_); },
                                       kit::Control::TouchUpInside);
    viewComplete_->addSubview(buttonCompleteContinue_);
}

// Gives null when the field is already destroyed or isn't an InputTextField, so callers must check
// the result.
InputTextField *ChatBotViewController::inputTextField() const
{
    return qobject_cast<InputTextField *>(inputTextField_.data());
}

// ---- Preparing the views ----

void ChatBotViewController::loadViews()
{
    // The order matters. The load methods below move some of the built views, so the positions are
    // remembered after them, and the chat starts only after that, when every view is prepared and
    // its resting place known.
    BaseViewController::loadViews();
    initView();
    loadCoachMarks();
    loadHeaderView();
    // The same flag is read again further down: a first visit loads the introduction and leaves
    // the chat unstarted here, later visits do the opposite. Clearing the flag between the two
    // tests would start the chat behind the introduction.
    if (Util::isFirstTime(kIntroFirstTimeFlag))
        loadIntro();
    loadOutputViews();
    loadInputViews();
    loadSuggestionsViews();
    loadInputTextField();
    loadRecordViews();
    loadComplete();
    rememberInitialPositions();
    if (!Util::isFirstTime(kIntroFirstTimeFlag))
        startChatBot();
    // Fonts are set again at the very end, at the size each label has by then, so sizes changed
    // while loading are kept and only the face is replaced. The lists hold guarded pointers, so a
    // label destroyed meanwhile is skipped.
    for (const QPointer<kit::View> &view : std::as_const(labelsFontRegular_))
        if (auto *label = qobject_cast<kit::Label *>(view.data()))
            label->setFont(KVXUtilities::regularFontWithSize(kit::Font::size(label->font())));
    for (const QPointer<kit::View> &view : std::as_const(labelsFontLight_))
        if (auto *label = qobject_cast<kit::Label *>(view.data()))
            label->setFont(KVXUtilities::lightFontWithSize(kit::Font::size(label->font())));
}

// The screen-wide tap that closes the keyboard leaves alone the touches meant for a control or for
// a view with a tap of its own (the output line, the suggestions), which would otherwise be
// cancelled by it.
class ChatBotViewController::KeyboardTapFilter : public kit::GestureRecognizerDelegate
{
public:
    // Climbs from the touched view towards the view that owns the recogniser and refuses the touch
    // at the first control or view with a recogniser. The owner itself is left out on purpose: it
    // carries this very tap, so testing it would refuse every touch. Bare background gets through
    // and closes the keyboard.
    bool shouldReceiveTouch(kit::GestureRecognizer &recognizer, kit::Touch &touch) override
    {
        for (kit::View *view = touch.view(); view && view != recognizer.view(); view = view->superview())
            if (qobject_cast<kit::Control *>(view) || !view->gestureRecognizers().empty())
                return false;
        return true;
    }
};

void ChatBotViewController::initView()
{
    // A guarded pointer is captured in place of this, since the action belongs to the view and
    // could be called when the controller is gone.
    QPointer<ChatBotViewController> self(this);
    kit::TapGestureRecognizer *tap = IOUtilities::setTapAction(view(), [self](kit::GestureRecognizer &) {
        if (self)
            self->closeKeyboard();
    });
    // The recogniser is handed a plain pointer, so the member keeps the filter alive. Replacing or
    // resetting keyboardTapFilter_ while the tap exists would leave it pointing at a destroyed
    // object.
    keyboardTapFilter_ = std::make_shared<KeyboardTapFilter>();
    tap->setDelegate(keyboardTapFilter_.get());
    setTransitioningDelegate(this);
    loadBackgroundImage();
    // The microphone permission is asked for when the first recording starts: the audio session
    // here always answers the record-permission query.
}

// Does nothing unless the typing field has the focus, so it can be called from any tap, at any
// time, even when no keyboard is up.
void ChatBotViewController::closeKeyboard()
{
    if (inputTextField_ && inputTextField_->isFirstResponder())
        inputTextField_->resignFirstResponder();
}

void ChatBotViewController::loadBackgroundImage()
{
    const QString path = Util::getBlurredImagePathForChatBotWithId(chatBotId_, true);
    // Bots 1 and 3 have the brighter backgrounds and get the darker wash.
    const double tintAlpha = (chatBotId_ == 1 || chatBotId_ == 3) ? 0.5 : 0.4;
    // Alpha becomes a whole number from 0 to 255: 0.5 gives 128 and 0.4 gives 102.
    const QColor tint(36, 38, 41, qRound(tintAlpha * 255));
    // Blurred once per bot and kept as a JPEG: later openings read the file.
    QPointer<ChatBotViewController> self(this);
    imageViewBackground_->setImage(KVXUtilities::blurredImageCachedAt(path, kit::Device::scale(), [self] {
        // The closure runs when a blurred picture has to be made. It returns an empty image if the
        // controller, or the parent that supplies the original picture, no longer exists.
        if (!self || !self->superViewController_)
            return kit::Image();
        // Shown filling the screen, so blurred (and kept) at that size rather than its own, larger one.
        return KVXUtilities::imageFillingSize(self->superViewController_->getBackgroundImageForChatBotWithId(self->chatBotId_),
                                              kit::Device::screenSize());
    }, 60, tint, 1.2));
}

void ChatBotViewController::loadCoachMarks()
{
    // The overlay joins the root view after buildViews has added the rest, which puts it above all
    // of them. One overlay serves the three hints; the three marks keep apart which of them were
    // already completed.
    coachMarkView_ = CoachMarkView::view();
    view()->addSubview(coachMarkView_);
    chatBotSuggestionsCoachMark_ = CoachMark::getCoachMarkById(kSuggestionsCoachMark);
    chatBotRecordCoachMark_ = CoachMark::getCoachMarkById(kRecordCoachMark);
    chatBotTranslationsPeekCoachMark_ = CoachMark::getCoachMarkById(kTranslationsPeekCoachMark);
}

void ChatBotViewController::loadHeaderView()
{
    // The name is set for every bot, but the method stops here for languages without a phonetic
    // form, and phoneticToggleButton_ then stays unset.
    labelTitle_->setText(GameScore::getNameForChatBotWithId(chatBotId_));
    if (!ControllerManager::targetHasPhonetic())
        return;
    const bool pad = IOUtilitiesGlobals::isPad();
    const double width = std::floor(pad ? 100 : 60);
    const double height = std::floor(pad ? 60 : 40);
    const QString language = MultiLang::getTargetLanguageShortDesc();
    const QString suffix = pad ? QStringLiteral("_ipad") : QString();
    auto *button = kit::Button::withType(kit::Button::Type::Custom);
    // The toggle reaches a margin beyond the header's right end. As the header itself ends a
    // margin before the screen's edge, the button finishes exactly at that edge, in line with no
    // inset at all. On phones y 2 centres its 40 points in a header of 44.
    button->setFrame(QRectF(viewHeader_->bounds().width() - width + margin_, pad ? -4 : 2, width, height));
    button->setAlpha(0);
    // The picture's name joins the language, the state and the device: the number 2 is for off and
    // 1 for on, with _ipad at the end on the tablet. Selected therefore means that phonetic
    // writing is on.
    button->setImage(kit::Image::named(QStringLiteral("phonetic_%1_2%2").arg(language, suffix)), kit::Control::Normal);
    button->setImage(kit::Image::named(QStringLiteral("phonetic_%1_1%2").arg(language, suffix)), kit::Control::Selected);
    button->setSelected(ControllerManager::isPhonetic());
    button->addTarget(this, [this](kit::Control *) { onPhoneticToggleTap(phoneticToggleButton_); }, kit::Control::TouchUpInside);
    viewHeader_->addSubview(button);
    phoneticToggleButton_ = button;
}

void ChatBotViewController::loadOutputViews()
{
    viewWaiterWrapper_->setAlpha(0);
    // The avatar starts transparent and at half size, so both have to be undone for it to be seen
    // as laid out.
    viewWaiterWrapper_->setTransform(QTransform::fromScale(0.5, 0.5));
    buttonWaiter_->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("waiter_%1").arg(chatBotId_))), kit::Control::Normal);

    soundPlayButton_->setDelegate(this);
    soundPlayButton_->setType(2);
    const QRectF bounds = soundPlayButton_->bounds();
    // A half-transparent white disc the size of the button: the radius is half the width, 15 for a
    // button of 30. It stays invisible until setSoundPlayButtonPlaying animates it beyond the
    // button's edge.
    auto *pulse = new kit::Layer();
    pulse->setFrame(bounds);
    pulse->setOpacity(0);
    pulse->setBackgroundColor(QColor(255, 255, 255, 128));
    pulse->setCornerRadius(bounds.width() / 2);
    soundPlayButton_->layer()->addSublayer(pulse);
    soundPlayButtonPulseLayer_ = pulse;

    labelOutput_->setText(QStringLiteral(""));
    QPointer<ChatBotViewController> self(this);
    // The line's own recogniser also makes KeyboardTapFilter leave touches on it alone, so a tap
    // here reaches onOutputTap and doesn't close the keyboard.
    IOUtilities::setTapAction(labelOutput_, [self](kit::GestureRecognizer &) {
        if (self)
            self->onOutputTap();
    });
    // The small phone has no room to spare around the line.
    if (!IOUtilitiesGlobals::isPhone4()) {
        // Moving up by one margin and growing by two adds the same room above and below, so
        // centred text stays where it was: 54 points at y 90 with a margin of 10 become 74 at y
        // 80.
        IOUtilities::set(labelOutput_, labelOutput_->frame().y() - margin_, IOUtilities::FrameY);
        IOUtilities::set(labelOutput_, labelOutput_->frame().height() + 2 * margin_, IOUtilities::FrameHeight);
    }
}

void ChatBotViewController::loadInputViews()
{
    loadingDotsView_->setNumberOfDots(3);
    loadingDotsView_->setMinAlpha(0.1);
    loadingDotsView_->setMaxAlpha(0.5);
    loadingDotsView_->setAnimationDuration(0.6);
    loadingDotsView_->build();
    labelInput_->setText(QStringLiteral(""));
    // Dots and label move together because they take turns in one row. The lift has to come before
    // rememberInitialPositions, which would otherwise record the place that collides with the
    // suggestions.
    if (IOUtilitiesGlobals::isPhone4()) {
        IOUtilities::decrementAttribute(loadingDotsView_, IOUtilities::FrameY, 28);
        IOUtilities::decrementAttribute(labelInput_, IOUtilities::FrameY, 28);
    }
}

void ChatBotViewController::loadSuggestionsViews()
{
    viewSuggestions_->layer()->setCornerRadius(10);
    setButtonEnabled(buttonSuggestionsReload_, false, false);
    // The panel's full size is recorded while it is still as built. The label width comes from the
    // first slot, since the last one is narrowed to make room for the translations button.
    initialSuggestionsViewTop_ = viewSuggestions_->frame().y();
    initialSuggestionsViewHeight_ = viewSuggestions_->frame().height();
    initialSuggestionWidth_ = labelsSuggestions_.isEmpty() ? 0 : labelsSuggestions_.first()->frame().width();
    // An index of -1 stands for no suggestion being played, as 0 is a valid slot.
    currentPlayedSuggestionIndex_ = -1;
    currentSuggestionsSoundPlaySpeed_ = 0;
    defaultLabelSuggestionsTitle_->setText(text("BOT_SUGGESTIONS_TITLE"));
    QPointer<ChatBotViewController> self(this);
    for (const QPointer<kit::Label> &label : std::as_const(labelsSuggestions_)) {
        label->setText(QStringLiteral(""));
        // Both the controller and the label are guarded, and a tap is ignored if either has been
        // destroyed. The label itself is passed on, so the handler learns which slot was tapped.
        QPointer<kit::Label> tapped(label);
        IOUtilities::setTapAction(label, [self, tapped](kit::GestureRecognizer &) {
            if (self && tapped)
                self->onSuggestionTap(tapped);
        });
    }
    setButtonEnabled(buttonTranslationsPeek_, false, false);
}

void ChatBotViewController::loadInputTextField()
{
    kit::TextField *field = inputTextField_;
    field->setDelegate(this);
    // The field and the buttons around it start disabled, so nothing can be typed or sent while
    // the screen is still being prepared.
    field->setEnabled(false);
    kit::AttributedString::Attributes placeholder;
    placeholder.font = field->font();
    placeholder.foregroundColor = QColor::fromRgbF(1, 1, 1, 0.5);
    field->setAttributedPlaceholder(kit::AttributedString(text("COACHMARK_BOT_TYPE"), placeholder));
    field->addTarget(this, [this](kit::Control *) { textFieldEditingChanged(inputTextField_); }, kit::Control::EditingChanged);
    // Right alignment is for text in a right-to-left script. With phonetic writing on, the
    // alignment is left as it was, even if the language itself runs right to left.
    if (MultiLang::isTargetRTL() && !ControllerManager::isPhonetic())
        field->setTextAlignment(kit::TextAlignment::Right);
    setButtonEnabled(buttonInfo_, false, false);
    setButtonEnabled(buttonSend_, false, false);
    setButtonEnabled(buttonToggleInputMode_, false, false);
}

void ChatBotViewController::loadRecordViews()
{
    IOUtilities::setRounded(buttonRecord_);
    setButtonEnabled(buttonRecord_, false, false);

    // "Hold to record", shown when a press was too short to be an answer.
    const double width = IOUtilitiesGlobals::getValueByDeviceForPhone(200);
    const double height = IOUtilitiesGlobals::getValueByDeviceForPad(60, 40);
    const QRectF record = buttonRecord_->frame();
    // Centred over the record button, its bottom edge 4 points above it: with the button's top at
    // 376 and a height of 40 the hint starts at 332. It relies on the record button already having
    // its final frame.
    auto *hint = new kit::View(QRectF((viewContent_->bounds().width() - width) / 2, record.top() - 4 - height, width, height));
    hint->setAlpha(0);
    hint->setBackgroundColor(Qt::white);
    hint->layer()->setShadowOpacity(0.2);
    hint->layer()->setShadowOffset(QSizeF(0, 2));
    hint->layer()->setCornerRadius(4);
    auto *label = new kit::Label(hint->bounds().adjusted(margin_ / 2, margin_ / 2, -margin_ / 2, -margin_ / 2));
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setText(text("MICROPHONE_RECORD"));
    label->setFont(KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(22, 15)));
    label->setAdjustsFontSizeToFitWidth(true);
    hint->addSubview(label);
    viewContent_->addSubview(hint);
    recordTapErrorView_ = hint;

    // Three red rings spreading from behind the button while the learner speaks.
    auto *halo = new kit::PulsingHaloLayer(3);
    // The button's centre is given in its superview's coordinates, so the halo goes into the
    // superview's layer, not the button's own. Index 0 puts it at the very back, behind the
    // button. It keeps an opacity of 0 until a recording starts.
    halo->setPosition(buttonRecord_->center());
    halo->setOpacity(0);
    halo->setRadius(IOUtilitiesGlobals::getValueByDeviceForPhone(115));
    halo->setAnimationDuration(3);
    halo->setFromValueForRadius(0.5);
    halo->setKeyTimeForHalfOpacity(0.1);
    halo->setHaloColor(kRecordFeedbackColour);
    buttonRecord_->superview()->layer()->insertSublayer(halo, 0);
    recordFeedbackAnimationLayer_ = halo;

    // A beat of the record button every two seconds while the learner should answer.
    recordNotifyAnimation_ = kit::KeyframeAnimation::make(QStringLiteral("transform.scale.xy"));
    recordNotifyAnimation_->setDuration(2);
    recordNotifyAnimation_->setAutoreverses(true);
    recordNotifyAnimation_->setRepeatCount(kit::Animation::repeatForever);
    // Key times are fractions of the 2 seconds: the button rests until 1.6, is largest at 1.8, at
    // 1.2 times its size, and is back to normal at 2. The animation then plays the same stretch in
    // reverse before it repeats. It is built once and added again for each reminder.
    recordNotifyAnimation_->setKeyTimes({0, 0.8, 0.9, 1});
    recordNotifyAnimation_->setValues({1.0, 1.0, 1.2, 1.0});
}

// The resting places that views return to after being moved; keyboardWillHide uses those of the
// field, the info button and the toggle. Calling this while the keyboard is up would store the
// raised places as the resting ones.
void ChatBotViewController::rememberInitialPositions()
{
    initialOutputLabelTop_ = labelOutput_->frame().y();
    initialInputLabelTop_ = labelInput_->frame().y();
    initialInputLabelLeft_ = labelInput_->frame().x();
    initialInfoButtonTop_ = buttonInfo_->frame().y();
    initialInputFieldTop_ = viewInputFieldWrapper_->frame().y();
    initialToggleInputModeButtonTop_ = buttonToggleInputMode_->frame().y();
}

// ---- Layout values ----

double ChatBotViewController::inputLabelHeight() const { return labelInput_ ? labelInput_->frame().height() : 0; }

// An emoji is as high as its row less one spacing above and one below. The result is 0 before the
// row exists.
double ChatBotViewController::emojiSize() const
{
    return viewEmojisWrapper_ ? viewEmojisWrapper_->frame().height() - 2 * emojiSpacing() : 0;
}

double ChatBotViewController::emojiLabelSize() const { return IOUtilitiesGlobals::getValueByDeviceForPhone(32); }

// Centres an emoji label within the input label's height: a row of 36 and a label of 32 leave 2 on
// each side.
double ChatBotViewController::emojiInset() const { return (inputLabelHeight() - emojiLabelSize()) / 2; }

double ChatBotViewController::suggestionSpacing() const { return IOUtilitiesGlobals::getValueByDeviceForPhone(10); }

// Slots are built with equal heights, so the first speaks for all. An empty list or a destroyed
// label gives 0.
double ChatBotViewController::suggestionLabelHeight() const
{
    return labelsSuggestions_.isEmpty() || !labelsSuggestions_.first() ? 0 : labelsSuggestions_.first()->frame().height();
}

// ---- Looks ----

void ChatBotViewController::setButtonEnabled(kit::Button *button, bool enabled, bool animated)
{
    if (button)
        KVXUtilities::setEnabled(button, enabled, animated);
}

void ChatBotViewController::setRecordButtonEnabled(bool enabled)
{
    if (!buttonRecord_)
        return;
    // The enabled state is set in either input mode, but the fade is skipped while typing is
    // active, so it can't change how visible the record button is in that mode. Disabled, the
    // button is dimmed to 0.2 and not hidden.
    buttonRecord_->setEnabled(enabled);
    if (currentChatBot_.isTypeActive())
        return;
    QPointer<kit::Button> button(buttonRecord_);
    kit::View::animateWithDuration(kControlFade, [button, enabled] {
        if (button)
            button->setAlpha(enabled ? 1 : 0.2);
    });
}

void ChatBotViewController::setRecordButtonRecording(bool recording)
{
    // A call that changes nothing stops here; otherwise repeated calls would start the fades again
    // from their first values and make the halo flicker. isRecording_ is updated before the looks.
    if (currentChatBot_.isTypeActive() || recording == isRecording_)
        return;
    isRecording_ = recording;
    if (loadingDotsView_) {
        if (recording)
            loadingDotsView_->show();
        else
            loadingDotsView_->hide();
    }
    QPointer<kit::Button> button(buttonRecord_);
    kit::View::animateWithDuration(kControlFade, [button, recording] {
        if (button)
            button->setBackgroundColor(recording ? KVXUtilities::getRedColor() : QColor(Qt::transparent));
    });
    if (kit::PulsingHaloLayer *halo = recordFeedbackAnimationLayer_) {
        auto fade = kit::BasicAnimation::make(QStringLiteral("opacity"));
        fade->setFromValue(recording ? 0.0 : 1.0);
        fade->setToValue(recording ? 1.0 : 0.0);
        fade->setDuration(recording ? 0.8 : 0.4);
        // The layer is given the final opacity besides the animation, because an animation changes
        // only what is shown while it runs: without this the halo would jump back when the fade
        // ends. The shared key lets a quick stop replace a fade-in still running.
        halo->setOpacity(recording ? 1 : 0);
        halo->addAnimation(fade, QStringLiteral("opacity"));
    }
}

void ChatBotViewController::setRecordNotifyHidden(bool hidden)
{
    if (!buttonRecord_)
        return;
    if (hidden) {
        // A reminder still waiting to start would otherwise beat under the learner's finger.
        if (recordNotifyToken_) {
            kit::Clock::shared().cancel(recordNotifyToken_);
            recordNotifyToken_ = 0;
        }
        // The reminder has two stages, waiting and beating. Cancelling the timer ends the first
        // and removing the animation ends the second, so hiding works at either moment and does no
        // harm when neither is under way.
        buttonRecord_->layer()->removeAnimationForKey(kNotifyKey);
        return;
    }
    QPointer<ChatBotViewController> self(this);
    recordNotifyToken_ = kit::after(kRecordNotifyDelay, [self] {
        if (!self || !self->buttonRecord_)
            return;
        // The timer has fired, so its token is cleared and a later hide won't try to cancel it.
        // The key is checked before adding, so that a beat already running isn't restarted in the
        // middle.
        self->recordNotifyToken_ = 0;
        kit::Layer *layer = self->buttonRecord_->layer();
        if (!layer->animationForKey(kNotifyKey))
            layer->addAnimation(self->recordNotifyAnimation_, kNotifyKey);
    }, this);
}

void ChatBotViewController::setSoundPlayButtonPlaying(bool playing)
{
    kit::Layer *pulse = soundPlayButtonPulseLayer_;
    if (!pulse)
        return;
    if (!playing) {
        // The animation repeats for ever, so it has to be removed; the opacity is then set to 0,
        // or the disc would stay visible over the button.
        pulse->removeAllAnimations();
        pulse->setOpacity(0);
        return;
    }
    pulse->setOpacity(1);
    auto scale = kit::BasicAnimation::make(QStringLiteral("transform.scale.xy"));
    scale->setFromValue(1.0);
    scale->setToValue(1.5);
    auto fade = kit::BasicAnimation::make(QStringLiteral("opacity"));
    fade->setFromValue(1.0);
    fade->setToValue(0.0);
    auto group = kit::AnimationGroup::make();
    // Growth and fading run as one group and so can't drift apart: every 1.2 seconds the disc goes
    // from the button's size to 1.5 times it, 30 to 45 points, while fading out, and then starts
    // again.
    group->setAnimations({scale, fade});
    group->setDuration(1.2);
    group->setRepeatCount(kit::Animation::repeatForever);
    group->setTimingFunction(kit::TimingFunction::named(kit::TimingFunction::Name::EaseInEaseOut));
    pulse->addAnimation(group, QStringLiteral("pulse"));
}

// ---- Keyboard ----

void ChatBotViewController::keyboardWillShow(const QVariantMap &userInfo)
{
    const double duration = userInfo.value(kit::Keyboard::AnimationDurationKey).toDouble();
    const QRectF keyboard = userInfo.value(kit::Keyboard::FrameEndKey).toRectF();
    if (!viewInputFieldWrapper_ || !viewContent_)
        return;
    // The typing field rides just above the keyboard; the suggestions make way.
    const double fieldTop = keyboard.top() - viewInputFieldWrapper_->frame().height() - viewContent_->frame().y() - margin_;
    const double fieldHeight = InputTextField::typingFieldHeight();
    QPointer<ChatBotViewController> self(this);
    kit::View::animateWithDuration(duration, [self, fieldTop, fieldHeight] {
        if (!self)
            return;
        IOUtilities::set(self->viewInputFieldWrapper_, fieldTop, IOUtilities::FrameY);
        // The side buttons are centred on the height the field has while typing, so they line up
        // with the field in that state. A button of 36 beside a field of 40 would stand 2 points
        // lower than its top.
        for (kit::View *button : {static_cast<kit::View *>(self->buttonInfo_), static_cast<kit::View *>(self->buttonToggleInputMode_)})
            IOUtilities::set(button, fieldTop + (fieldHeight - button->frame().height()) / 2, IOUtilities::FrameY);
        self->viewSuggestions_->setAlpha(0);
    });
}

// Undoes keyboardWillShow: the three views return to the tops stored by rememberInitialPositions,
// so the result doesn't depend on where the keyboard had pushed them. The time is the screen's own
// fade, not the keyboard's.
void ChatBotViewController::keyboardWillHide(const QVariantMap &)
{
    QPointer<ChatBotViewController> self(this);
    kit::View::animateWithDuration(kControlFade, [self] {
        if (!self)
            return;
        self->viewSuggestions_->setAlpha(1);
        IOUtilities::set(self->viewInputFieldWrapper_, self->initialInputFieldTop_, IOUtilities::FrameY);
        IOUtilities::set(self->buttonInfo_, self->initialInfoButtonTop_, IOUtilities::FrameY);
        IOUtilities::set(self->buttonToggleInputMode_, self->initialToggleInputModeButtonTop_, IOUtilities::FrameY);
    });
}

// ---- Hints ----

void ChatBotViewController::showNextCoachMark()
{
    if (!chatBotSuggestionsCoachMark_.done())
        showSuggestionsCoachMark();
    else if (!chatBotRecordCoachMark_.done())
        showRecordCoachMark();
    else if (!chatBotTranslationsPeekCoachMark_.done())
        showTranslationsPeekCoachMark();
}

// Puts the shared overlay into a known state before a hint adds its own wishes. The highlight and
// the preferred position have to be reset because the translations hint changes both, and they
// would carry over to the next hint. Special settings therefore belong after this call, and the
// caller must have checked that the overlay exists.
void ChatBotViewController::prepareCoachMark(int type, kit::View *target, const QString &description, double lines)
{
    CoachMarkView *overlay = coachMarkView_;
    overlay->setCoachMarkType(type);
    overlay->setTargetView(target);
    overlay->setTargetFrame(QRectF());
    overlay->setTargetPadding(margin_ / 2);
    overlay->setTargetDescription(description);
    overlay->setTargetDescriptionLinesCount(lines);
    overlay->setTargetDescriptionDistance(margin_);
    overlay->setTargetDescriptionPreferredPosition(0);
    overlay->setHighlightView(nullptr);
    overlay->setHighlightFrame(QRectF());
}

void ChatBotViewController::completeCoachMark(CoachMark &mark, bool hide)
{
    // Saved at once, so the hint counts as seen even if the screen is left before the next one.
    mark.setDone(true);
    mark.saveObject();
    // A hint shown straight after keeps the overlay: a fade-out still running would hide it.
    if (hide && coachMarkView_)
        coachMarkView_->hide();
}

int ChatBotViewController::suggestionIndexAtCoachMarkTap()
{
    // The tap is known in the overlay's coordinates and the labels in the panel's, so both are
    // converted to the root view before comparing. Slots are tested whether or not they hold a
    // suggestion, so the caller still has to check the index against the number shown; -1 means
    // the tap hit no slot.
    const QPointF point = coachMarkView_->convertPoint(coachMarkView_->lastTapPoint(), view());
    int found = -1;
    for (int i = 0; i < labelsSuggestions_.size(); ++i) {
        kit::Label *label = labelsSuggestions_.at(i);
        if (label && label->convertRect(label->bounds(), view()).contains(point))
            found = i;
    }
    return found;
}

void ChatBotViewController::showSuggestionsCoachMark()
{
    if (!coachMarkView_)
        return;
    // The method can also be reached as a step in a chain, when the overlay may still be up from
    // the hint before; a hint already completed then has to take it down.
    if (chatBotSuggestionsCoachMark_.done()) {
        coachMarkView_->hide();
        return;
    }
    prepareCoachMark(CoachMarkView::Tap, viewSuggestions_, text("COACHMARK_BOT_SUGGESTIONS"), 2);
    QPointer<ChatBotViewController> self(this);
    coachMarkView_->showWithDelay(0, {}, {}, [self](bool completed) {
        if (!self || !completed)
            return;
        // The suggestion tapped through the overlay is heard, then the next hint follows.
        const int index = self->suggestionIndexAtCoachMarkTap();
        const QList<ChatBotSuggestion> shown = self->currentChatBot_.shownSuggestions();
        // With three suggestions shown, a tap on slot 1 plays that one: the overlay hides and the
        // record hint waits for the sound to end. A tap on slot 3 or between slots plays nothing,
        // so the overlay stays and the record hint takes its place straight away.
        const bool plays = index >= 0 && index < shown.size();
        self->completeCoachMark(self->chatBotSuggestionsCoachMark_, plays);
        if (!plays) {
            self->showRecordCoachMark();
            return;
        }
        self->playChatBotOutputs(shown.at(index), 0, 0, [self] {
            if (self)
                self->showRecordCoachMark();
        });
    });
}

void ChatBotViewController::showRecordCoachMark()
{
    if (!coachMarkView_)
        return;
    if (chatBotRecordCoachMark_.done()) {
        coachMarkView_->hide();
        return;
    }
    QPointer<ChatBotViewController> self(this);
    // In typing mode there is no recording to show, so the same mark covers a hint on the text
    // field. Completing it gives the field the focus, which brings up the keyboard as a direct tap
    // would.
    if (currentChatBot_.isTypeActive()) {
        prepareCoachMark(CoachMarkView::Tap, inputTextField_, text("COACHMARK_BOT_TYPE"), 1);
        coachMarkView_->showWithDelay(0, {}, {}, [self](bool completed) {
            if (!self || !completed)
                return;
            if (self->inputTextField_)
                self->inputTextField_->becomeFirstResponder();
            self->completeCoachMark(self->chatBotRecordCoachMark_);
        });
        return;
    }
    prepareCoachMark(CoachMarkView::Hold, buttonRecord_, text("COACHMARK_BOT_RECORD"), 1);
    coachMarkView_->setTargetMinimumHoldDuration(0.5);
    // The hold drives a real recording through the record button's own actions.
    coachMarkHoldPressed_ = false;
    auto start = [self] {
        if (!self || !self->buttonRecord_)
            return;
        self->coachMarkHoldPressed_ = true;
        self->buttonRecord_->sendActionsForControlEvents(kit::Control::TouchDown);
    };
    coachMarkView_->showWithDelay(0, start, {}, [self](bool completed) {
        if (!self)
            return;
        // The release doesn't depend on completed: a hold given up too early has already started a
        // recording, which would otherwise run on with no finger down. Only the marking as done
        // waits for a hold of full length, so a short try leaves the hint to be shown again.
        if (self->coachMarkHoldPressed_) {
            self->coachMarkHoldPressed_ = false;
            if (self->buttonRecord_)
                self->buttonRecord_->sendActionsForControlEvents(kit::Control::TouchUpInside);
        }
        if (completed)
            self->completeCoachMark(self->chatBotRecordCoachMark_);
    });
}

void ChatBotViewController::showTranslationsPeekCoachMark()
{
    if (!coachMarkView_)
        return;
    if (chatBotTranslationsPeekCoachMark_.done()) {
        coachMarkView_->hide();
        return;
    }
    // Works like the record hint, holding the real button through its own actions, but also
    // highlights the suggestions, where the translations appear during the hold. The settings that
    // follow must come after prepareCoachMark, which would reset the highlight and the position.
    prepareCoachMark(CoachMarkView::Hold, buttonTranslationsPeek_, text("COACHMARK_BOT_TRANSLATIONS_PEEK"), 1);
    coachMarkView_->setTargetCornerRadius(IOUtilitiesGlobals::getValueByDeviceForPad(16, 10));
    coachMarkView_->setHighlightView(viewSuggestions_);
    // Below: above the button the text would lie over the uncovered suggestions.
    coachMarkView_->setTargetDescriptionPreferredPosition(1);
    coachMarkView_->setTargetMinimumHoldDuration(0.2);
    QPointer<ChatBotViewController> self(this);
    coachMarkHoldPressed_ = false;
    auto start = [self] {
        if (!self || !self->buttonTranslationsPeek_)
            return;
        self->coachMarkHoldPressed_ = true;
        self->buttonTranslationsPeek_->sendActionsForControlEvents(kit::Control::TouchDown);
    };
    coachMarkView_->showWithDelay(0, start, {}, [self](bool completed) {
        if (!self)
            return;
        // As with recording, the button is let go even when the hold was too short; otherwise the
        // peek would stay on after the finger had left.
        if (self->coachMarkHoldPressed_) {
            self->coachMarkHoldPressed_ = false;
            if (self->buttonTranslationsPeek_)
                self->buttonTranslationsPeek_->sendActionsForControlEvents(kit::Control::TouchUpInside);
        }
        if (completed)
            self->completeCoachMark(self->chatBotTranslationsPeekCoachMark_);
    });
}

void ChatBotViewController::onInfoTap(kit::Button *)
{
    // The keyboard goes first because showing it fades out the suggestions, which are the target
    // of the first hint.
    closeKeyboard();
    // All three marks are cleared and saved before the first hint is called, since
    // showSuggestionsCoachMark only hides the overlay when its mark is done. The cleared state is
    // stored, so hints not reached now are still due when showNextCoachMark is next called.
    for (CoachMark *mark : {&chatBotSuggestionsCoachMark_, &chatBotRecordCoachMark_, &chatBotTranslationsPeekCoachMark_}) {
        mark->setDone(false);
        mark->saveObject();
    }
    showSuggestionsCoachMark();
}
