// The conversation as the first-run tutorial shows it: six fixed lines that play one after another
// in the course's voices, then a continue button. The page steps live in the description view.
#include "conversations/ConversationViewController.h"

#include "conversations/ConversationCardViewController.h"
#include "conversations/ConversationControlsViewController.h"
#include "conversations/ConversationWordLabels.h"
#include "conversations/TutorialIntroDescriptionView.h"
#include "server/UserManager.h"
#include "shell/ControllerManager.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/foundation/Device.h"
#include "kit/foundation/DispatchQueue.h"

namespace {

// Tutorial pages of the description view.
constexpr int kPageBeforeLines = 0;
constexpr int kPageLinesPlaying = 1;
// The last page: from here a further hide only unloads the audio.
constexpr int kPageContinued = 2;

} // namespace

// Turns the loaded screen into the tutorial variant. It needs the header, the scroll view and the
// controls controller to exist already, since it changes all three.
void ConversationViewController::loadTutorialIntro()
{
    scrollViewContent_->setUserInteractionEnabled(false);
    buttonClose_->setHidden(true);
    buttonBackgroundMusic_->setHidden(true);
    tutorialIntroDescriptionView_ = std::make_unique<TutorialIntroDescriptionView>(view(), scrollViewContent_);
    tutorialIntroDescriptionView_->setDelegate(this);
    // The scroll view takes all the height the header leaves: on a screen 800 high with a header
    // of 64 it becomes 736.
    IOUtilities::set(scrollViewContent_, kit::Device::screenSize().height() - viewHeader_->frame().height(), IOUtilities::FrameHeight);
    // Enters play mode by calling the delegate method directly, with no tap on the controls.
    didChangeControlState(1);
    conversationControlsViewController_->setPlayAllControlState();
}

// Moves the tutorial on by one page per call. Both the description view and the continue button
// call it, so the current page decides what a call means: start the lines, run the last step, then
// unload the audio.
void ConversationViewController::tutorialIntroDescriptionDidHide()
{
    if (!tutorialIntroDescriptionView_)
        return;
    switch (tutorialIntroDescriptionView_->descriptionPage()) {
    case kPageBeforeLines: {
        // Leaves before the page changes, so a skipped intro starts no sound and stays on its
        // first page.
        if (controllerManager_->isTutorialIntroSkipped())
            return;
        tutorialIntroDescriptionView_->setDescriptionPage(kPageLinesPlaying);
        ConversationCardViewController *first = getConversationCardViewControllerAtIndex(0);
        selectConversationCardViewController(first, true);
        if (first)
            first->triggerSoundPlay();
        userManager_->updateInstallationAnalyticsFromTutorialScreen(3);
        break;
    }
    case kPageLinesPlaying:
        // The page is advanced before the block runs, so a hide caused by the block cannot run it
        // a second time.
        tutorialIntroDescriptionView_->setDescriptionPage(kPageContinued);
        if (lastStepBlock_)
            lastStepBlock_();
        break;
    case kPageContinued:
        unloadAudioManager();
        break;
    default:
        break;
    }
}

void ConversationViewController::showContinueButton()
{
    userManager_->updateInstallationAnalyticsFromTutorialScreen(4);
    kit::Button *button = KVXUtilities::continueButtonInSize(view()->bounds().size());
    // The button's height plus a margin above and below: 50 high with margins of 10 gives 70. The
    // button starts that far below its final place, and the scroll view moves up by the same
    // amount to make room.
    const double rise = button->frame().height() + 2 * continueButtonMargin_;
    button->setAlpha(0);
    IOUtilities::set(button, button->frame().y() + rise, IOUtilities::FrameY);
    button->addTarget(this, [this](kit::Control *) { tutorialIntroDescriptionDidHide(); }, kit::Control::TouchUpInside);
    view()->addSubview(button);
    continueButton_ = button;
    // Guarded pointers, so the animation block skips a view that no longer exists.
    QPointer<kit::ScrollView> scroll(scrollViewContent_);
    QPointer<kit::Button> weakButton(button);
    kit::View::animateWithDuration(0.3, [scroll, weakButton, rise] {
        if (scroll)
            IOUtilities::set(scroll, scroll->frame().y() - rise, IOUtilities::FrameY);
        if (weakButton) {
            weakButton->setAlpha(1);
            IOUtilities::set(weakButton, weakButton->frame().y() - rise, IOUtilities::FrameY);
        }
    });
}

kit::Label *ConversationViewController::createLabelForWord(const QString &word, ConversationCardViewController *card)
{
    return ConversationWordLabels::createLabelForWord(word, card);
}
