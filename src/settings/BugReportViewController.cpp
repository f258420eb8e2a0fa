/*
 * Builds a popup over a lesson page, moves it with the keyboard, and turns what the learner enters
 * into a stored and sent report. The views are built and styled once at loading and stay hidden
 * until the popup gets a parent, which starts the fade-in. The report has to be set before that,
 * because its picture is read as the entry begins. The close button, a tap on the background and a
 * completed send all end in the same fade-out. `closing_` keeps the message from taking the focus
 * during that fade, and `isKeyboardVisible_` makes moves down and up alternate.
 */
#include "settings/BugReportViewController.h"

#include "server/UserManager.h"
#include "store/AlertViewKVXUtilities.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/views/ViewGroups.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/foundation/Device.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/gestures/PanGestureRecognizer.h"
#include "kit/images/Image.h"
#include "kit/layers/Layer.h"
#include "kit/text/Keyboard.h"

namespace {

// Shared by the header and the Send button, so a change here recolours both.
const QColor kHeaderColour(231, 76, 60);
const QColor kTextColour(64, 64, 64);
const QColor kMessageBackground(238, 238, 238);

// Where the popup's parts sit. The picture lies beside the popup (in the root view), so that it
// can grow to the whole screen; the other parts are the popup's subviews.
struct Layout
{
    // In root coordinates; sendFrame(), optionFrame() and messageFrame() are relative to its top
    // left corner, while screenshotFrame() adds that corner back.
    QRectF popup;
    double header;
    double margin;
    double option;     // the checkbox row
    double checkbox;   // side of the checkbox picture
    double screenshot; // height of the picture
    double send;       // height of the Send button

    static Layout current()
    {
        const QSizeF screen = kit::Device::screenSize();
        Layout m;
        const double side = IOUtilitiesGlobals::getValueByDeviceForPad(104, 20, 10);
        const double top = IOUtilitiesGlobals::getValueByDeviceForPad(80, 24, 12);
        const double height = IOUtilitiesGlobals::getValueByDeviceForPad(640, 400);
        m.popup = QRectF(side, top, screen.width() - 2 * side, height);
        m.header = IOUtilitiesGlobals::getValueByDeviceForPad(70, 50, 44);
        m.margin = IOUtilitiesGlobals::getValueByDeviceForPad(20, 12);
        m.option = IOUtilitiesGlobals::getValueByDeviceForPad(50, 36);
        m.checkbox = IOUtilitiesGlobals::getValueByDeviceForPad(30, 22);
        m.screenshot = IOUtilitiesGlobals::getValueByDeviceForPad(220, 120);
        m.send = IOUtilitiesGlobals::getValueByDeviceForPad(56, 44);
        // The 3.5-inch phone: a shorter popup with a smaller picture.
        if (IOUtilitiesGlobals::isPhone4()) {
            // The message gets what the fixed rows leave. With a popup height of 312, margin 12,
            // header 44, option row 36, Send 44 and picture 75, Send starts at 256, the picture at
            // 169 and the message at 94, so the message is 169 - 12 - 94 = 63 high.
            m.popup.setHeight(m.popup.height() - 88);
            m.screenshot = 75;
        }
        return m;
    }
    // Inside the popup, from the foot up: Send, the picture, and the message taking what is left.
    QRectF sendFrame() const { return QRectF(margin, popup.height() - margin - send, popup.width() - 2 * margin, send); }
    // Relative to the popup, not to the root view; messageFrame() uses it directly, so moving the
    // picture's row also changes the height of the message.
    double screenshotTop() const { return sendFrame().top() - margin - screenshot; }
    QRectF optionFrame() const { return QRectF(margin, header + 8, popup.width() - 2 * margin, option); }
    QRectF messageFrame() const
    {
        // The message starts 6 below the option row. The clamp below gives it height 0, not a
        // negative one, when the fixed rows use up the popup.
        const double top = optionFrame().bottom() + 6;
        return QRectF(margin, top, popup.width() - 2 * margin, std::max(0.0, screenshotTop() - margin - top));
    }
    // The picture in root coordinates: the screen's proportions, centred in its row.
    QRectF screenshotFrame() const
    {
        const QSizeF screen = kit::Device::screenSize();
        // A picture 75 high on a 320 x 480 screen is 75 * 320 / 480 = 50 wide. Keeping the
        // screen's proportions lets it zoom to the full screen without changing shape.
        const double width = screenshot * screen.width() / screen.height();
        return QRectF(popup.left() + (popup.width() - width) / 2, popup.top() + screenshotTop(), width, screenshot);
    }
};

} // namespace

std::shared_ptr<BugReportViewController> BugReportViewController::initOverView(kit::View *view)
{
    // No views exist yet: they are made in viewDidLoad(). The lesson view is held by a QPointer,
    // so it is not owned, and once it is destroyed keyboardOffset() gives 0.
    auto popup = std::make_shared<BugReportViewController>();
    popup->lessonView_ = view;
    return popup;
}

BugReportViewController::~BugReportViewController()
{
    // The observers' handlers capture this object, so they must be gone before it is. The call
    // does nothing if viewWillDisappear() has already removed them.
    removeKeyboardObservers();
    // The views may outlive the screen by a turn: they must not call back into it.
    if (textViewMessage_)
        textViewMessage_->setDelegate(nullptr);
}

// ---- Loading ----------------------------------------------------------------------------------

void BugReportViewController::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    // styleViews() and the lines after it dereference the views made here, so this step has to
    // come first.
    buildViews();
    styleViews();
    addKeyboardObservers();
    // Recorded before any keyboard move or zoom, so this is the picture's place beside an unmoved
    // popup; zooming out returns to it.
    initialScreenshotFrame_ = imageViewScreenshot_->frame();
    finalScreenshotFrame_ = QRectF(QPointF(0, 0), kit::Device::screenSize());
    buttonSend_->layer()->setCornerRadius(4);
    KVXUtilities::setNormalLocalizedText(buttonSend_, QStringLiteral("REPORT_SEND"));
    QColor disabled(Qt::white);
    disabled.setAlphaF(0.2f);
    buttonSend_->setTitleColor(disabled, kit::Control::Disabled);
    // With the box unticked and the message empty, Send starts disabled and shows the faint title
    // colour set above.
    updateSendButtonState();
    KVXUtilities::setRegularFont(buttonsFontRegular_);
    // Shown by the entry.
    view()->setAlpha(0);
    view()->setHidden(true);
}

// Creates the view tree from one Layout. The members are QPointers: they follow the views without
// owning them and turn null when a view is destroyed.
void BugReportViewController::buildViews()
{
    const Layout m = Layout::current();
    kit::View *root = view();

    auto *background = new kit::View(root->bounds());
    background->setBackgroundColor(QColor(0, 0, 0, 150));
    IOUtilities::setTapAction(background, [this](kit::GestureRecognizer &) { onBackgroundTap(); });
    root->addSubview(background);
    viewBackground_ = background;

    auto *popup = new kit::View(m.popup);
    popup->setBackgroundColor(Qt::white);
    // The popup gets rounded corners in styleViews(); without clipping, the header's square
    // corners would stick out past them.
    popup->setClipsToBounds(true);
    root->addSubview(popup);
    viewPopup_ = popup;
    const double width = m.popup.width();

    auto *header = new kit::View(QRectF(0, 0, width, m.header));
    popup->addSubview(header);
    viewHeader_ = header;

    // Inset by the header's height on both sides: the close button is a square of that size at the
    // right, and the equal gap at the left keeps the title centred in the header.
    auto *title = new kit::Label(QRectF(m.header, 0, width - 2 * m.header, m.header));
    title->setTextColor(Qt::white);
    title->setTextAlignment(kit::TextAlignment::Center);
    title->setAdjustsFontSizeToFitWidth(true);
    header->addSubview(title);
    labelTitle_ = title;

    auto *close = new kit::Button(QRectF(width - m.header, 0, m.header, m.header));
    close->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("quit_btn"))));
    close->addTarget(this, [this](kit::Control *) { onCloseTap(); }, kit::Control::TouchUpInside);
    header->addSubview(close);
    buttonClose_ = close;

    const QRectF optionFrame = m.optionFrame();
    auto *option = new kit::View(optionFrame);
    IOUtilities::setTapAction(option, [this](kit::GestureRecognizer &) { onOptionTap(); });
    popup->addSubview(option);
    viewOption_ = option;

    // Centred vertically in the option row: a box of 22 in a row of 36 starts at (36 - 22) / 2 =
    // 7.
    auto *checkbox = new kit::Button(QRectF(0, (optionFrame.height() - m.checkbox) / 2, m.checkbox, m.checkbox));
    option->addSubview(checkbox);
    buttonCheckbox_ = checkbox;

    const double textLeft = m.checkbox + IOUtilitiesGlobals::getValueByDeviceForPad(14, 10);
    auto *optionText = new kit::Label(QRectF(textLeft, 0, optionFrame.width() - textLeft, optionFrame.height()));
    optionText->setTextColor(kTextColour);
    optionText->setNumberOfLines(2);
    optionText->setAdjustsFontSizeToFitWidth(true);
    option->addSubview(optionText);
    labelOptionText_ = optionText;

    auto *message = new kit::TextView(m.messageFrame());
    message->setBackgroundColor(kMessageBackground);
    message->setTextColor(kTextColour);
    popup->addSubview(message);
    textViewMessage_ = message;

    auto *send = new kit::Button(m.sendFrame());
    send->setBackgroundColor(kHeaderColour);
    send->setTitleColor(Qt::white);
    send->titleLabel()->setFont(KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(24, 18)));
    send->addTarget(this, [this](kit::Control *) { onSendTap(); }, kit::Control::TouchUpInside);
    popup->addSubview(send);
    buttonSend_ = send;
    // Read by viewDidLoad() after styling; a further button that needs the same regular font has
    // to be listed here too.
    buttonsFontRegular_ = {send};

    // Added to the root after the popup, so that it lies above the popup and covers it when
    // enlarged. The popup clips its subviews, so inside it the picture could not grow past the
    // popup's edges.
    auto *screenshot = new kit::ImageView(m.screenshotFrame());
    screenshot->setContentMode(kit::View::ContentMode::ScaleAspectFit);
    screenshot->setBackgroundColor(Qt::black);
    IOUtilities::setTapAction(screenshot, [this](kit::GestureRecognizer &) { onScreenshotTap(); });
    root->addSubview(screenshot);
    imageViewScreenshot_ = screenshot;
}

void BugReportViewController::styleViews()
{
    viewPopup_->layer()->setCornerRadius(IOUtilitiesGlobals::getValueByDeviceForPad(8, 4));

    viewHeader_->layer()->setBackgroundColor(kHeaderColour);
    labelTitle_->setFont(KVXUtilities::lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(28, 20)));
    labelTitle_->setText(MultiLang::localizedStringForKey(QStringLiteral("REPORT_PROBLEM")));
    labelOptionText_->setFont(KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(20, 15)));
    labelOptionText_->setText(MultiLang::localizedStringForKey(QStringLiteral("REPORT_ANSWER_CORRECT")));

    // The option row takes the taps; the box only shows the state.
    buttonCheckbox_->setUserInteractionEnabled(false);
    buttonCheckbox_->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("checkbox_normal"))), kit::Control::Normal);
    buttonCheckbox_->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("checkbox_selected"))), kit::Control::Selected);

    textViewMessage_->setDelegate(this);
    textViewMessage_->layer()->setCornerRadius(4);
    textViewMessage_->setReturnKeyType(kit::TextInputTraits::ReturnKeyType::Done);
    textViewMessage_->setFont(KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(20, 15)));
    // The text's own inset (8 above and below), drawn 4 points higher and with 4 more below.
    const QMarginsF inset = textViewMessage_->textContainerInset();
    // QMarginsF takes left, top, right, bottom. An inset of 8 above and below becomes 4 and 12:
    // the sum stays 16, so the text moves up without losing height.
    textViewMessage_->setTextContainerInset(QMarginsF(5, inset.top() - 4, 5, inset.bottom() + 4));
    // Dragging the message down takes the keyboard away (the drag is no tap into the text).
    auto *drag = new kit::PanGestureRecognizer([this](kit::GestureRecognizer &recognizer) {
        auto &pan = static_cast<kit::PanGestureRecognizer &>(recognizer);
        // Positive y points down, so upward drags, which scroll through a long message, leave the
        // keyboard up.
        if (pan.state() == kit::GestureRecognizer::State::Changed && pan.translationInView(textViewMessage_).y() > 0)
            textViewMessage_->resignFirstResponder();
    });
    textViewMessage_->addGestureRecognizer(drag);
}

void BugReportViewController::addKeyboardObservers()
{
    // One flag stands for both registrations, so a repeated call cannot register the handlers
    // twice.
    if (observing_)
        return;
    observing_ = true;
    kit::NotificationCenter &center = kit::NotificationCenter::defaultCenter();
    center.addObserver(this, kit::Keyboard::WillShowNotification, [this](const kit::Notification &note) { onKeyboardWillShow(note.userInfo); });
    center.addObserver(this, kit::Keyboard::WillHideNotification, [this](const kit::Notification &note) { onKeyboardWillHide(note.userInfo); });
}

void BugReportViewController::removeKeyboardObservers()
{
    if (!observing_)
        return;
    observing_ = false;
    kit::NotificationCenter &center = kit::NotificationCenter::defaultCenter();
    center.removeObserver(this, kit::Keyboard::WillShowNotification);
    center.removeObserver(this, kit::Keyboard::WillHideNotification);
}

void BugReportViewController::didMoveToParentViewController(kit::ViewController *parent)
{
    // The parent is null when the popup is taken out of its page, and then no entry runs. The view
    // must be loaded before a parent arrives, because animateEnter() uses the picture view first.
    kit::ViewController::didMoveToParentViewController(parent);
    if (parent)
        animateEnter();
}

void BugReportViewController::viewWillDisappear(bool animated)
{
    kit::ViewController::viewWillDisappear(animated);
    // From here on the keyboard no longer moves the popup; the destructor's later call then finds
    // nothing to remove.
    removeKeyboardObservers();
}

// ---- Showing and closing ----------------------------------------------------------------------

void BugReportViewController::animateEnter()
{
    if (bugReport_ && !bugReport_->screenshot().isNull())
        imageViewScreenshot_->setImage(kit::Image(bugReport_->screenshot(), kit::Device::scale()));
    // Both this flag and the hidden state must be cleared before the message asks for the focus,
    // since textViewShouldBeginEditing() refuses while either is set.
    closing_ = false;
    view()->setHidden(false);
    // The animation's callbacks can run after the screen is destroyed; the QPointer is then null
    // and they do nothing.
    QPointer<BugReportViewController> self(this);
    kit::View::animateWithDuration(kFadeDuration, [self] {
        if (self)
            self->view()->setAlpha(1);
    }, [self](bool) {
        if (self && self->textViewMessage_)
            self->textViewMessage_->becomeFirstResponder();
    });
}

void BugReportViewController::animateExit()
{
    // Set before the message gives up the focus, so that a focus request during the fade is
    // refused. This includes the one at the end of a fade-in that the learner cut short by
    // closing.
    closing_ = true;
    textViewMessage_->resignFirstResponder();
    QPointer<BugReportViewController> self(this);
    kit::View::animateWithDuration(kFadeDuration, [self] {
        if (self)
            self->view()->setAlpha(0);
    }, [self](bool) {
        if (self)
            self->view()->setHidden(true);
    });
}

void BugReportViewController::onBackgroundTap() { animateExit(); }

void BugReportViewController::onCloseTap() { animateExit(); }

// ---- The report -------------------------------------------------------------------------------

void BugReportViewController::updateSendButtonState()
{
    // The text is not trimmed, so a single space is enough to enable Send.
    buttonSend_->setEnabled(buttonCheckbox_->isSelected() || !textViewMessage_->text().isEmpty());
}

void BugReportViewController::onOptionTap()
{
    buttonCheckbox_->setSelected(!buttonCheckbox_->isSelected());
    updateSendButtonState();
}

void BugReportViewController::onSendTap()
{
    // Offline the report is neither stored nor sent, and the popup stays for another try.
    if (!Util::isInternetConnectionActive()) {
        KVXUtilities::internetErrorAlertView()->show();
        return;
    }
    if (bugReport_) {
        // The checkbox and the message are copied into the report before it is saved, so the
        // stored row and the sent report carry the same answers. Without a report nothing is saved
        // or sent, but the popup still closes.
        bugReport_->setAnswerShouldBeAccepted(buttonCheckbox_->isSelected());
        bugReport_->setMessage(textViewMessage_->text());
        // False for a report without a picture, whose row is stored all the same: it goes as it is.
        bugReport_->saveObject();
        // The pointer leads into this object's own optional, so it is valid only while the popup
        // lives and its report is kept.
        UserManager::sharedManager().sendBugReport(&*bugReport_);
    }
    // One report per popup: a second tap while it fades sends nothing more.
    buttonSend_->setEnabled(false);
    animateExit();
}

// The flag covers the fade-out, when the view is still visible; the hidden check covers the time
// before the entry and after the fade.
bool BugReportViewController::textViewShouldBeginEditing(kit::TextView &) { return !closing_ && !view()->isHidden(); }

bool BugReportViewController::shouldChangeTextInRange(kit::TextView &view, int, int, const QString &replacement)
{
    // The return key (Done) ends editing instead of breaking the line.
    if (replacement == QLatin1String("\n")) {
        // Only a replacement that is exactly one line break counts as Done. Pasted text such as
        // "a\nb" goes in unchanged, with its break.
        view.resignFirstResponder();
        return false;
    }
    return true;
}

void BugReportViewController::textViewDidChange(kit::TextView &view)
{
    updateSendButtonState();
    // Deleting the last character also puts the keyboard away.
    if (view.text().isEmpty())
        view.resignFirstResponder();
}

// ---- The picture ------------------------------------------------------------------------------

bool BugReportViewController::isScreenshotAtFullSize() const
{
    // An exact comparison works because the enlarged frame is set from this very rectangle. Only
    // the width counts, so a vertical keyboard move does not affect the answer.
    return imageViewScreenshot_->frame().width() == finalScreenshotFrame_.width();
}

void BugReportViewController::onScreenshotTap()
{
    QPointer<BugReportViewController> self(this);
    if (!isScreenshotAtFullSize()) {
        // Read before the next line gives up the focus, which would make it false; zooming out
        // uses it to decide whether the keyboard returns.
        keyboardWasVisible_ = textViewMessage_->isFirstResponder();
        textViewMessage_->resignFirstResponder();
        kit::View::animateWithDuration(kZoomDuration, [self] {
            if (self)
                self->imageViewScreenshot_->setFrame(self->finalScreenshotFrame_);
        });
        return;
    }
    // The keyboard went down on the way to full size, so once onKeyboardWillHide() has run the
    // popup is back at its loaded place and the recorded frame fits beside it. The focus returns
    // only after the zoom, and the keyboard then moves both together.
    kit::View::animateWithDuration(kZoomDuration, [self] {
        if (self)
            self->imageViewScreenshot_->setFrame(self->initialScreenshotFrame_);
    }, [self](bool) {
        if (self && self->keyboardWasVisible_)
            self->textViewMessage_->becomeFirstResponder();
    });
}

// ---- The keyboard -----------------------------------------------------------------------------

double BugReportViewController::keyboardOffset() const { return lessonView_ ? lessonView_->frame().top() : 0; }

void BugReportViewController::movePopupBy(double distance)
{
    if (distance == 0)
        return;
    // A picture filling the screen stays where it is: its place does not depend on the page's.
    const bool movesScreenshot = !isScreenshotAtFullSize();
    QPointer<BugReportViewController> self(this);
    kit::View::animateWithDuration(kKeyboardMoveDuration, [self, distance, movesScreenshot] {
        if (!self)
            return;
        // The move is relative to the current frame, so each move down needs an equal move up.
        // With an exercise area top of 120 the popup goes down 120 and later up 120; the offset is
        // read anew each time, so the top must be the same at both.
        self->viewPopup_->setFrame(self->viewPopup_->frame().translated(0, distance));
        if (movesScreenshot)
            self->imageViewScreenshot_->setFrame(self->imageViewScreenshot_->frame().translated(0, distance));
    });
}

void BugReportViewController::onKeyboardWillShow(const QVariantMap &)
{
    // A repeated show notification would otherwise push the popup down a second time.
    if (isKeyboardVisible_)
        return;
    isKeyboardVisible_ = true;
    // The lesson page lifts itself by its exercise area's top; the popup goes down as much and so
    // stays where the learner sees it.
    movePopupBy(keyboardOffset());
}

void BugReportViewController::onKeyboardWillHide(const QVariantMap &)
{
    // A hide without an earlier show must not lift the popup above its loaded place.
    if (!isKeyboardVisible_)
        return;
    isKeyboardVisible_ = false;
    movePopupBy(-keyboardOffset());
}
