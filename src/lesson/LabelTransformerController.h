#pragma once

#include "kit/text/Label.h"
#include "kit/text/TextDifference.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class LabelTransformerControllerDelegate;

// Turns the text a label shows into the correct text in front of the learner, one character label
// per composed character sequence: characters that go turn red, fade and the rest closes up;
// characters that come open a gap, fade in green and take the label's colour. It follows the
// difference runs from the shown text to the correct one, each step on the main queue, and
// tells the delegate before every width change. A controller serves one label at a time and can
// start on the next from the completion of the previous one. Main thread only.
class LabelTransformerController : public QObject
{
    Q_OBJECT
public:
    using Completion = std::function<void()>;
    // The character labels of a run, in their order on screen.
    using CharacterLabels = QList<QPointer<kit::Label>>;

    // How long each fade, move and colour change lasts, and the pause before each run.
    static constexpr double kStepDuration = 0.3;

    LabelTransformerController();
    ~LabelTransformerController() override;

    // The label whose text is transformed; not owned. The character labels become its subviews.
    kit::Label *sourceLabel() const { return sourceLabel_; }
    void setSourceLabel(kit::Label *label) { sourceLabel_ = label; }
    // From the shown text (old) to the correct text (new). Runs count UTF-16 units.
    const QList<kit::TextDifference::Run> &differences() const { return differences_; }
    void setDifferences(const QList<kit::TextDifference::Run> &differences) { differences_ = differences; }
    // Not owned; the owner of the controller, which outlives its steps.
    LabelTransformerControllerDelegate *delegate() const { return delegate_; }
    void setDelegate(LabelTransformerControllerDelegate *delegate) { delegate_ = delegate; }

    // Replaces the label's text by one label per character and plays the runs from the first.
    // The completion runs once at the end (at once when there is nothing to play). Steps stop
    // when the controller is destroyed; a source label destroyed midway ends the run early.
    void transformWithCompletion(Completion completion = {});
    // One step: run `index` at list position `offset` of `labels`, then the following runs.
    void transformLabelAtIndex(int index, int offset, const CharacterLabels &labels, Completion completion = {});

private:
    struct Pass;
    void step(const std::shared_ptr<Pass> &pass, int index, int position, int carry, CharacterLabels labels);
    void deleteRun(const std::shared_ptr<Pass> &pass, int index, int position, int end, int carry,
                   const CharacterLabels &labels);
    void insertRun(const std::shared_ptr<Pass> &pass, int index, int position, int carry, const CharacterLabels &labels);
    void finish(const std::shared_ptr<Pass> &pass);
    std::shared_ptr<Pass> makePass(Completion completion) const;

    QPointer<kit::Label> sourceLabel_;
    QList<kit::TextDifference::Run> differences_;
    LabelTransformerControllerDelegate *delegate_ = nullptr;
};
