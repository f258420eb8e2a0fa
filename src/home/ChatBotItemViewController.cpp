/*
 * Puts one chatbot on the shared item-page card and opens the chat from its start button. loadView
 * takes the labels and the button from the card and restyles the button; viewDidLoad then fills
 * them from the chatbot's id, index and total, so these have to be set before the view loads. The
 * button's normal state is applied once at load and again after each appearance. A tap has to pass
 * the connection check before the chat screen is created.
 */
#include "home/ChatBotItemViewController.h"

#include "chatbot/ChatBotViewController.h"
#include "home/ItemPageViews.h"
#include "progress/GameScore.h"
#include "shell/PresentedViewControllerDelegate.h"
#include "store/AlertViewKVXUtilities.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/Button.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/screens/AlertView.h"
#include "kit/text/Label.h"

ChatBotItemViewController::ChatBotItemViewController() = default;
ChatBotItemViewController::~ChatBotItemViewController() = default;

void ChatBotItemViewController::loadView()
{
    const ItemPage::Layout layout = ItemPage::layoutForCurrentDevice();
    ItemPage::Card card;
    // Without the review button card.review stays null, so the tap is wired below by hand:
    // connectUnitButtons dereferences both buttons.
    setView(ItemPage::makePageView(card, false));
    labelTitle_ = card.title;
    labelIndex_ = card.position;
    buttonStart_ = card.start;
    labelsFontLight_ = {labelTitle_, labelIndex_};
    buttonStart_->setFrame(layout.chatBotStartButton);
    // The shared card's light blue fill and rounded corners are taken off, because the picture set
    // in viewDidLoad draws this button.
    buttonStart_->setBackgroundColor(QColor());
    buttonStart_->layer()->setCornerRadius(0);

    // The chatbot's face between the name and the start button.
    const double side = IOUtilitiesGlobals::getValueByDeviceForPad(120, 80);
    // Centred on the spot where the conversation page has its ring: with the phone's ring centre
    // at (110, 134) and a side of 80 the face starts at (70, 94).
    auto *face = new kit::ImageView(QRectF(layout.ring.center() - QPointF(side / 2, side / 2), QSizeF(side, side)));
    face->setContentMode(kit::View::ContentMode::ScaleAspectFit);
    face->setImage(kit::Image::named(QStringLiteral("waiter_%1").arg(chatBotId_)));
    card.contentView->addSubview(face);

    buttonStart_->addTarget(this, [this](kit::Control *sender) { onStartTap(static_cast<kit::Button *>(sender)); },
                            kit::Control::TouchUpInside);
}

void ChatBotItemViewController::viewDidLoad()
{
    SuperViewController::viewDidLoad();
    labelTitle_->setText(GameScore::getNameForChatBotWithId(chatBotId_));
    labelIndex_->setText(MultiLang::localizedNumber(index_) + QLatin1Char('/') + MultiLang::localizedNumber(total_));
    buttonStart_->setBackgroundImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("chat_bot_start_%1").arg(chatBotId_))));
    applyStartButton();
}

void ChatBotItemViewController::applyStartButton()
{
    buttonStart_->setAlpha(1);
    KVXUtilities::setNormalLocalizedText(buttonStart_, QStringLiteral("CATEGORY_LESSON_START"));
    buttonStart_->setEnabled(true);
}

void ChatBotItemViewController::viewDidAppear(bool animated)
{
    SuperViewController::viewDidAppear(animated);
    IOUtilities::transitionWithAnimations(buttonStart_, [this] { applyStartButton(); });
}

void ChatBotItemViewController::onStartTap(kit::Button * /*sender*/)
{
    // Checked before anything is created, so without a connection the page stays as it is under
    // the alert.
    if (!Util::isInternetConnectionActive()) {
        KVXUtilities::internetErrorAlertView()->show();
        return;
    }
    auto chatBot = std::make_shared<ChatBotViewController>();
    // The cast gives null when the parent does not implement the delegate interface or there is no
    // parent.
    chatBot->setPresentedViewControllerDelegate(dynamic_cast<PresentedViewControllerDelegate *>(parentViewController()));
    chatBot->setChatBotId(chatBotId_);
    presentViewController(chatBot, true);
}
