/*
 * Plays out one bot reply, from the learner's answer to the moment input is possible again.
 * updateCurrentItem reads the reply's shape from currentChatBot_ into a Turn, which the callbacks
 * share so that later steps branch on the same facts. With an emoji the path runs through
 * showEmoji, clearTexts and moveEmojiToRow to showOutput; otherwise it gets there after a pause,
 * by way of clearTexts if there was a match. From showOutput two strands run independently: the
 * audio leads to the completion screen or the record hint, and the suggestions lead to handOver.
 */
#include "chatbot/ChatBotViewController.h"

#include "chatbot/InputTextField.h"
#include "toolkit/foundation/ArrayIOUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/LabelIOUtilities.h"
#include "toolkit/text/StringIOUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/foundation/DispatchQueue.h"

#include <QRegularExpression>

// The presentation of a turn is a chain of animations, each step starting when the one before has
// finished: the reading of the answer, the emoji flying into the row, the old texts sliding away,
// the bot's line with its audio, and (alongside the line) the suggestions; then the controls come
// back, or, after the last turn, go.

struct ChatBotViewController::Turn
{
    // These four flags are filled in by updateCurrentItem and not changed afterwards, so a turn
    // keeps to one path through the chain.
    bool hasMatch = false;
    bool hasEmoji = false;
    bool hasSuggestions = false;
    bool isEnd = false;
    // Decided once, when the emoji comes in, and kept for the clearing.
    bool rowWasFull = false;
    // Weak pointers, because both views live in the view tree and may be gone when a later step
    // runs. The bubble is discarded in clearTexts, while the label stays on in emojiLabels_.
    QPointer<kit::View> bubble;
    QPointer<kit::Label> emojiLabel;
};

namespace {

// The server's reading of an answer is shown without its one closing full stop or exclamation mark.
QString shownMatch(QString match)
{
    // Only one mark goes: "Great!!" becomes "Great!", and a question mark stays. Being static, the
    // pattern is compiled once.
    static const QRegularExpression closing(QStringLiteral("[.!]$"));
    return match.replace(closing, QString());
}

// The disc behind a custom emoji: any hue, half to three quarters saturated and bright.
QColor randomDiscColour()
{
    const double hue = double(IOUtilities::getRandomNumberBelow(256)) / 256;
    // The draw is 0 to 127, so saturation and brightness run from 0.5 up to 127 / 256 + 0.5, about
    // 0.996. White lettering is set on this disc.
    const double saturation = double(IOUtilities::getRandomNumberBelow(128)) / 256 + 0.5;
    const double brightness = double(IOUtilities::getRandomNumberBelow(128)) / 256 + 0.5;
    return QColor::fromHsvF(float(hue), float(saturation), float(brightness), 1.0f);
}

} // namespace

bool ChatBotViewController::isEmojiRowFull(int count, double emojiSize, double spacing, double limit)
{
    // Counts the emojis already in the row with a gap before, between and after them; reaching the
    // limit exactly is full. With size 40, spacing 10 and limit 300, five take 200 + 60 = 260 and
    // leave room, while six take 240 + 70 = 310 and do not.
    return count * emojiSize + (count + 1) * spacing >= limit;
}

double ChatBotViewController::emojiSlotLeft(int index, double emojiSize, double spacing)
{
    // Measured from the row's left edge, with one gap before the first emoji. At size 40 and
    // spacing 10, slot 0 starts at 10 and slot 2 at 80 + 30 = 110.
    return index * emojiSize + (index + 1) * spacing;
}

// Starts the chain. currentOutputText_, the shown suggestions and currentSuggestionsCount_ must
// already belong to the new reply, because the later steps read them as they stand.
void ChatBotViewController::updateCurrentItem()
{
    // Shared ownership keeps the Turn alive across the asynchronous callbacks; it is freed with
    // the last one that holds it.
    auto turn = std::make_shared<Turn>();
    // Match ids alone also count as a match. The text is then null, so the input label is emptied
    // and the turn still takes the path through clearTexts.
    turn->hasMatch = !currentChatBot_.match().isNull() || currentChatBot_.matchIds().has_value();
    turn->hasEmoji = !currentChatBot_.emoji().isNull() || !currentChatBot_.customEmoji().isNull();
    turn->hasSuggestions = !currentChatBot_.shownSuggestions().isEmpty();
    turn->isEnd = currentChatBot_.isEnd();

    // On the last turn the keyboard closes before the animations start, and handOver does not
    // enable the field again.
    if (turn->isEnd && inputTextField_) {
        inputTextField_->resignFirstResponder();
        inputTextField_->setEnabled(false);
    }
    if (turn->hasMatch && labelInput_) {
        QPointer<ChatBotViewController> self(this);
        IOUtilities::transitionWithDuration(labelInput_, IOUtilities::kStandardDuration,
                                            [label = labelInput_.data(), text = shownMatch(currentChatBot_.match())] { label->setText(text); },
                                            [self, turn](bool) {
                                                if (self)
                                                    self->showMatch(turn);
                                            });
        return;
    }
    showMatch(turn);
}

// The step after the reading of the answer: the emoji comes in, or the texts wait a moment.
void ChatBotViewController::showMatch(const std::shared_ptr<Turn> &turn)
{
    if (turn->hasEmoji) {
        showEmoji(turn);
        return;
    }
    // As long as the emoji's entry, 0.4 + 0.2, so turns with and without an emoji keep the same
    // rhythm. Without a match nothing slides away, and the new line simply replaces the old one.
    kit::after(0.6, [this, turn] {
        if (turn->hasMatch)
            clearTexts(turn);
        else
            showOutput(turn);
    }, this);
}

void ChatBotViewController::showEmoji(const std::shared_ptr<Turn> &turn)
{
    const double height = inputLabelHeight();
    const QRectF inputFrame = labelInput_->frame();
    const double contentTop = viewContent_->frame().top();
    // A square at the input label's right end, moved from viewContent_'s coordinates to those of
    // the controller's view. With a label right edge of 300, a top of 200, a height of 50 and
    // content starting at 60, it stands at 250, 260. The horizontal value is carried over
    // unchanged, which relies on the content starting at the left edge.
    const QRectF bubbleFrame(inputFrame.right() - height, inputFrame.top() + contentTop, height, height);

    const int inRow = int(emojiLabels_.size());
    turn->rowWasFull = isEmojiRowFull(inRow, emojiSize(), emojiSpacing(), bubbleFrame.left());
    // Goes up by one for each emoji that finds the row full. It must match the one-slot shift in
    // clearTexts, as moveEmojiToRow subtracts it to find the slot.
    if (turn->rowWasFull)
        ++extraEmojisCount_;

    auto *bubble = new kit::View(bubbleFrame);
    bubble->setBackgroundColor(QColor(255, 255, 255, 64));
    bubble->layer()->setCornerRadius(height / 2);
    const double inset = emojiInset();
    auto *label = new kit::Label(QRectF(bubbleFrame.topLeft() + QPointF(inset, inset), QSizeF(emojiLabelSize(), emojiLabelSize())));
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setTextColor(Qt::white);
    label->setFont(KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(42, 28)));
    // A standard emoji takes precedence; the coloured disc is for custom ones only. Half the side
    // as corner radius makes it a circle.
    if (!currentChatBot_.emoji().isNull()) {
        label->setText(IOUtilities::getEmoji(currentChatBot_.emoji()));
    } else {
        label->setText(currentChatBot_.customEmoji());
        label->setBackgroundColor(randomDiscColour());
        label->layer()->setCornerRadius(emojiLabelSize() / 2);
    }
    // The bubble is added first, so the label lies on top of it.
    for (kit::View *grown : {bubble, static_cast<kit::View *>(label)}) {
        grown->setAlpha(0);
        grown->setTransform(QTransform::fromScale(0.5, 0.5));
        view()->addSubview(grown);
    }
    turn->bubble = bubble;
    turn->emojiLabel = label;

    QPointer<ChatBotViewController> self(this);
    // Moves the answer left to clear the bubble by two spacings. With height 50 and spacing 10 it
    // shifts by 70, so a right edge of 300 becomes 230 beside a bubble starting at 250.
    // moveEmojiToRow puts the label back.
    const double inputLeft = initialInputLabelLeft_ - height - 2 * emojiSpacing();
    kit::View::animateWithDuration(
        0.4, 0, kit::AnimationOption::CurveEaseIn,
        [this, bubble, label, inputLeft] {
            bubble->setAlpha(1);
            bubble->setTransform(QTransform());
            label->setAlpha(1);
            label->setTransform(QTransform::fromScale(1.1, 1.1));
            IOUtilities::set(labelInput_, inputLeft, IOUtilities::FrameX);
        },
        [self, turn, label](bool) {
            kit::View::animateWithDuration(0.2, 0, kit::AnimationOption::CurveEaseOut, [label] { label->setTransform(QTransform()); },
                                           [self, turn](bool finished) {
                                               if (self && finished)
                                                   self->clearTexts(turn);
                                           });
        });
}

// The old line and answer slide up off the screen while the emoji shrinks onto the row.
void ChatBotViewController::clearTexts(const std::shared_ptr<Turn> &turn)
{
    const double offScreen = -viewContent_->frame().top();
    // The bubble and the new emoji are still children of the controller's view, so the row has to
    // be expressed in its coordinates.
    const QRectF row = viewEmojisWrapper_->convertRect(viewEmojisWrapper_->bounds(), view());
    QPointer<ChatBotViewController> self(this);
    kit::View::animateWithDuration(
        0.8, 0, kit::AnimationOption::CurveEaseIn,
        [this, turn, offScreen, row] {
            IOUtilities::set(labelOutput_, offScreen, IOUtilities::FrameY);
            IOUtilities::set(labelInput_, offScreen, IOUtilities::FrameY);
            if (!turn->hasEmoji)
                return;
            if (kit::View *bubble = turn->bubble) {
                bubble->setAlpha(0);
                IOUtilities::set(bubble, row.top() - emojiInset(), IOUtilities::FrameY);
            }
            if (kit::Label *label = turn->emojiLabel) {
                // The font and bounds stay as they were; only the transform shrinks the label, so
                // a label of 56 shown at 28 gets a scale of 0.5. It is placed by its centre, which
                // scaling leaves alone. Only the height changes here, and moveEmojiToRow does the
                // sideways part.
                const double scale = emojiSize() / emojiLabelSize();
                label->setTransform(QTransform::fromScale(scale, scale));
                label->setCenter(QPointF(label->center().x(), row.top() + emojiSpacing() + emojiSize() / 2));
            }
            // A full row moves left by one slot, which frees the last place for the newcomer. The
            // labels pushed out stay in emojiLabels_.
            if (turn->rowWasFull) {
                for (const QPointer<kit::Label> &inRow : std::as_const(emojiLabels_))
                    if (inRow)
                        inRow->setCenter(inRow->center() - QPointF(emojiSize() + emojiSpacing(), 0));
            }
        },
        [self, turn](bool) {
            if (!self)
                return;
            IOUtilities::discard(turn->bubble);
            // The texts are emptied before the labels return to their places, otherwise the old
            // line and answer would show there again.
            self->labelOutput_->setText(QString());
            self->labelInput_->setText(QString());
            IOUtilities::set(self->labelOutput_, self->initialOutputLabelTop_, IOUtilities::FrameY);
            IOUtilities::set(self->labelInput_, self->initialInputLabelTop_, IOUtilities::FrameY);
            if (turn->hasEmoji)
                self->moveEmojiToRow(turn);
            else
                self->showOutput(turn);
        });
}

void ChatBotViewController::moveEmojiToRow(const std::shared_ptr<Turn> &turn)
{
    kit::Label *label = turn->emojiLabel;
    if (!label) {
        showOutput(turn);
        return;
    }
    // The new label is not in the list yet, so the list's size is the next free slot until the row
    // fills up. If six fill the row, the next turn gives 6 - 1 = 5, the last slot, and the one
    // after it 7 - 2 = 5 again.
    const int slot = int(emojiLabels_.size()) - extraEmojisCount_;
    const QRectF row = viewEmojisWrapper_->convertRect(viewEmojisWrapper_->bounds(), view());
    const double centerX = row.left() + emojiSlotLeft(slot, emojiSize(), emojiSpacing()) + emojiSize() / 2;
    QPointer<ChatBotViewController> self(this);
    kit::View::animateWithDuration(
        0.8, 0, kit::AnimationOption::CurveEaseOut, [label, centerX] { label->setCenter(QPointF(centerX, label->center().y())); },
        [self, turn, label](bool) {
            if (!self)
                return;
            self->emojiLabels_.append(label);
            // Into the row, at the same place on the screen.
            const QPointF center = self->view()->convertPoint(label->center(), self->viewEmojisWrapper_);
            self->viewEmojisWrapper_->addSubview(label);
            label->setCenter(center);
            // Undoes the sideways shift from showEmoji. The label is empty by now, so the jump is
            // not seen.
            IOUtilities::set(self->labelInput_, self->initialInputLabelLeft_, IOUtilities::FrameX);
            self->showOutput(turn);
        });
}

void ChatBotViewController::showOutput(const std::shared_ptr<Turn> &turn)
{
    QPointer<ChatBotViewController> self(this);
    kit::Label *output = labelOutput_;
    IOUtilities::transitionWithDuration(output, IOUtilities::kStandardDuration, [output, text = currentOutputText_] { output->setText(text); },
                                        [self, turn](bool) {
                                            if (!self)
                                                return;
                                            // The end of the audio decides what follows, whether
                                            // or not the suggestions are ready. After the last
                                            // line the learner gets two more seconds before the
                                            // completion screen.
                                            self->playChatBotOutputs(self->currentChatBot_.outputs(), 0, [self, turn] {
                                                if (!self)
                                                    return;
                                                if (turn->isEnd)
                                                    kit::after(2, [self] { if (self) self->showCompleteScreen(); }, self);
                                                else
                                                    self->setRecordNotifyHidden(false);
                                            });
                                        });
    // The suggestions get ready alongside the line; after a reading of the answer, a little later.
    if (turn->hasMatch)
        kit::after(0.5, [this, turn] { prepareSuggestions(turn); }, this);
    else
        prepareSuggestions(turn);
}

void ChatBotViewController::prepareSuggestions(const std::shared_ptr<Turn> &turn)
{
    const double slot = suggestionSpacing() + suggestionLabelHeight();
    // Unused slots lower the top of the panel. With three labels, two suggestions, spacing 8 and
    // label height 32, the shift is 40.
    const double shift = slot * (labelsSuggestions_.size() - currentSuggestionsCount_);
    for (const QPointer<kit::Label> &label : std::as_const(labelsSuggestions_)) {
        if (label)
            IOUtilities::transitionWithDuration(label, 0.6, [label = label.data()] { label->setText(QString()); });
    }
    QPointer<ChatBotViewController> self(this);
    kit::View::animateWithDuration(
        0.6,
        [this, turn, shift] {
            // The chain goes on even without suggestions: showSuggestionsWithCompletion then finds
            // nothing to fill and calls its completion at once, so handOver is still reached.
            if (!turn->hasSuggestions) {
                viewSuggestions_->setAlpha(0);
                return;
            }
            viewSuggestions_->setAlpha(1);
            QRectF frame = viewSuggestions_->frame();
            // Worked out from the initial values, so shifts do not add up over turns, and the
            // bottom edge stays put. The height is set after the top because QRectF's setTop
            // changes the height as well.
            frame.setTop(initialSuggestionsViewTop_ + shift);
            frame.setHeight(initialSuggestionsViewHeight_ - shift);
            viewSuggestions_->setFrame(frame);
        },
        [self, turn](bool) {
            if (!self)
                return;
            kit::after(0.5, [self, turn] {
                if (self)
                    self->showSuggestionsWithCompletion([self, turn] {
                        if (self)
                            self->handOver(turn);
                    });
            }, self);
        });
}

void ChatBotViewController::handOver(const std::shared_ptr<Turn> &turn)
{
    // Must come before the send button is refreshed below, because shouldInputSendBeEnabled
    // returns false while this flag is set.
    isUserInputSending_ = false;
    if (turn->isEnd) {
        setRecordButtonRecording(false);
        if (recordFeedbackAnimationLayer_)
            recordFeedbackAnimationLayer_->setHidden(true);
        const QList<kit::View *> controls{buttonRecord_, buttonInfo_, viewInputFieldWrapper_, buttonToggleInputMode_};
        for (kit::View *control : controls) {
            if (!control)
                continue;
            // The control is hidden only after its fade, since hiding it at once would cut the
            // fade short. The weak pointer covers a control destroyed meanwhile.
            QPointer<kit::View> faded(control);
            kit::View::animateWithDuration(0.3, [control] { control->setAlpha(0); }, [faded](bool) {
                if (faded)
                    faded->setHidden(true);
            });
        }
        return;
    }
    // Reloading makes sense only if there are more suggestions than slots: with three slots, three
    // suggestions would merely change order, while four can bring a new one.
    setButtonEnabled(buttonSuggestionsReload_, currentChatBot_.suggestions().size() > labelsSuggestions_.size(), true);
    setRecordButtonEnabled(true);
    if (inputTextField_)
        inputTextField_->setEnabled(true);
    showInputControlsEnabled(true, true);
    setButtonEnabled(buttonSend_, shouldInputSendBeEnabled(), true);
    showNextCoachMark();
}
