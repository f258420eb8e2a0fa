/*
 * Plays the lines of a conversation, records the learner's own voice for them and plays the whole
 * exchange back. loadView builds the bare views and loadViews fills them, after which cards,
 * controls and the shared AudioMng report back here as delegates. A take travels from
 * didChangeRecordState through didFinishRecordingAtFilePath and convertFileToMP3 to
 * didConvertRecording, which unlocks the following card. Most handlers branch on controlState(),
 * where 0 is work on one line and 1 is play-all with expanded cards, and act on the selected card.
 * The same screen serves the tutorial, with fixed lines and no background music.
 */
#include "conversations/ConversationViewController.h"

#include "conversations/ConversationCardViewController.h"
#include "conversations/ConversationControlsBarView.h"
#include "conversations/ConversationControlsViewController.h"
#include "conversations/TutorialIntroDescriptionView.h"
#include "conversations/records/ConversationItemRecorded.h"
#include "progress/LearningUnitLog.h"
#include "server/TimeSpentManager.h"
#include "server/UserManager.h"
#include "shell/AppLinks.h"
#include "shell/CoachMarkView.h"
#include "shell/ControllerManager.h"
#include "speech/AudioMng.h"
#include "store/CacheManager.h"
#include "store/MultiLang.h"
#include "store/PreferencesManager.h"
#include "store/ScreenResources.h"
#include "store/Util.h"
#include "toolkit/bars/AudioProgressView.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/graphics/ImageIOUtilities.h"
#include "toolkit/graphics/ImageKVXUtilities.h"
#include "toolkit/views/CategoryLessonAnimator.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/foundation/Device.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/media/Mp3Encoder.h"
#include "kit/screens/AlertView.h"
#include "kit/services/CrashReporter.h"

#include <QDebug>
#include <QFileInfo>

namespace {

// Holds the strings "YES" or "NO", not a boolean. loadHeaderView tests for "NO" alone, so a
// learner who has never touched the button gets music.
const QString kBackgroundMusicKey = QStringLiteral("isBackgroundMusicOn");

using ScreenResources::deviceImage;

// The header's parts for the device, in the screen's points.
struct HeaderLayout
{
    // Shared by the blurred strip and the tinted header, and also the y at which the scrolling
    // content and the progress bar begin.
    double height;
    QRectF close;
    QRectF music;
    double titleFont;
};

// The music button mirrors the close button: its x is the screen width less the left margin and
// the button's own width. On a 320 point wide phone in the last branch that is 320 - 40 = 280, so
// it ends at 314 and leaves the same 6 points as on the left.
HeaderLayout headerLayoutFor(const QSizeF &screen)
{
    const double w = screen.width();
    if (IOUtilitiesGlobals::isPad())
        return {110, QRectF(16, 40, 50, 50), QRectF(w - 66, 40, 50, 50), 30};
    if (IOUtilitiesGlobals::isPhone4())
        return {58, QRectF(6, 20, 34, 34), QRectF(w - 40, 20, 34, 34), 19};
    return {66, QRectF(6, 24, 34, 34), QRectF(w - 40, 24, 34, 34), 20};
}

// How a recorded line is kept: mono, LAME's fastest quality, its default variable bit rate.
kit::Mp3Settings recordingMp3Settings()
{
    kit::Mp3Settings settings;
    settings.channels = 1;
    settings.quality = 9;
    settings.variableBitRate = true;
    settings.vbrQuality = 4;
    return settings;
}

} // namespace

// Takes the shared managers and sets plain values, but touches no view, because views do not exist
// until loadView.
ConversationViewController::ConversationViewController()
    : controllerManager_(&ControllerManager::sharedManager())
    , preferencesManager_(&PreferencesManager::sharedManager())
    , timeSpentManager_(&TimeSpentManager::sharedTimeSpentManager())
    , userManager_(&UserManager::sharedManager())
    , animator_(std::make_shared<CategoryLessonAnimator>())
{
    continueButtonMargin_ = IOUtilitiesGlobals::getValueByDeviceForPhone(10);
    coachMarkSmallPadding_ = IOUtilitiesGlobals::getValueByDeviceForPhone(4);
    coachMarkLargePadding_ = IOUtilitiesGlobals::getValueByDeviceForPhone(8);
    // Speed 0 is the starting point; playSoundWithType flips between 0 and 1 as the original is
    // played again.
    currentSoundPlaySpeed_ = 0;
    // The card measures are static and shared by the cards, so they are computed here, ahead of
    // loadConversationCards, which sizes the scroll view from them.
    ConversationCardViewController::computeLayoutValues();
    // Asked for the animator of its own presentation, which starts before its view loads.
    setTransitioningDelegate(this);
}

// The managers are shared and outlive the screen. Their delegate is cleared just when it is still
// this object, since another screen may have registered itself in the meantime.
ConversationViewController::~ConversationViewController()
{
    if (timeSpentManager_->delegate() == this)
        timeSpentManager_->setDelegate(nullptr);
    AudioMng &audio = AudioMng::sharedInstance();
    if (audio.delegate() == this) {
        // Gone without its close: a hold under way must not go on recording for nobody.
        audio.setDelegate(nullptr);
        // With the delegate cleared first, discarding cannot call didDiscardRecording on an object
        // that is being destroyed.
        audio.discardRecording();
    }
    // A card can outlive the screen, because the encoder's callback in convertFileToMP3 holds a
    // shared pointer to it. Its way back to this object has to be cut.
    for (const auto &card : std::as_const(conversationCardViewControllers_))
        card->setDelegate(nullptr);
    if (conversationControlsViewController_)
        conversationControlsViewController_->setDelegate(nullptr);
    if (tutorialIntroDescriptionView_)
        tutorialIntroDescriptionView_->setDelegate(nullptr);
}

bool ConversationViewController::isTutorial() const { return controllerManager_->isTutorialIntro(); }

// Reads 0, the line-by-line state, while the controls have not been created yet.
int ConversationViewController::controlState() const
{
    return conversationControlsViewController_ ? conversationControlsViewController_->controlState() : 0;
}

// ---- Building the screen ----

void ConversationViewController::loadView()
{
    SuperViewController::loadView();
    buildViews();
}

// The order of the addSubview calls is the stacking order: background, scrolling cards, blurred
// strip, tinted header, progress bar. loadControlsViewController later adds the controls on top of
// these.
void ConversationViewController::buildViews()
{
    const QSizeF screen = kit::Device::screenSize();
    const HeaderLayout layout = headerLayoutFor(screen);
    kit::View *root = view();
    root->setFrame(QRectF(QPointF(), screen));
    root->setBackgroundColor(Qt::black);
    root->setClipsToBounds(true);

    imageViewBackground_ = new kit::ImageView(QRectF(QPointF(), screen));
    imageViewBackground_->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
    root->addSubview(imageViewBackground_);

    scrollViewContent_ = new kit::ScrollView(QRectF(0, layout.height, screen.width(), screen.height() - layout.height));
    scrollViewContent_->setAutoresizingMask(kit::View::FlexibleWidth);
    root->addSubview(scrollViewContent_);

    imageViewBlurredHeader_ = new kit::ImageView(QRectF(0, 0, screen.width(), layout.height));
    imageViewBlurredHeader_->setClipsToBounds(true);
    root->addSubview(imageViewBlurredHeader_);
    viewHeader_ = new kit::View(QRectF(0, 0, screen.width(), layout.height));
    // An alpha of 40 out of 255 is about 16 percent black, which darkens the strip behind the
    // title but leaves the blurred picture visible.
    viewHeader_->setBackgroundColor(QColor(0, 0, 0, 40));
    root->addSubview(viewHeader_);
    auto *hairline = new kit::View(QRectF(0, layout.height - 1, screen.width(), 1));
    hairline->setBackgroundColor(QColor(255, 255, 255, 50));
    hairline->setAutoresizingMask(kit::View::FlexibleWidth);
    viewHeader_->addSubview(hairline);

    buttonClose_ = kit::Button::withType(kit::Button::Type::Custom);
    buttonClose_->setFrame(layout.close);
    buttonClose_->setImage(deviceImage(QStringLiteral("quit_btn")), kit::Control::Normal);
    buttonClose_->addTarget(this, [this](kit::Control *) { onCloseTap(buttonClose_); }, kit::Control::TouchUpInside);
    viewHeader_->addSubview(buttonClose_);

    buttonBackgroundMusic_ = kit::Button::withType(kit::Button::Type::Custom);
    buttonBackgroundMusic_->setFrame(layout.music);
    buttonBackgroundMusic_->setImage(deviceImage(QStringLiteral("conversation_music_off")), kit::Control::Normal);
    buttonBackgroundMusic_->setImage(deviceImage(QStringLiteral("conversation_music_on")), kit::Control::Selected);
    buttonBackgroundMusic_->addTarget(this, [this](kit::Control *) { onBackgroundMusicTap(buttonBackgroundMusic_); },
                                      kit::Control::TouchUpInside);
    viewHeader_->addSubview(buttonBackgroundMusic_);

    // The title keeps the same margin on both sides so that it is centred on the screen and clears
    // both buttons. On a 320 point wide phone with the close button at 6 and 34 wide, titleX is 48
    // and the width is 320 - 96 = 224.
    const double titleX = layout.close.right() + 8;
    labelTitle_ = new kit::Label(QRectF(titleX, layout.close.y(), screen.width() - 2 * titleX, layout.close.height()));
    labelTitle_->setTextAlignment(kit::TextAlignment::Center);
    labelTitle_->setTextColor(Qt::white);
    labelTitle_->setFont(KVXUtilities::regularFontWithSize(layout.titleFont));
    labelTitle_->setAdjustsFontSizeToFitWidth(true);
    viewHeader_->addSubview(labelTitle_);

    audioProgressView_ =
        new AudioProgressView(QRectF(0, layout.height, screen.width(), IOUtilitiesGlobals::getValueByDeviceForPad(4, 2)));
    root->addSubview(audioProgressView_);
}

void ConversationViewController::viewDidLoad()
{
    // Set ahead of the base class's viewDidLoad, so that the flag is already in place when that
    // runs.
    setLoadViewsOnLoad(true);
    IOUtilities::set(view(), kit::Device::screenSize().height(), IOUtilities::FrameHeight);
    SuperViewController::viewDidLoad();
    kit::CrashReporter::shared().leaveBreadcrumb(
        QStringLiteral("category '%1' > conversation '%2'").arg(getCategoryId()).arg(getLessonId()));
}

// The order matters. The resource row names the background sound for the header, the blurred image
// is cropped by both the header and the controls, and the cards are handed a pointer to the
// controls, so each of these has to come before its users.
void ConversationViewController::loadViews()
{
    SuperViewController::loadViews();
    conversationResourceItem_ = MultiLang::getConversationResourceItem(getLessonId());
    loadDelegates();
    loadBackgroundImage();
    loadHeaderView();
    loadControlsViewController();
    loadContentScrollView();
    loadConversationCards();
    if (isTutorial()) {
        loadTutorialIntro();
    } else {
        loadCoachMarks();
        loadUserActivity();
    }
    // Swaps the weight from regular to light and keeps the point size that headerLayoutFor chose.
    labelTitle_->setFont(KVXUtilities::lightFontWithSize(labelTitle_->font().pointSizeF()));
}

// These managers hold one delegate at a time, so loading this screen takes their events over from
// whoever had them. The destructor and unloadAudioManager give them up again.
void ConversationViewController::loadDelegates()
{
    if (AudioMng *audio = audioManager())
        audio->setDelegate(this);
    setTransitioningDelegate(this);
    timeSpentManager_->setDelegate(this);
}

void ConversationViewController::loadBackgroundImage()
{
    const kit::Image background = getConversationBackgroundImage();
    imageViewBackground_->setImage(background);
    imageViewBackground_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    imageViewBackground_->setClipsToBounds(true);
    // Made once per category and kept as JPEG for the next time.
    blurredImage_ = KVXUtilities::blurredImageCachedAt(Util::getBlurredImagePathForConversationInCategory(getCategoryId()), background);
}

void ConversationViewController::loadHeaderView()
{
    if (!isTutorial()) {
        // A conversation without a resource row passes an empty path.
        playIAPBackground(conversationResourceItem_ ? conversationResourceItem_->value(QStringLiteral("background_sound")) : QString());
        QString musicOn = kit::UserDefaults::standard().stringForKey(kBackgroundMusicKey);
        // Switched-off sound effects silence the music for this visit but do not overwrite the
        // stored choice, so it applies again once the effects are back on.
        if (!preferencesManager_->isActivePreferenceWithId(PreferencesManager::SoundEffects))
            musicOn = QStringLiteral("NO");
        // The music has been handed to the player above and is merely paused here, so that
        // onBackgroundMusicTap can continue it later. The button's selected state then stands for
        // "music wanted", and didFinishRecordingAtFilePath relies on it too.
        if (musicOn == QLatin1String("NO")) {
            if (AudioMng *audio = audioManager())
                audio->pauseBackgroundAudio();
        } else {
            buttonBackgroundMusic_->setSelected(true);
        }
        // Full volume for music and lines while the screen is open; unloadAudioManager restores
        // the former levels.
        if (AudioMng *audio = audioManager()) {
            audio->setVolume4Background(1.0f);
            audio->setVolume4Sound(1.0f);
        }
    }
    labelTitle_->setText(sqlText(MultiLang::localizedConversationItem(getLessonId()), QStringLiteral("name")));
    // Cropping with the header's own frame makes the blurred strip line up with the part of the
    // background it covers.
    imageViewBlurredHeader_->setImage(IOUtilities::getImageCroppedToFrame(blurredImage_, viewHeader_->frame()));
}

// In the tutorial the controls are created and wired but not added to this view.
void ConversationViewController::loadControlsViewController()
{
    conversationControlsViewController_ = std::make_shared<ConversationControlsViewController>();
    conversationControlsViewController_->setDelegate(this);
    kit::View *controlsView = conversationControlsViewController_->view();
    if (!isTutorial()) {
        addChildViewController(conversationControlsViewController_);
        // One point is added so that the bar reaches just past the lower edge: in a view 568 high,
        // a bar of 100 starts at 469 and ends at 569.
        IOUtilities::set(controlsView, view()->bounds().height() - controlsView->frame().height() + 1, IOUtilities::FrameY);
        view()->addSubview(controlsView);
        conversationControlsViewController_->didMoveToParentViewController(this);
    }
    if (kit::ImageView *blurred = conversationControlsViewController_->imageViewBlurred()) {
        // With a superview the bar's place is measured in this screen's coordinates. Without one,
        // as in the tutorial, there is nothing to convert against and the bar's own frame is used.
        const QRectF bar = controlsView->superview()
                               ? IOUtilities::getAbsoluteFrameInView(conversationControlsViewController_->getConversationControlsBarView(), view())
                               : conversationControlsViewController_->getConversationControlsBarView()->frame();
        blurred->setImage(IOUtilities::getImageCroppedToFrame(blurredImage_, bar));
    }
}

void ConversationViewController::loadContentScrollView() { scrollViewContent_->setShowsVerticalScrollIndicator(false); }

// Brings tutorial lines and stored lines into the same row shape, then builds one card per row in
// order. A card's index therefore equals its position in conversationCardViewControllers_, which
// getNextConversationCard depends on.
void ConversationViewController::loadConversationCards()
{
    QList<QVariantMap> rows;
    if (isTutorial()) {
        struct Line
        {
            int id;
            int sentence;
            const char *emoji;
        };
        // The tutorial's lines are fixed here instead of being read from MultiLang. The emoji
        // stays a text code until the card receives it.
        static constexpr Line kLines[] = {{1, 8103, "1F603"},  {2, 10044, "1F603"}, {3, 9177, "1F914"},
                                          {4, 10223, "1F375"}, {5, 10224, "2615"},  {6, 9361, "1F642"}};
        QVariantList items;
        for (const Line &line : kLines) {
            const QVariantMap row{{QStringLiteral("id"), line.id},
                                  {QStringLiteral("sentence_id"), line.sentence},
                                  {QStringLiteral("emoji"), QString::fromLatin1(line.emoji)}};
            rows << row;
            items << row;
        }
        // The same rows are handed to the controller manager, so that other users of the
        // tutorial's lines see the ids and order used here.
        controllerManager_->setTutorialIntroConversationItems(items);
    } else {
        for (const SQLRow &line : MultiLang::getItemsOfConversation(getLessonId())) {
            rows << QVariantMap{{QStringLiteral("id"), line.value(QStringLiteral("id"))},
                                {QStringLiteral("sentence_id"), line.value(QStringLiteral("sentence_id"))}};
        }
    }

    const double n = double(rows.size());
    const double collapsed = ConversationCardViewController::conversationCardCollapsedHeight();
    const double expanded = ConversationCardViewController::conversationCardExpandedHeight();
    const double delta = ConversationCardViewController::conversationCardHeightDelta();
    const double spacing = ConversationCardViewController::conversationCardSpacing();
    // Room for one opened card plus one collapsed slot more than there are lines. If collapsed
    // were 60, spacing 10 and delta 90, six lines would need 90 + 70 * 7 = 580.
    recordScrollViewContentHeight_ = delta + (collapsed + spacing) * (n + 1);
    // Here the whole set is expanded. If expanded were 150 and spacing 10, six lines would take 6
    // * 160 = 960, with delta added outside the tutorial.
    playAllScrollViewContentHeight_ = n * (expanded + spacing) + (isTutorial() ? 0 : delta);
    scrollViewContent_->setContentSize(QSizeF(scrollViewContent_->bounds().width(), recordScrollViewContentHeight_));
    conversationCardViewControllers_.clear();

    const int language = int(MultiLang::getTargetLanguage());
    const int conversation = getLessonId();
    bool currentChosen = false;
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantMap &row = rows.at(i);
        const int item = row.value(QStringLiteral("id")).toInt();
        auto card = std::make_shared<ConversationCardViewController>();
        // A stored record is used as it is. For a line that has none, a new one is filled in
        // memory from the row, and nothing in this method saves it.
        std::optional<ConversationItemRecorded> stored =
            ConversationItemRecorded::getConversationItemRecordedByLanguage(language, conversation, item);
        ConversationItemRecorded record;
        if (stored) {
            record = *stored;
        } else {
            record.setTargetLanguage(language);
            record.setConversationId(conversation);
            record.setConversationItemId(item);
            record.setWordId(row.value(QStringLiteral("sentence_id")).toInt());
        }
        card->setDelegate(this);
        card->setCardIndex(i);
        card->setTutorialIntroEmoji(row.value(QStringLiteral("emoji")).toString());
        card->setCategoryId(getCategoryId());
        card->setConversationItemRecorded(record);
        card->setConversationControlsViewController(conversationControlsViewController_.get());
        // The first line without a recording becomes the one to work on. With the first two of
        // four lines recorded, index 2 is enabled and made current, and index 3 is left as
        // created.
        if (!currentChosen && !card->recordingExists()) {
            card->setEnabled(true);
            card->setCurrent(true);
            currentConversationCardViewController_ = card.get();
            currentChosen = true;
        }
        // A line opens once the line before it is recorded. The current card is appended at the
        // end of the loop body, so last() is still the previous card here.
        if (i > 0 && conversationCardViewControllers_.last()->recordingExists())
            card->setEnabled(true);
        addChildViewController(card);
        IOUtilities::set(card->view(), recordPosition(i), IOUtilities::FrameY);
        scrollViewContent_->addSubview(card->view());
        card->didMoveToParentViewController(this);
        conversationCardViewControllers_ << card;
    }
    // Reached when no line lacks a recording: the first card is then chosen and play-all is
    // offered. An empty conversation leaves a null pointer, which
    // selectConversationCardViewController ignores.
    if (!currentChosen) {
        currentConversationCardViewController_ =
            conversationCardViewControllers_.isEmpty() ? nullptr : conversationCardViewControllers_.first().get();
        conversationControlsViewController_->setPlayAllHidden(false);
    }
}

void ConversationViewController::loadUserActivity()
{
    const int category = getCategoryId();
    AppLinks::categoryUnitActivity(QStringLiteral("conversation"), AppLinks::categoryUnitTitle(category, QStringLiteral("CATEGORY_DIALOGUE")),
                                   category, QStringLiteral("conversationId"), getLessonId(), QStringLiteral("dialogues"), conversationIndex_)
        .becomeCurrent();
}

void ConversationViewController::viewDidAppear(bool animated)
{
    SuperViewController::viewDidAppear(animated);
    // The view can appear again, for instance after something covered it. Selecting a card and
    // showing coach marks belong to the first appearance and would otherwise undo the learner's
    // place.
    if (appeared_)
        return;
    appeared_ = true;
    if (isTutorial()) {
        // The tutorial starts after a short pause and does not select a card here. The weak
        // pointer covers a screen that is closed within those 0.4 seconds.
        QPointer<ConversationViewController> self(this);
        kit::after(0.4, [self] {
            if (self)
                self->tutorialIntroDescriptionDidHide();
        }, this);
        return;
    }
    selectConversationCardViewController(currentConversationCardViewController_, true);
    // At most one coach mark is shown per appearance, and the one about recording has to be done
    // before the one about play-all gets its turn.
    if (!conversationRecordCoachMark_.done())
        showRecordCoachMark();
    else if (!conversationPlayAllCoachMark_.done())
        showPlayAllCoachMark();
}

void ConversationViewController::unloadViews()
{
    // Lets go of the audio before the views go, so that the end of a sound is no longer reported
    // to a screen without views.
    unloadAudioManager();
    SuperViewController::unloadViews();
}

// ---- For the tutorial screen ----

ConversationCardViewController *ConversationViewController::getConversationCardViewControllerAtIndex(int index) const
{
    // Callers may ask for one past the last card; the null result is how they learn that there is
    // no next line.
    if (index < 0 || index >= conversationCardViewControllers_.size())
        return nullptr;
    return conversationCardViewControllers_.at(index).get();
}

void ConversationViewController::hideBackgroundImage() { imageViewBackground_->setHidden(true); }

void ConversationViewController::setTitleText(const QString &text)
{
    if (labelTitle_)
        labelTitle_->setText(text);
}

// ---- Cards ----

void ConversationViewController::selectConversationCardViewController(ConversationCardViewController *card, bool animated)
{
    if (!card)
        return;
    // Selecting a card, even the one already selected, makes the next play of the original start
    // at speed 0 again.
    currentSoundPlaySpeed_ = 0;
    centerConversationCardViewController(card, animated);
    ConversationControlsViewController *controls = conversationControlsViewController_.get();
    // Tapping the selected card again skips this block, so an error notice or the record
    // invitation that belongs to the line stays visible.
    if (card != selectedConversationCardViewController_) {
        if (selectedConversationCardViewController_)
            selectedConversationCardViewController_->setSelected(false);
        card->setSelected(true);
        controls->hideRecordTapErrorView();
        controls->setRecordNotifyHidden(true);
    }
    // The pointer still names the previous card at this point, so it is the line being left whose
    // halos are put out. Moving the assignment above this would leave them pulsing until their
    // timer ends.
    if (selectedConversationCardViewController_) {
        selectedConversationCardViewController_->setWhitePulsingHaloLayerHidden(true, kSoundOriginal);
        selectedConversationCardViewController_->setWhitePulsingHaloLayerHidden(true, kSoundRecorded);
    }
    selectedConversationCardViewController_ = card;
    // In play-all the controls keep their own look; in the line-by-line state they take the card's
    // style, and the second argument tells whether a recording exists.
    if (controlState() == 0)
        controls->setControlStyle(card->getPlayControlStyle(), card->recordingExists() ? 1 : 0, 1);
    // Comes after the assignment because it judges the newly selected card.
    updateNextButtonHidden();
}

// The button needs three things: the line-by-line state, a recording on the selected line and an
// enabled line after it. Selection and the end of a fresh recording's playback both call this, as
// either can change the answer.
void ConversationViewController::updateNextButtonHidden()
{
    ConversationCardViewController *next = getNextConversationCard();
    const bool shown = controlState() == 0 && selectedConversationCardViewController_ &&
                       selectedConversationCardViewController_->recordingExists() && next && next->enabled();
    conversationControlsViewController_->setNextButtonHidden(!shown);
}

ConversationCardViewController *ConversationViewController::getNextConversationCard() const
{
    if (!selectedConversationCardViewController_)
        return nullptr;
    // On the last of six cards this asks for index 6, which is out of range and comes back as
    // null.
    return getConversationCardViewControllerAtIndex(selectedConversationCardViewController_->cardIndex() + 1);
}

void ConversationViewController::selectNextConversationCardViewController()
{
    ConversationCardViewController *next = getNextConversationCard();
    if (!next)
        return;
    selectConversationCardViewController(next, true);
    // Outside play-all the new line is just selected. In play-all it is also played after a pause,
    // and didFinishPlayingFromFilePath calls back in here when it ends, which is what drives the
    // sequence.
    if (controlState() != 1)
        return;
    QPointer<ConversationCardViewController> card(next);
    kit::after(kNextLineDelay, [card] {
        if (card)
            card->triggerSoundPlay();
    }, this);
}

// True for an empty list as well. didConvertRecording asks this after it has made sure of a card
// from the list.
bool ConversationViewController::allCardsRecorded() const
{
    for (const auto &card : conversationCardViewControllers_)
        if (!card->recordingExists())
            return false;
    return true;
}

// ---- Sound ----

double ConversationViewController::getSoundFileDuration(int type, ConversationCardViewController *card) const
{
    // No card or an unknown type gives 0, so timers based on the result run out at once. The
    // length of the original depends on currentSoundPlaySpeed_ at the moment of asking.
    if (!card)
        return 0;
    if (type == kSoundRecorded)
        return AudioMng::sharedInstance().getAudioOnDeviceDuration(card->getRecordedFilePath());
    if (type == kSoundOriginal)
        return audioDurationIAP(card->getOriginalFilePath(), currentSoundPlaySpeed_);
    return 0;
}

void ConversationViewController::playSoundWithType(int type, ConversationCardViewController *card)
{
    if (!card)
        return;
    // Measured before the speed is flipped below; afterwards the result would be the length at the
    // other speed, and the halo and progress bar would not match the sound.
    const double duration = getSoundFileDuration(type, card);
    if (type == kSoundRecorded) {
        if (AudioMng *audio = audioManager())
            audio->playAudioOnDevice(card->getRecordedFilePath());
        currentSoundPlaySpeed_ = 0;
    } else if (type == kSoundOriginal) {
        playIAPAudio(card->getOriginalFilePath(), currentSoundPlaySpeed_);
        // Repeated plays of the original alternate between speeds 0, 1, 0 and so on. Playing the
        // recording or selecting a card starts again at 0.
        currentSoundPlaySpeed_ = currentSoundPlaySpeed_ == 0 ? 1 : 0;
        const ConversationItemRecorded &record = card->conversationItemRecorded();
        if (isTutorial()) {
            // The tutorial adds what was newly learned to running totals on the controller
            // manager. An empty result leaves the totals as they are.
            if (const std::optional<QVariantMap> added = Util::addLearnedTextResourcesFromScreen(1, 0, record.wordId())) {
                controllerManager_->setAddedLearnedWordsCount(controllerManager_->addedLearnedWordsCount() +
                                                              added->value(QStringLiteral("addedLearnedWordsCount")).toInt());
                controllerManager_->setAddedLearnedPhrasesCount(controllerManager_->addedLearnedPhrasesCount() +
                                                                added->value(QStringLiteral("addedLearnedPhrasesCount")).toInt());
            }
        } else {
            Util::addLearnedTextResourcesFromConversation(record.conversationId(), record.conversationItemId(),
                                                          int(MultiLang::getTargetLanguage()));
        }
    }

    const int halo = type == kSoundRecorded ? kSoundRecorded : kSoundOriginal;
    // Remembered now because the state may change while the line plays. The timer must hide the
    // controls' halo exactly when it was shown here.
    const bool controlsHalo = controlState() == 0;
    card->setWhitePulsingHaloLayerHidden(false, halo);
    if (controlsHalo)
        conversationControlsViewController_->setWhitePulsingHaloLayerHidden(false, halo);
    // The views may be gone (the screen unloaded) while a line's step still runs.
    if (audioProgressView_)
        audioProgressView_->animateProgressWithDuration(duration);

    QPointer<ConversationCardViewController> weakCard(card);
    QPointer<ConversationControlsViewController> controls(conversationControlsViewController_.get());
    // Decided when the sound starts, so the timer acts on whether the line had a recording at that
    // moment.
    const bool invite = type == kSoundOriginal && !card->recordingExists();
    // The halo ends by the measured duration and not by an audio event. Card and controls are held
    // weakly, since either may be gone by then.
    kit::after(duration, [weakCard, controls, halo, controlsHalo, invite] {
        if (weakCard)
            weakCard->setWhitePulsingHaloLayerHidden(true, halo);
        if (controls && controlsHalo)
            controls->setWhitePulsingHaloLayerHidden(true, halo);
        // The line was heard and has no recording yet: the record button invites the learner.
        if (controls && invite)
            controls->setRecordNotifyHidden(false);
    }, this);
}

void ConversationViewController::didTriggerSoundPlayWithType(int type, ConversationCardViewController *card)
{
    playSoundWithType(type, card);
}

void ConversationViewController::didTapConversationCardViewController(ConversationCardViewController *card)
{
    selectConversationCardViewController(card, true);
}

// ---- Controls ----

void ConversationViewController::didChangeControlState(int state)
{
    if (state == 1)
        expandAllCards();
    else if (state == 0)
        collapseAllCards();
}

// State 1 means stopped and state 0 means playing. Going back to 0 triggers the selected line from
// the card; it does not resume the sound at the point where it was stopped.
void ConversationViewController::didChangePlayAllState(int state)
{
    if (state == 1) {
        if (AudioMng *audio = audioManager())
            audio->stopAudio();
    } else if (state == 0 && selectedConversationCardViewController_) {
        selectedConversationCardViewController_->triggerSoundPlay();
    }
}

void ConversationViewController::didTapPlayControlWithType(int type, int style)
{
    // In play-all a tap chooses which voice that side uses. The cards of the matching side are
    // redrawn and no sound is started.
    if (controlState() == 1) {
        // The cards of that side read the new choice from the controls.
        for (const auto &card : std::as_const(conversationCardViewControllers_))
            if (card->cardStyle() == type)
                card->updateViewsAnimated(false);
        return;
    }
    // On a single line the control's style decides: 0 plays the original, 1 and 2 play the
    // recording, and another value leaves the tapped type as it is.
    int sound = type;
    if (style == 0)
        sound = kSoundOriginal;
    else if (style == 1 || style == 2)
        sound = kSoundRecorded;
    if (selectedConversationCardViewController_)
        selectedConversationCardViewController_->triggerSoundPlayWithType(sound);
}

void ConversationViewController::didTapNextButton() { selectNextConversationCardViewController(); }

void ConversationViewController::didFinishPlayingFromFilePath(const QString & /*path*/)
{
    // Play-all goes on from the line that just ended; a sound of nobody's line leads nowhere.
    if (controlState() == 0 || conversationControlsViewController_->playAllState() == 1 || !selectedConversationCardViewController_)
        return;
    if (hasNextConversationCardViewController()) {
        selectNextConversationCardViewController();
        return;
    }
    // No line is left, so play-all goes to its stopped state. The selection stays on the last
    // card.
    conversationControlsViewController_->setPlayAllState(1);
    if (isTutorial()) {
        QPointer<ConversationViewController> self(this);
        kit::after(0.2, [self] {
            if (self)
                self->showContinueButton();
        }, this);
    }
}

// ---- Recording ----

void ConversationViewController::didChangeRecordState(int state)
{
    // State 0 starts a hold, 1 ends it and keeps the take, 2 ends it and drops the take.
    AudioMng *audio = audioManager();
    if (state == 0) {
        // A new recording: whatever the last stop said no longer applies (a recording ended by the
        // time limit is kept).
        isRecordingCancelled_ = false;
        ConversationCardViewController *card = selectedConversationCardViewController_;
        if (!card || !audio)
            return;
        card->setRecordingDotHidden(false);
        const QString path = card->getRecordingFilePath();
        // The line's sound and the music are silenced before the microphone opens, so that they do
        // not end up in the take. didFinishRecordingAtFilePath brings the music back.
        audio->stopAudio();
        audio->pauseBackgroundAudio();
        if (audioProgressView_) {
            audioProgressView_->stopAnimation();
            audioProgressView_->resetProgress();
        }
        // The sound was cut short, so the timers meant to hide these halos may still be waiting.
        for (int type : {kSoundOriginal, kSoundRecorded}) {
            card->setWhitePulsingHaloLayerHidden(true, type);
            conversationControlsViewController_->setWhitePulsingHaloLayerHidden(true, type);
        }
        // Keeps a shared reference to the card being recorded, so that selecting another card
        // during the hold does not change which one has its recording dot cleared.
        for (const auto &owned : std::as_const(conversationCardViewControllers_))
            if (owned.get() == card)
                recordingConversationCardViewController_ = owned;
        audio->recordToFilePath(path);
    } else if (state == 1 || state == 2) {
        // Set before stopRecord, because didFinishRecordingAtFilePath reads it to choose between
        // deleting and converting, and that report may follow from the call itself.
        isRecordingCancelled_ = state == 2;
        if (audio)
            audio->stopRecord();
        if (ConversationCardViewController *card = recordingCard())
            card->setRecordingDotHidden(true);
        conversationControlsViewController_->setRecordNotifyHidden(true);
    }
}

// The card of the running hold comes first; with no hold remembered, the selected card stands in,
// and that may be null.
ConversationCardViewController *ConversationViewController::recordingCard() const
{
    return recordingConversationCardViewController_ ? recordingConversationCardViewController_.get()
                                                    : selectedConversationCardViewController_.data();
}

void ConversationViewController::didFinishRecordingAtFilePath(const QString &path)
{
    // Runs for kept and cancelled takes alike, so music the learner wants returns in both cases.
    // The button may already be gone if the views were unloaded.
    if (buttonBackgroundMusic_ && buttonBackgroundMusic_->isSelected()) {
        if (AudioMng *audio = audioManager())
            audio->continueBackgroundAudio();
    }
    // A cancelled recording is never converted, so nothing else would delete it.
    if (isRecordingCancelled_)
        Util::deleteFile(path);
    else
        convertFileToMP3(path);
}

void ConversationViewController::didDiscardRecording()
{
    // Should a finish report still arrive for this take, the flag makes it delete the file instead
    // of converting it.
    isRecordingCancelled_ = true;
    if (conversationControlsViewController_)
        conversationControlsViewController_->cancelHold();
    if (ConversationCardViewController *card = recordingCard())
        card->setRecordingDotHidden(true);
    // Released last, because recordingCard() above would otherwise fall back to the selected card
    // and clear the dot on the wrong one.
    recordingConversationCardViewController_.reset();
}

void ConversationViewController::convertFileToMP3(const QString &recordingPath)
{
    QString mp3Path = recordingPath;
    // The result lies beside the take under the same name: "line3.caf" becomes "line3.mp3".
    mp3Path.replace(QLatin1String(".caf"), QLatin1String(".mp3"));
    // The card is found by its recording path and not by the selection, which may have moved on
    // since the hold began. If none matches, the pointer stays null and didConvertRecording merely
    // unlocks the button.
    std::shared_ptr<ConversationCardViewController> card;
    for (const auto &owned : std::as_const(conversationCardViewControllers_))
        if (owned->getRecordingFilePath() == recordingPath)
            card = owned;
    recordingConversationCardViewController_.reset();

    // The record button stays blocked until didConvertRecording, so a new take cannot be started
    // from it while this file is still being read.
    converting_ = true;
    if (kit::Button *record = conversationControlsViewController_->buttonRecord())
        record->setUserInteractionEnabled(false);
    // The screen is held weakly and the card strongly: the screen may close during encoding, but
    // the card must survive to be marked as recorded.
    QPointer<ConversationViewController> self(this);
    kit::Mp3Encoder::encodeFileAsync(recordingPath, mp3Path, recordingMp3Settings(),
                                     [self, card, recordingPath, mp3Path](bool ok, const QString &error) {
                                         // The raw take goes whether or not encoding worked, so
                                         // after a failure the learner has to record the line
                                         // again.
                                         Util::deleteFile(recordingPath);
                                         if (ok)
                                             qInfo("CONV: %s:%d %s mp3 created: %s", qPrintable(QFileInfo(QStringLiteral(__FILE__)).fileName()),
                                                   __LINE__, "convertFileToMP3", qPrintable(mp3Path));
                                         if (self) {
                                             self->didConvertRecording(card, ok, error);
                                         } else if (ok && card) {
                                             // The screen closed meanwhile: the line is still the learner's.
                                             card->setRecorded();
                                         }
                                     });
}

void ConversationViewController::didConvertRecording(const std::shared_ptr<ConversationCardViewController> &card, bool ok,
                                                     const QString &error)
{
    // Undone before any early return, since a failed conversion must also give the record button
    // back.
    converting_ = false;
    if (kit::Button *record = conversationControlsViewController_->buttonRecord())
        record->setUserInteractionEnabled(true);
    if (!card)
        return;
    if (!ok) {
        // The encoder leaves no part of a file, and a line recorded before keeps its earlier MP3.
        qWarning().noquote() << QStringLiteral("Conversation line %1: the recording could not be kept: %2")
                                    .arg(card->conversationItemRecorded().conversationItemId())
                                    .arg(error);
        // Leaving here keeps the card current and the next one unchanged, so the learner can try
        // the same line again.
        showConversionError();
        return;
    }

    // Comes first because the control style and allCardsRecorded() below depend on what the card
    // says about its recording.
    card->setRecorded();
    card->setCurrent(false);
    // Progress moves one line on: finishing index 2 enables index 3 and makes it current. After
    // the last line there is nothing to open, and just the finished card is redrawn.
    if (ConversationCardViewController *next = getConversationCardViewControllerAtIndex(card->cardIndex() + 1)) {
        next->setEnabled(true);
        next->setCurrent(true);
        card->updateViewsAnimated(false);
        next->updateViewsAnimated(false);
    } else {
        card->updateViewsAnimated(false);
    }
    // The controls belong to the selected line, so they change only if the learner is still on
    // this card in the line-by-line state.
    if (controlState() == 0 && card.get() == selectedConversationCardViewController_)
        conversationControlsViewController_->setControlStyle(card->getPlayControlStyle(), 1, 1);
    const bool allRecorded = allCardsRecorded();
    // Play-all needs a recording for every line, so it appears with the last missing one.
    conversationControlsViewController_->setPlayAllHidden(!allRecorded);
    if (allRecorded && !isTutorial() && !conversationPlayAllCoachMark_.done())
        showPlayAllCoachMark();

    // The new take is played back at once, and the next button is reconsidered half a second after
    // it ends: a take of 3.2 seconds gives a wait of 3.7.
    const double duration = getSoundFileDuration(kSoundRecorded, card.get());
    playSoundWithType(kSoundRecorded, card.get());
    QPointer<ConversationViewController> self(this);
    kit::after(duration + 0.5, [self] {
        if (self)
            self->updateNextButtonHidden();
    }, this);
}

void ConversationViewController::showConversionError()
{
    kit::AlertView::make(QString(), MultiLang::localizedStringForKey(QStringLiteral("DIALOGUE_MESSAGE_ERROR")),
                         MultiLang::localizedStringForKey(QStringLiteral("MESSAGE_OK")))
        ->show();
}

// ---- Time, music, closing ----

void ConversationViewController::didAddTimeSpentSeconds(double seconds) { controllerManager_->addTimeSpentToCurrentLog(seconds); }

void ConversationViewController::onBackgroundMusicTap(kit::Button *sender)
{
    if (!sender)
        return;
    // The button's selected state is the one record of whether music is on; it is flipped first,
    // and the player and the stored setting then follow it.
    sender->setSelected(!sender->isSelected());
    if (AudioMng *audio = audioManager()) {
        if (sender->isSelected())
            audio->continueBackgroundAudio();
        else
            audio->pauseBackgroundAudio();
    }
    kit::UserDefaults &defaults = kit::UserDefaults::standard();
    defaults.setString(sender->isSelected() ? QStringLiteral("YES") : QStringLiteral("NO"), kBackgroundMusicKey);
    defaults.synchronize();
}

void ConversationViewController::onCloseTap(kit::Button * /*sender*/)
{
    // Before the audio manager lets go of this screen, which hears of it and ends the hold.
    AudioMng::sharedInstance().discardRecording();
    // Stopped while the log is still the current one, so that seconds reported through
    // didAddTimeSpentSeconds on the way out still count towards it.
    timeSpentManager_->stop();
    // There may be no log, and then nothing is saved or sent. The flags are set before saveObject
    // so that the saved and the sent log both show the unit as finished.
    if (const std::shared_ptr<LearningUnitLog> log = controllerManager_->currentLearningUnitLog()) {
        log->setDone(true);
        log->setFinished(true);
        log->saveObject();
        userManager_->sendLearningUnitLog(log);
    }
    controllerManager_->setCurrentLearningUnitLog(nullptr);
    unloadAudioManager();
    // Follows the saving of the log, so the category's completion is worked out with this
    // conversation already in it.
    CacheManager::sharedManager().setCategoryCompletion(getCategoryId(), int(MultiLang::getTargetLanguage()),
                                                        userManager_->getDifficultyLevel());
    if (kit::ViewController *presenting = presentingViewController())
        presenting->dismissViewController(true);
}

// Called from onCloseTap and from unloadViews, so it may run twice for one visit. The delegates
// are cleared before the sounds stop; otherwise the end of a line could be taken by
// didFinishPlayingFromFilePath as the cue to play the next.
void ConversationViewController::unloadAudioManager()
{
    AudioMng &audio = AudioMng::sharedInstance();
    audio.setSoundPlayer_delegate(nullptr);
    audio.setDelegate(nullptr);
    audio.stopBackgroundAudio();
    audio.stopAudio();
    audio.restoreVolume4Background();
    audio.restoreVolume4Sound();
}

// Gives the animator made in the constructor whichever controllers take part, so the three
// arguments are not needed.
std::shared_ptr<kit::ViewControllerAnimatedTransitioning> ConversationViewController::animationControllerForPresented(kit::ViewController *,
                                                                                                                    kit::ViewController *,
                                                                                                                    kit::ViewController *)
{
    return animator_;
}
