/*
 * Implements a cloud word that can flip into its other language and back. load finds the word's
 * audio and shows its text; currentText picks the side to show, and updateText and autoSize bring
 * it to the screen. animateTranslationWithCompletion runs the flip as a chain of timed steps, and
 * the cloud's isWordAnimating flag keeps a second word from flipping meanwhile. Ids, texts, font
 * and line count must be set before load, which reads them. The delayed steps can outlive the
 * button, so they hold a guarded pointer.
 */
#include "vocabulary/WordButton.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/text/Label.h"
#include "shell/ControllerManager.h"
#include "shell/SuperViewController.h"
#include "store/MultiLang.h"
#include "toolkit/bars/AudioProgressView.h"
#include "toolkit/controls/LanguageToggleButton.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorIOUtilities.h"
#include "vocabulary/WordCloudBrainMap.h"
#include "vocabulary/WordCloudView.h"

#include <algorithm>

namespace {

// Serves twice: as the cross-fade of a changed title and as the pause before a flipped word
// shrinks back.
constexpr double kTextFade = 0.3;
constexpr double kFade = 0.6;
constexpr double kFadedAlpha = 0.2;
constexpr double kGrow = 0.3;
// A flipped word stays large for its duration minus the grow, the pause and the shrink.
constexpr double kFlipOverhead = 0.9;
const char *const kFlippedTitleColour = "#FDF23F";

// Decides whether a title gets one line. A single word is short at any length; a text with a space
// must stay under 12 characters, so "ice cream" (9) gets one line and "good morning" (12) may
// wrap.
bool isShortText(const QString &text)
{
    return !text.trimmed().contains(QLatin1Char(' ')) || text.size() < 12;
}

} // namespace

WordButton::WordButton(const QRectF &frame) : kit::Button(frame) {}

WordButton::~WordButton()
{
    delete superViewController_;
}

WordButton *WordButton::buttonInCloud(WordCloudView *cloud)
{
    auto *button = new WordButton(QRectF(0, 0, IOUtilitiesGlobals::isPad() ? 200 : 100, 100));
    kit::Label *title = button->titleLabel();
    title->setNumberOfLines(3);
    title->setTextAlignment(kit::TextAlignment::Center);
    title->setAdjustsFontSizeToFitWidth(true);
    title->setMinimumScaleFactor(0.2);
    button->setTitleColor(Qt::white);
    button->superViewController_ = new SuperViewController();
    button->controllerManager_ = &ControllerManager::sharedManager();
    button->cloud_ = cloud;
    // Making a button clears the cloud's flip flag, so make buttons only while no word is
    // flipping.
    if (cloud)
        cloud->setIsWordAnimating(false);
    // autoSize treats this size as its box: the width it keeps and the greatest height it allows.
    button->initialSize_ = button->frame().size();
    button->autoSizing_ = true;
    button->addTarget(button, [button](kit::Control *) { button->onWordTap(); }, kit::Control::TouchUpInside);
    return button;
}

void WordButton::load()
{
    // Read before updateText below, which cuts the title to one line for a short text and needs
    // the full count for a longer one.
    initialNumberOfLines_ = titleLabel()->numberOfLines();
    // Cleared first, so that a word without a resource or audio ends with an empty path, not the
    // one from an earlier load.
    audioFilePath_.clear();
    if (const std::optional<SQLRow> resource = MultiLang::getWSResourceItem(wordId_)) {
        const QString audio = resource->value(QStringLiteral("audio"));
        if (!audio.isEmpty())
            audioFilePath_ = QStringLiteral("lesson_%1/%2").arg(MultiLang::getTargetLanguageShortDesc(), audio);
    }
    if (categoryId_ != 0)
        superViewController_->setCategoryId(categoryId_);
    updateText();
}

QString WordButton::currentText() const
{
    // A word with auto-sizing off ignores the toggle and starts on its mother side. The others
    // follow the toggle, and show the target side when the cloud has none.
    bool mother = true;
    if (autoSizing_) {
        LanguageToggleButton *toggle = cloud_ ? cloud_->languageToggleButton() : nullptr;
        mother = toggle && toggle->isMotherLanguageSelected();
    }
    // During a flip the choice is inverted, whichever side it fell on.
    if (textChanged_)
        mother = !mother;
    if (mother)
        return motherText_;
    // A word without a phonetic form falls back to its written text even in phonetic mode.
    return ControllerManager::isPhonetic() && !targetPhonetic_.isEmpty() ? targetPhonetic_ : targetText_;
}

void WordButton::updateText()
{
    const QString text = currentText();
    // The line count stays as it is during a flip, since the other language is shown only briefly
    // in the same box.
    if (!textChanged_)
        titleLabel()->setNumberOfLines(isShortText(text) ? 1 : int(initialNumberOfLines_));
    kit::View::transitionWithView(this, kTextFade, kit::AnimationOption::TransitionCrossDissolve,
                                  [this, text] { setTitle(text); });
    autoSize();
}

void WordButton::autoSize()
{
    // Skipped during a flip, so that the frame saved there still fits when the word returns.
    if (!autoSizing_ || textChanged_)
        return;
    // The frame is set without a transform, because a scaled view's frame is not its real size.
    // Resizing keeps the top left corner, so the centre is put back last. In a 100 x 100 box, a
    // needed height of 40 gives 100 x 40 and one of 130 gives 100 x 100.
    const QPointF centre = center();
    const QTransform transform = this->transform();
    setTransform(QTransform());
    const QSizeF needed = sizeThatFits(initialSize_);
    setFrame(QRectF(frame().topLeft(), QSizeF(initialSize_.width(), std::min(needed.height(), initialSize_.height()))));
    setTransform(transform);
    setCenter(centre);
}

void WordButton::fadeOut()
{
    if (animating_)
        return;
    // Depth in the sphere gives each word its own alpha, so it is saved here for fadeIn; the two
    // calls must come in pairs.
    initialAlpha_ = alpha();
    kit::View::animateWithDuration(kFade, [this] { setAlpha(kFadedAlpha); });
}

void WordButton::fadeIn()
{
    if (animating_)
        return;
    kit::View::animateWithDuration(kFade, [this] { setAlpha(initialAlpha_); });
}

void WordButton::onWordTap()
{
    animateTranslation();
}

void WordButton::animateTranslation()
{
    animateTranslationWithCompletion({});
}

// Does nothing without a cloud or while another word flips, and then the completion is dropped.
// The completion is also skipped outside the entrance animation, where no next step waits for it.
void WordButton::animateTranslationWithCompletion(std::function<void()> completion)
{
    WordCloudView *cloud = cloud_;
    if (!cloud || cloud->isWordAnimating())
        return;
    animating_ = true;
    cloud->setIsWordAnimating(true);
    WordCloudBrainMap *brainMap = cloud->brainMapView();
    const bool entranceEnabled = brainMap && brainMap->wordButtonsEntranceAnimationEnabled();
    const bool entranceRunning = brainMap && brainMap->isWordButtonsEntranceAnimating();
    if (!entranceRunning)
        cloud->fadeOutOtherWordButtons(this);
    // A turning sphere would overwrite the centre, scale and alpha that the flip animates.
    cloud->timerStop();

    // With the 2-second minimum the word grows for 0.3, stays for 1.1, pauses for 0.3 and shrinks
    // for 0.3, ending together with the progress bar.
    const double duration = std::max(double(superViewController_->audioDurationIAP(audioFilePath_)), kFlipMinimumDuration);

    setTransform(QTransform());
    superViewController_->playIAPAudio(audioFilePath_);
    // Set before updateText, so that the text comes from the other side and autoSize leaves the
    // frame alone.
    textChanged_ = true;
    updateText();
    if (AudioProgressView *progress = cloud->audioProgressView())
        progress->animateProgressWithDuration(duration);

    // Saved after the transform was cleared, so this is the unscaled frame that the shrink can
    // restore.
    const QRectF oldFrame = frame();
    const QPointF oldCentre = center();
    const double oldAlpha = alpha();
    const double oldZ = layer()->zPosition();
    const double scale = entranceEnabled ? 1.6 : 2.0;
    kit::View::animateWithDuration(kGrow, [this, cloud, scale, entranceRunning] {
        setTransform(QTransform::fromScale(scale, scale));
        setAlpha(1);
        layer()->setZPosition(1);
        if (!entranceRunning)
            setCenter(cloud->bounds().center());
        setTitleColor(IOUtilities::colorWithHexString(QString::fromLatin1(kFlippedTitleColour)));
    });

    QPointer<WordButton> self(this);
    const bool tutorial = ControllerManager::sharedManager().isTutorialIntro();
    // Lets the sphere turn and other words flip again before the completion runs, because the
    // completion may start the next copy's flip.
    auto finish = [self, entranceRunning, completion] {
        if (!self)
            return;
        if (WordCloudView *c = self->cloud_)
            c->timerStart();
        self->animating_ = false;
        if (WordCloudView *c = self->cloud_)
            c->setIsWordAnimating(false);
        if (entranceRunning && completion)
            completion();
    };
    // Shown for the rest of the duration; then a pause and the shrink back.
    kit::after(
        kGrow + std::max(0.0, duration - kFlipOverhead),
        [self, entranceEnabled, entranceRunning, tutorial, oldFrame, oldCentre, oldAlpha, oldZ, finish] {
            // The first-run tutorial leaves the word large in its other language; the entrance
            // animation's next step moves it on.
            const bool staysFlipped = tutorial && entranceEnabled;
            kit::after(
                kTextFade,
                [self, entranceRunning, staysFlipped, oldFrame, oldCentre, oldAlpha, oldZ, finish] {
                    if (!self)
                        return;
                    if (!entranceRunning)
                        if (WordCloudView *c = self->cloud_)
                            c->fadeInOtherWordButtons(self);
                    // Cleared before updateText, so that the word returns to its own side. A word
                    // that stays flipped keeps the title it has.
                    self->textChanged_ = false;
                    if (staysFlipped)
                        return;
                    self->updateText();
                    kit::View::animateWithDuration(
                        kGrow,
                        [self, entranceRunning, oldFrame, oldCentre, oldAlpha, oldZ] {
                            self->setTransform(QTransform());
                            self->setAlpha(oldAlpha);
                            self->layer()->setZPosition(oldZ);
                            if (!entranceRunning) {
                                self->setFrame(oldFrame);
                                self->setCenter(oldCentre);
                            }
                            self->setTitleColor(Qt::white);
                        },
                        [finish](bool) { finish(); });
                },
                self);
            // The shrink that would otherwise call finish is skipped on this path, so it is called
            // here, without waiting for the pause.
            if (staysFlipped)
                finish();
        },
        this);
}
