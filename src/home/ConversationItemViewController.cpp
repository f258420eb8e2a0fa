/*
 * Shows a conversation's card with a ring of recorded progress and leads from it to the
 * conversation or its review. The contents, the lesson count and the category id have to be set
 * before the view loads, because viewDidLoad writes the position and ties the ring to the
 * category. Updates then come in two kinds with separate jobs: one without animation lays out the
 * two buttons, an animated one moves the ring and may swap it for the check mark.
 */
#include "home/ConversationItemViewController.h"

#include "conversations/ConversationViewController.h"
#include "home/ItemPageViews.h"
#include "home/records/LearningUnit.h"
#include "progress/GameScore.h"
#include "progress/views/ProgressLabel.h"
#include "progress/views/ProgressSlider.h" // ProgressLabel's slider pointer needs the whole type
#include "store/MultiLang.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"

#include "kit/controls/Button.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/text/Label.h"

#include <QPointer>

ConversationItemViewController::ConversationItemViewController() = default;
ConversationItemViewController::~ConversationItemViewController() = default;

void ConversationItemViewController::setContents(int conversationsCount, int conversationId, int index, int total)
{
    conversationsCount_ = conversationsCount;
    setLessonId(conversationId);
    // Kept 1-based: index 0 becomes 1, which after 5 lesson pages is shown as position 6.
    m_index = index + 1;
    m_total = total;
}

void ConversationItemViewController::loadView()
{
    const ItemPage::Layout layout = ItemPage::layoutForCurrentDevice();
    ItemPage::Card card;
    setView(ItemPage::makePageView(card, true));
    contentView_ = card.contentView;
    labelConversationTitle_ = card.title;
    labelConversationId_ = card.position;
    buttonStart_ = card.start;
    buttonReview_ = card.review;
    labelsFontLight_ = {labelConversationTitle_, labelConversationId_};

    progressLabel_ = new ProgressLabel(layout.ring);
    contentView_->addSubview(progressLabel_);
    imageViewCheckmark_ = new kit::ImageView(layout.checkmark);
    imageViewCheckmark_->setContentMode(kit::View::ContentMode::ScaleAspectFit);
    imageViewCheckmark_->setImage(kit::Image::named(QStringLiteral("checkmark_fill")));
    // Lies transparent in the middle of the ring until an animated update finds the conversation
    // full.
    imageViewCheckmark_->setAlpha(0);
    contentView_->addSubview(imageViewCheckmark_);

    ItemPage::connectUnitButtons(this, card, [this](kit::Button *sender) { onEditClick(sender); },
                                 [this](kit::Button *sender) { onReviewTap(sender); });
}

void ConversationItemViewController::viewDidLoad()
{
    SuperViewController::viewDidLoad();
    gap_ = ItemPage::buttonGap();
    // Read before the first button layout, which may shorten the button; later layouts count from
    // this full width, not from the current one.
    initialStartButtonWidth_ = buttonStart_->frame().width();
    labelConversationTitle_->setText(MultiLang::localizedStringForKey(QStringLiteral("CATEGORY_DIALOGUE")));
    // The conversation pages follow the category's lesson pages.
    labelConversationId_->setText(MultiLang::localizedNumber(m_index + lessonCount_) + QLatin1Char('/') + MultiLang::localizedNumber(m_total));
    // Set once: a recorded conversation starts again as it started the first time.
    ItemPage::setStartButtonText(buttonStart_, false);

    const double track = IOUtilitiesGlobals::getValueByDeviceForPad(5, 4);
    progressLabel_->setTrackWidth(track);
    progressLabel_->setProgressWidth(track - 1);
    progressLabel_->setLearningUnitId(getCategoryId());
    progressLabel_->setType(3);

    // Masked once, as this button's frame stays fixed: layoutUnitButtons only shows or hides it
    // and reshapes the start button.
    ItemPage::maskWithRoundedCorners(buttonReview_, false);
    updateViewsAnimated(false);
}

bool ConversationItemViewController::isCompleted() const { return GameScore::isConversationCompleteRecorded(getCategoryId()); }

void ConversationItemViewController::updateViewsAnimated(bool animated)
{
    SuperViewController::updateViewsAnimated(animated);
    // The labels, buttons and ring are null until loadView has run, so an earlier update ends
    // here.
    if (!isViewLoaded())
        return;
    if (!animated) {
        ItemPage::layoutUnitButtons(buttonStart_, buttonReview_, initialStartButtonWidth_, gap_, isCompleted());
        return;
    }
    // Brought up to date before it is read, since the value read next decides about the check
    // mark.
    progressLabel_->updateInitialValue();
    const float progress = progressLabel_->getInitialProgress();
    // Becomes null if the page is destroyed while the ring is still moving, and the completion
    // then does nothing.
    QPointer<ConversationItemViewController> self(this);
    progressLabel_->animateFromCurrentToInitialProgress([self, progress] {
        // Only an exactly full ring is replaced; at 0.9 it stays visible.
        if (!self || progress != 1.0f)
            return;
        kit::View::animateWithDuration(0.3, [self] {
            self->imageViewCheckmark_->setAlpha(1);
            self->progressLabel_->setAlpha(0);
        });
    });
}

void ConversationItemViewController::onEditClick(kit::Button * /*sender*/)
{
    auto conversation = std::make_shared<ConversationViewController>();
    conversation->setConversationIndex(m_index);
    conversation->setCategoryLessonId(getCategoryId(), getLessonId(), true);
    presentViewController(conversation, true);

    // Runs at every start tap, also when the conversation is already complete.
    ItemPage::recordAttempt(LearningUnit::Conversation, getLessonId(), getCategoryId(), 4);
}

void ConversationItemViewController::onReviewTap(kit::Button * /*sender*/)
{
    ItemPage::presentReview(this, getCategoryId(), LearningUnit::Conversation, getCategoryId());
}
