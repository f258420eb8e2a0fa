#pragma once

#include "kit/controls/CountdownLabelDelegate.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"

#include <QList>
#include <QPointer>
#include <memory>

namespace kit {
class CountdownLabel;
class ImageView;
} // namespace kit

class LDProgressView;
class LearningUnit;
class PeriodicLessonController;
class UserManager;

// The header of a section of the lessons list: a category's round picture, name, totals of words and
// phrases, progress and estimated time; or today's daily lesson with a countdown to the next one
// once it is done; or the month of past daily lessons. Drawn from the section's first unit. Made
// anew each time the list asks for it. Main thread only.
class SectionHeaderView : public kit::View, private kit::CountdownLabelDelegate
{
    Q_OBJECT
public:
    // A new header sized to its content, for the current device.
    static SectionHeaderView *header();
    ~SectionHeaderView() override;

    std::shared_ptr<LearningUnit> learningUnit() const { return learningUnit_; }
    void setLearningUnit(const std::shared_ptr<LearningUnit> &unit) { learningUnit_ = unit; }
    // Shows the block that fits the unit (category, today's daily lesson or a past month).
    void build();
    void setCategoryName(const QString &name);
    // The picture the category screen grows from.
    kit::ImageView *getCategoryImage() const { return imageViewCategoryImage_; }
    // One frame attribute (IOUtilities::FrameAttribute) of the header and of its content.
    void set(double value, int attribute);

    // The daily lesson's start block, or the block with the countdown to the next one.
    void changeToStart();
    void changeToRedo();
    // Counts down to the next local midnight, then shows the start block again.
    void showCountdown();
    void hideCountdown();

    kit::View *viewContent() const { return viewContent_; }
    kit::View *viewCategoryContent() const { return viewCategoryContent_; }
    kit::View *viewDailyLessonContent() const { return viewDailyLessonContent_; }
    kit::View *viewDailyLessonsContent() const { return viewDailyLessonsContent_; }
    kit::Label *labelCategoryName() const { return labelCategoryName_; }
    kit::Label *labelWordsCount() const { return labelWordsCount_; }
    kit::Label *labelPhrasesCount() const { return labelPhrasesCount_; }
    LDProgressView *progressViewCategoryProgress() const { return progressViewCategoryProgress_; }
    // Null once removed (a completed category has no estimate).
    kit::Label *labelEstimatedProgress() const { return labelEstimatedProgress_; }
    kit::View *viewDailyLessonImageOverlay() const { return viewDailyLessonImageOverlay_; }
    kit::Label *labelDailyLessonName() const { return labelDailyLessonName_; }
    kit::Label *labelDailyLessonNumber() const { return labelDailyLessonNumber_; }
    kit::View *viewDailyLessonStart() const { return viewDailyLessonStart_; }
    kit::View *viewDailyLessonCompleted() const { return viewDailyLessonCompleted_; }
    kit::Label *labelDailyLessonStart() const { return labelDailyLessonStart_; }
    kit::Label *labelCompletedTextFirst() const { return labelCompletedTextFirst_; }
    kit::Label *labelCountdown() const { return labelCountdown_; }
    kit::Label *labelCompletedTextLast() const { return labelCompletedTextLast_; }
    kit::Label *labelDailyLessonsTitle() const { return labelDailyLessonsTitle_; }
    kit::Label *labelDailyLessonsDate() const { return labelDailyLessonsDate_; }
    // The countdown runs on labelCountdown itself.
    kit::CountdownLabel *timerLabelCountdown() const { return timerLabelCountdown_; }
    PeriodicLessonController *periodicLessonController() const { return periodicLessonController_.get(); }
    QList<kit::Label *> labels() const { return labels_; }
    QList<kit::Label *> labelsFontRegular() const { return labelsFontRegular_; }

    // The countdown's text for `remaining` seconds: hours, minutes and seconds, two blanks after
    // the hours and three after the minutes.
    static QString countdownText(double remaining);

    // Pauses the countdown before the header leaves.
    void removeFromSuperview() override;
    void layoutSubviews() override;

protected:
    SectionHeaderView();

private:
    void loadContent();
    void buildCategory();
    void buildDailyLessons();
    void buildDailyLesson();
    QString countdownLabelTextForRemainingTime(kit::CountdownLabel &label, double remaining) override;
    void countdownLabelDidFinish(kit::CountdownLabel &label) override;

    std::shared_ptr<LearningUnit> learningUnit_;
    UserManager *userManager_ = nullptr;
    kit::View *viewContent_ = nullptr;
    kit::View *viewCategoryContent_ = nullptr;
    kit::View *viewDailyLessonContent_ = nullptr;
    kit::View *viewDailyLessonsContent_ = nullptr;
    kit::Label *labelCategoryName_ = nullptr;
    kit::ImageView *imageViewCategoryImage_ = nullptr;
    kit::Label *labelWordsCount_ = nullptr;
    kit::Label *labelPhrasesCount_ = nullptr;
    LDProgressView *progressViewCategoryProgress_ = nullptr;
    QPointer<kit::Label> labelEstimatedProgress_;
    kit::View *viewDailyLessonImageOverlay_ = nullptr;
    kit::Label *labelDailyLessonName_ = nullptr;
    kit::Label *labelDailyLessonNumber_ = nullptr;
    kit::View *viewDailyLessonStart_ = nullptr;
    kit::View *viewDailyLessonCompleted_ = nullptr;
    kit::Label *labelDailyLessonStart_ = nullptr;
    kit::Label *labelCompletedTextFirst_ = nullptr;
    kit::Label *labelCountdown_ = nullptr;
    kit::Label *labelCompletedTextLast_ = nullptr;
    kit::Label *labelDailyLessonsTitle_ = nullptr;
    kit::Label *labelDailyLessonsDate_ = nullptr;
    QList<kit::Label *> labels_;
    QList<kit::Label *> labelsFontRegular_;
    std::unique_ptr<PeriodicLessonController> periodicLessonController_;
    kit::CountdownLabel *timerLabelCountdown_ = nullptr;
};
