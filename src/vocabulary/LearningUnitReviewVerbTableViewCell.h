#pragma once

#include "vocabulary/PhoneticTableViewCell.h"

#include "kit/scrolling/TableViewCell.h"

#include <QFont>
#include <QList>
#include <memory>

class PhraseItem;
class VerbItem;

namespace kit {
class Label;
class ScrollView;
} // namespace kit

// One verb of the unit review: its name in both languages over three columns of forms, headed by
// the names of the present, past and future tense. Each form reads "target = mother", the target
// as written or in its phonetic form. Laid out for the device it is made on. Main thread only.
class LearningUnitReviewVerbTableViewCell : public kit::TableViewCell, public PhoneticTableViewCell
{
    Q_OBJECT
public:
    // Form labels per column.
    static constexpr int kFormsPerTense = 7;

    // The row's reuse identifier and layout name on the current device.
    static QString nibName();
    // The fonts of every verb row, made when a row is made: regular and light at 16 points on
    // phones, 22 on pads.
    static QFont regularFont();
    static QFont lightFont();

    explicit LearningUnitReviewVerbTableViewCell(const QString &reuseIdentifier = nibName());

    std::shared_ptr<VerbItem> verbItem() const { return verbItem_; }
    // The texts follow with the next setPhoneticActive.
    void setVerbItem(const std::shared_ptr<VerbItem> &item) { verbItem_ = item; }
    bool isPhoneticActive() const { return phoneticActive_; }
    void setPhoneticActive(bool active) override;
    // Fills the labels with the forms, in order, as far as both go: labels without a form keep
    // their text, forms without a label are not shown.
    void updateConjugations(const QList<PhraseItem> &forms, const QList<kit::Label *> &labels);

    kit::Label *labelTitle() const { return labelTitle_; }
    kit::ScrollView *scrollViewConjugations() const { return scrollViewConjugations_; }
    kit::Label *labelPresentTitle() const { return labelPresentTitle_; }
    kit::Label *labelPastTitle() const { return labelPastTitle_; }
    kit::Label *labelFutureTitle() const { return labelFutureTitle_; }
    const QList<kit::View *> &viewsConjugationsWrappers() const { return viewsConjugationsWrappers_; }
    const QList<kit::Label *> &labelsPresentConjugations() const { return labelsPresentConjugations_; }
    const QList<kit::Label *> &labelsPastConjugations() const { return labelsPastConjugations_; }
    const QList<kit::Label *> &labelsFutureConjugations() const { return labelsFutureConjugations_; }

private:
    void loadLayout();
    void awakeFromNib();
    void updateViews();

    std::shared_ptr<VerbItem> verbItem_;
    bool phoneticActive_ = false;
    kit::Label *labelTitle_ = nullptr;
    kit::ScrollView *scrollViewConjugations_ = nullptr;
    kit::Label *labelPresentTitle_ = nullptr;
    kit::Label *labelPastTitle_ = nullptr;
    kit::Label *labelFutureTitle_ = nullptr;
    QList<kit::View *> viewsConjugationsWrappers_;
    QList<kit::Label *> labelsPresentConjugations_;
    QList<kit::Label *> labelsPastConjugations_;
    QList<kit::Label *> labelsFutureConjugations_;
    QList<kit::Label *> labelsFontLight_;
};
