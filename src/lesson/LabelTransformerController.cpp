/*
 * Animates one text into another inside a label, run by run through a list of text differences.
 * The source label is emptied and serves as a container for small labels, at first one per
 * character. step walks the runs: equal text only moves the position on, while deleteRun and
 * insertRun play a chain of timed stages and then call step for the next run. The runs, look and
 * completion travel along in a shared Pass, and the label list is copied from stage to stage. Once
 * the runs are used up or the source label is gone, finish reports the end.
 */
#include "lesson/LabelTransformerController.h"

#include "lesson/LabelTransformerControllerDelegate.h"

#include "kit/foundation/DispatchQueue.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/labels/LabelIOUtilities.h"
#include "toolkit/labels/StringMeasuring.h"
#include "toolkit/text/StringIOUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include <algorithm>

using Kind = kit::TextDifference::Kind;

// What one transformation works with, fixed when it starts: the caller may set the next label and
// runs from the completion.
struct LabelTransformerController::Pass
{
    // Guarded because the label can be destroyed between two stages; it is checked again after
    // each delay.
    QPointer<kit::Label> source;
    QList<kit::TextDifference::Run> runs;
    QFont font;
    QColor colour;
    double height = 0;
    Completion completion;
    // Keeps the delegate and the completion from being called twice for one pass.
    bool finished = false;
};

namespace {

// Where a run of `units` UTF-16 units starting at list position `position` ends, as a list
// position, and how many units of the following run it has already covered. A character label
// counts its own length, so a character of two units takes two units of a run; a run that ends
// inside a character takes the whole character, and the rest of that character comes off the
// next run (the carry). The end never passes the list.
std::pair<int, int> consume(const LabelTransformerController::CharacterLabels &labels, int position, int carry, int units)
{
    // With labels "a", a two-unit character and "b", a run of 2 units from position 0 takes the
    // first two labels, 3 units, and returns {2, 1}. The next run of 2 units then has 1 left to
    // find and takes only "b", giving {3, 0}.
    int remaining = units - carry;
    // The previous run's overshoot covers this whole run: no label is taken, and what is left of
    // the carry goes on to the next.
    if (remaining <= 0)
        return {position, -remaining};
    int end = position;
    while (end < labels.size() && remaining > 0) {
        remaining -= labels[end] ? int(labels[end]->text().size()) : 0;
        ++end;
    }
    return {end, std::max(0, -remaining)};
}

} // namespace

LabelTransformerController::LabelTransformerController() = default;

LabelTransformerController::~LabelTransformerController() = default;

std::shared_ptr<LabelTransformerController::Pass> LabelTransformerController::makePass(Completion completion) const
{
    auto pass = std::make_shared<Pass>();
    pass->source = sourceLabel_;
    pass->runs = differences_;
    pass->completion = std::move(completion);
    if (sourceLabel_) {
        pass->font = sourceLabel_->font();
        pass->colour = sourceLabel_->textColor();
        pass->height = sourceLabel_->bounds().height();
    }
    return pass;
}

void LabelTransformerController::transformWithCompletion(Completion completion)
{
    const std::shared_ptr<Pass> pass = makePass(std::move(completion));
    CharacterLabels labels;
    if (kit::Label *source = pass->source) {
        double x = 0;
        // Characters are measured one at a time and laid edge to edge: widths 8, 5 and 9 put them
        // at x 0, 8 and 13.
        for (const QString &character : IOUtilities::getCharacters(source->text())) {
            const double width = IOUtilities::getSizeForFont(character, pass->font).width();
            auto *label = IOUtilities::labelWithText(character, QRectF(x, 0, width, pass->height));
            label->setFont(pass->font);
            label->setTextColor(pass->colour);
            source->addSubview(label);
            labels.append(label);
            x += width;
        }
        // Cleared only after its characters were read, so the old text does not show beneath the
        // new labels; finish does not put it back.
        source->setText(QStringLiteral(""));
    }
    step(pass, 0, 0, 0, labels);
}

// Joins in at a chosen run over labels that are already there: index counts runs, offset counts
// labels in the list.
void LabelTransformerController::transformLabelAtIndex(int index, int offset, const CharacterLabels &labels,
                                                       Completion completion)
{
    step(makePass(std::move(completion)), index, offset, 0, labels);
}

void LabelTransformerController::finish(const std::shared_ptr<Pass> &pass)
{
    if (pass->finished)
        return;
    pass->finished = true;
    if (delegate_)
        delegate_->willCompleteWithDuration(kStepDuration);
    if (pass->completion)
        pass->completion();
}

// For "cat" to "cut" the runs are equal "c", deletion "a", insertion "u", equal "t". The position
// goes to 1, stays at 1 after the deletion, becomes 2 after the insertion and 3 after the last
// run; index 4 then ends the pass. It is an index into labels, not into the text.
void LabelTransformerController::step(const std::shared_ptr<Pass> &pass, int index, int position, int carry,
                                      CharacterLabels labels)
{
    // Character labels taken away by someone else no longer count.
    labels.removeIf([](const QPointer<kit::Label> &label) { return label.isNull(); });
    if (!pass->source || index < 0 || index >= pass->runs.size()) {
        finish(pass);
        return;
    }
    // Dropping labels can leave the list shorter than the position, and a caller's offset may be
    // out of range; the code below indexes the list with it.
    position = std::clamp(position, 0, int(labels.size()));
    const kit::TextDifference::Run &run = pass->runs[index];
    switch (run.kind) {
    case Kind::Equal: {
        const auto [end, rest] = consume(labels, position, carry, int(run.text.size()));
        step(pass, index + 1, end, rest, labels);
        return;
    }
    case Kind::Deletion: {
        const auto [end, rest] = consume(labels, position, carry, int(run.text.size()));
        if (end == position) // nothing shown to delete
            step(pass, index + 1, position, rest, labels);
        else
            deleteRun(pass, index, position, end, rest, labels);
        return;
    }
    case Kind::Insertion:
        // An insertion uses up none of the old text, so the carry passes through it unchanged.
        insertRun(pass, index, position, carry, labels);
        return;
    }
}

// With d as the step duration, counted from the call: red at d, fading from 3d, labels deleted and
// the gap closing at 4d, next run at 5d.
void LabelTransformerController::deleteRun(const std::shared_ptr<Pass> &pass, int index, int position, int end,
                                           int carry, const CharacterLabels &labels)
{
    const CharacterLabels doomed = labels.mid(position, end - position);
    // The gap to close is what the doomed labels take on screen.
    double width = 0;
    // Summed now, while the labels exist; step has just removed null entries, so none is checked
    // for here.
    for (const QPointer<kit::Label> &label : doomed)
        width += label->frame().width();

    kit::after(kStepDuration, [this, pass, index, position, carry, labels, doomed, width] {
        if (!pass->source) {
            finish(pass);
            return;
        }
        IOUtilities::transitionWithAnimations(pass->source, [doomed] {
            for (const QPointer<kit::Label> &label : doomed)
                if (label)
                    label->setTextColor(KVXUtilities::getVeryDarkRedColor());
        });
        // Shown red for a moment once the colour has changed, then faded out.
        kit::after(2 * kStepDuration, [this, pass, index, position, carry, labels, doomed, width] {
            if (!pass->source) {
                finish(pass);
                return;
            }
            IOUtilities::animateWithAnimations([doomed] {
                for (const QPointer<kit::Label> &label : doomed)
                    if (label)
                        label->setAlpha(0);
            });
            kit::after(kStepDuration, [this, pass, index, position, carry, labels, doomed, width] {
                if (!pass->source) {
                    finish(pass);
                    return;
                }
                CharacterLabels remaining = labels;
                // A label destroyed meanwhile still has its slot in this copy, as a null pointer,
                // so position and count still match.
                remaining.remove(position, doomed.size());
                for (const QPointer<kit::Label> &label : doomed) {
                    if (label) {
                        label->removeFromSuperview();
                        delete label.data();
                    }
                }
                // A negative width reports shrinking: doomed labels of 8 and 6 give -14, and the
                // labels after them move left by 14.
                if (delegate_)
                    delegate_->willDeleteTextWithDuration(kStepDuration, -width);
                const CharacterLabels following = remaining.mid(position);
                IOUtilities::animateWithAnimations([following, width] {
                    for (const QPointer<kit::Label> &label : following)
                        if (label)
                            IOUtilities::decrementAttribute(label, IOUtilities::FrameX, width);
                });
                kit::after(kStepDuration, [this, pass, index, position, carry, remaining] {
                    step(pass, index + 1, position, carry, remaining);
                }, this);
            }, this);
        }, this);
    }, this);
}

// The label is made at once but invisible. With d as the step duration, the following labels move
// right at d, it fades in at 2d, changes from green to the normal colour from 3d, and the next run
// starts at 4d.
void LabelTransformerController::insertRun(const std::shared_ptr<Pass> &pass, int index, int position, int carry,
                                           const CharacterLabels &labels)
{
    const QString text = pass->runs[index].text;
    const double width = IOUtilities::getSizeForFont(text, pass->font).width();
    // Starts at the right edge of the label before it, or at 0 at the front; the clamp in step
    // keeps this index within the list.
    const double x = position > 0 ? labels[position - 1]->frame().right() : 0;
    auto *label = IOUtilities::labelWithText(text, QRectF(x, 0, width, pass->height));
    label->setFont(pass->font);
    label->setTextColor(KVXUtilities::getGreenColor());
    label->setAlpha(0);
    pass->source->addSubview(label);
    const QPointer<kit::Label> inserted(label);

    kit::after(kStepDuration, [this, pass, index, position, carry, labels, inserted, width] {
        if (!pass->source) {
            finish(pass);
            return;
        }
        if (delegate_)
            delegate_->willInsertTextWithDuration(kStepDuration, width);
        const CharacterLabels following = labels.mid(position);
        IOUtilities::animateWithAnimations([following, width] {
            for (const QPointer<kit::Label> &moved : following)
                if (moved)
                    IOUtilities::incrementAttribute(moved, IOUtilities::FrameX, width);
        });
        kit::after(kStepDuration, [this, pass, index, position, carry, labels, inserted] {
            if (!pass->source) {
                finish(pass);
                return;
            }
            if (inserted)
                IOUtilities::fadeInWithDuration(inserted, kStepDuration);
            kit::after(kStepDuration, [this, pass, index, position, carry, labels, inserted] {
                if (!pass->source) {
                    finish(pass);
                    return;
                }
                CharacterLabels grown = labels;
                int next = position;
                if (inserted) {
                    grown.insert(position, inserted);
                    // The whole run is one label however long its text, so the position grows by
                    // one. If the label was destroyed, list and position stay as they were.
                    next = position + 1;
                    IOUtilities::transitionWithAnimations(inserted, [inserted, colour = pass->colour] {
                        if (inserted)
                            inserted->setTextColor(colour);
                    });
                }
                kit::after(kStepDuration, [this, pass, index, next, carry, grown] {
                    step(pass, index + 1, next, carry, grown);
                }, this);
            }, this);
        }, this);
    }, this);
}
