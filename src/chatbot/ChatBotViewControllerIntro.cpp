// The two overlays of the chatbot screen: the introduction before the learner's very first
// conversation, and the completion at the end of each conversation.
#include "chatbot/ChatBotViewController.h"

#include "shell/PresentedViewControllerDelegate.h"
#include "store/MultiLang.h"
#include "store/ScreenResources.h"
#include "store/UserDefaultsManager.h"
#include "store/Util.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/text/StringIOUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/images/Image.h"

#include <cmath>

namespace {

// The common length of the fades on both overlays. The emoji's bounce in showIntroScreen runs on
// its own shorter times.
constexpr double kFade = 0.6;
constexpr int kIntroTitleWordId = 7817;

using ScreenResources::text;

void prepareContinueButton(kit::Button *button)
{
    KVXUtilities::setContinueButtonStyle(button);
    KVXUtilities::setContinueButtonSize(button);
    KVXUtilities::setNormalLocalizedText(button, QStringLiteral("MAINLESSON_UI_CONTINUE"));
}

// Fades the button in while it rises by `rise` into place.
void raiseIn(kit::Button *button, double rise, std::function<void()> completion = {})
{
    // The move is relative: the rise is taken off the button's current top, so the button must
    // stand that far below its final place beforehand, and a second call would lift it again. With
    // a rise of 10, a top of 510 becomes 500. The weak pointer covers a button destroyed before
    // the animation gets to it.
    QPointer<kit::Button> weak(button);
    kit::View::animateWithDuration(kFade, [weak, rise] {
        if (!weak)
            return;
        weak->setAlpha(1);
        IOUtilities::decrementAttribute(weak, IOUtilities::FrameY, rise);
    }, [completion](bool) {
        if (completion)
            completion();
    });
}

} // namespace

// ---- Introduction ----

void ChatBotViewController::loadIntro()
{
    labelIntroTitleEmoji_->setText(IOUtilities::getEmoji(QStringLiteral("1F600")));
    labelIntroTitle_->setText(MultiLang::getMotherTextForWordId(kIntroTitleWordId));
    labelIntroSubtitle1_->setText(text("BOT_INTRO_SUBTITLE_1"));
    labelIntroSubtitle2_->setText(text("BOT_INTRO_SUBTITLE_2"));
    labelIntroSubtitle3_->setText(text("BOT_INTRO_SUBTITLE_3"));
    prepareContinueButton(buttonIntroContinue_);

    // The title starts centred; the emoji waits to its right, so that title and emoji end up
    // centred together once the title has moved up to it.
    const double width = viewIntro_->bounds().width();
    const double emoji = labelIntroTitleEmoji_->frame().width();
    // The title gets its text width rounded up plus one margin, capped so that title and emoji
    // together leave a margin on both sides. With a view 320 wide, a margin of 10, an emoji 40
    // wide and text measuring 150.2, the title is 161 wide at 79.5 and the emoji stands at (320 +
    // 161 - 40) / 2 = 220.5.
    const double titleWidth = std::min(width - 2 * margin_ - emoji,
                                       std::ceil(labelIntroTitle_->sizeThatFits(QSizeF(width, labelIntroTitle_->frame().height())).width()) + margin_);
    IOUtilities::set(labelIntroTitle_, titleWidth, IOUtilities::FrameWidth);
    IOUtilities::set(labelIntroTitle_, (width - titleWidth) / 2, IOUtilities::FrameX);
    IOUtilities::set(labelIntroTitleEmoji_, (width + titleWidth - emoji) / 2, IOUtilities::FrameX);
}

// Nested completions put the steps in order: the title fades in, moves left as the emoji pops up
// beside it, the emoji settles, and the subtitles follow. loadIntro must have run first, because
// the title's move relies on the widths and positions set there.
void ChatBotViewController::showIntroScreen()
{
    viewIntro_->setAlpha(1);
    QPointer<ChatBotViewController> self(this);
    kit::View::animateWithDuration(kFade, 0.9, kit::AnimationOption::CurveEaseIn, [self] {
        if (self)
            self->labelIntroTitle_->setAlpha(1);
    }, [self](bool) {
        if (!self)
            return;
        kit::Label *emoji = self->labelIntroTitleEmoji_;
        // Stored before the half-size transform is applied, so that the title's target comes from
        // the emoji's unscaled position.
        self->introEmojiLeft_ = emoji->frame().x();
        emoji->setTransform(QTransform::fromScale(0.5, 0.5));
        kit::View::animateWithDuration(0.4, 0, kit::AnimationOption::CurveEaseIn, [self] {
            if (!self)
                return;
            kit::Label *title = self->labelIntroTitle_;
            // Puts the title's right edge against the emoji's left edge. In the example from
            // loadIntro, 220.5 - 161 = 59.5, so the pair spans 59.5 to 260.5 and is centred in
            // 320.
            IOUtilities::set(title, self->introEmojiLeft_ - title->frame().width(), IOUtilities::FrameX);
            self->labelIntroTitleEmoji_->setAlpha(1);
            // Overshoots to 1.1; the next step brings the emoji back to its natural size, which
            // makes a small bounce.
            self->labelIntroTitleEmoji_->setTransform(QTransform::fromScale(1.1, 1.1));
        }, [self](bool) {
            if (!self)
                return;
            kit::View::animateWithDuration(0.2, 0, kit::AnimationOption::CurveEaseOut, [self] {
                if (self)
                    self->labelIntroTitleEmoji_->setTransform(QTransform());
            }, [self](bool) {
                if (self)
                    self->showIntroSubtitle(0);
            });
        });
    });
}

// Calls itself from the fade's completion with the next index, so the subtitles appear one after
// another: 0, 1, 2, and then index 3 is past the end and brings in the button.
void ChatBotViewController::showIntroSubtitle(int index)
{
    const QList<kit::Label *> subtitles{labelIntroSubtitle1_, labelIntroSubtitle2_, labelIntroSubtitle3_};
    QPointer<ChatBotViewController> self(this);
    if (index >= subtitles.size()) {
        raiseIn(buttonIntroContinue_, margin_);
        return;
    }
    QPointer<kit::Label> label(subtitles.at(index));
    kit::View::animateWithDuration(kFade, [label] {
        if (label)
            label->setAlpha(1);
    }, [self, index](bool) {
        if (self)
            self->showIntroSubtitle(index + 1);
    });
}

void ChatBotViewController::onIntroContinueTap(kit::Button *)
{
    // Recorded before the fade, so the introduction counts as seen even if the controller goes
    // away before the conversation starts.
    Util::updateFirstTime(kIntroFirstTimeFlag);
    QPointer<ChatBotViewController> self(this);
    kit::View::animateWithDuration(kFade, [self] {
        if (self)
            self->viewIntro_->setAlpha(0);
    }, [self](bool) {
        if (self)
            self->startChatBot();
    });
}

// ---- Completion ----

void ChatBotViewController::loadComplete()
{
    // The picture is found by the bot's id: id 3 needs chat_bot_3.jpg here and the text
    // BOT_COMPLETE_ACTION_3 below. A new bot therefore needs both resources.
    imageViewCompletePhoto_->setImage(kit::Image::named(QStringLiteral("chat_bot_%1.jpg").arg(chatBotId_)));
    IOUtilities::setRounded(imageViewCompletePhoto_);
    labelCompleteTitle_->setText(text("WEEKLY_READY_TITLE"));
    // One text per bot.
    const QString actionKey = QStringLiteral("BOT_COMPLETE_ACTION_%1").arg(chatBotId_);
    labelCompleteSubtitle_->setText(MultiLang::localizedStringForKey(actionKey));
    prepareContinueButton(buttonCompleteContinue_);
}

// Call it once per finished conversation, since each call raises both counters. They are updated
// before the animations, so leaving the screen during a fade does not lose the result.
void ChatBotViewController::showCompleteScreen()
{
    // Read by the category screen's rating prompt.
    UserDefaultsManager::sharedManager().incrementIntegerForUserDefault(UserDefaultsManager::RatingCompletedUnits);
    chatBotCompleted_.setFinishedCount(chatBotCompleted_.finishedCount() + 1);
    chatBotCompleted_.saveObject();

    QList<QPointer<kit::View>> leaving;
    // The casts give the braced list a single element type, which the loop needs. A null member
    // becomes a null weak pointer and is skipped during the fade.
    for (kit::View *view : {viewHeader_.data(), viewEmojisWrapper_.data(), viewContent_.data(), static_cast<kit::View *>(buttonRecord_.data()),
                            viewInputFieldWrapper_.data(), static_cast<kit::View *>(buttonToggleInputMode_.data())})
        leaving << QPointer<kit::View>(view);
    for (const QPointer<kit::Label> &emoji : std::as_const(emojiLabels_))
        leaving << QPointer<kit::View>(emoji.data());
    QPointer<ChatBotViewController> self(this);
    kit::View::animateWithDuration(kFade, [leaving] {
        for (const QPointer<kit::View> &view : leaving)
            if (view)
                view->setAlpha(0);
    }, [self](bool) {
        if (!self)
            return;
        // Starts only when the conversation has faded out, so that the two are not seen through
        // each other.
        kit::View::animateWithDuration(kFade, [self] {
            if (self)
                self->viewComplete_->setAlpha(1);
        }, [self](bool) {
            if (self)
                raiseIn(self->buttonCompleteContinue_, self->margin_);
        });
    });
}

void ChatBotViewController::onCompleteContinueTap(kit::Button *)
{
    // The delegate hears of the completed state before the dismissal begins. Without a delegate
    // the screen still closes.
    if (presentedViewControllerDelegate_)
        presentedViewControllerDelegate_->viewWillDismissWithState(kCompletedState);
    dismissViewController(true);
}
