#pragma once

#include "home/UnitItemViewController.h"

// A lesson's page in the category screen: the card with "Lesson", the page's position, the best
// stars at the current difficulty, and the start (or redo) button with a review button beside it
// once the lesson is completed. A locked lesson cannot be started until the category screen opens
// it. The category screen sets it up before its view loads and keeps it as a child; it refreshes on
// every appearance. Main thread only.
class LessonItemViewController : public UnitItemViewController
{
    Q_OBJECT
public:
    LessonItemViewController();
    ~LessonItemViewController() override;

    // Lesson count of the category, lesson id, locked, 0-based page index and number of pages; the
    // category comes through setCategoryId.
    void setContents(int lessonCount, int lessonId, bool bLocked, int index, int total);
    // The lesson became the first one not completed: it can be started now.
    void unlockLesson();

    void updateStars() override;
    void onEditClick(kit::Button *sender) override;
    void onReviewTap(kit::Button *sender) override;

    kit::Label *lblLessonTitle() const { return titleLabel_; }
    kit::Label *lblLessonId() const { return positionLabel_; }
    kit::ImageView *imageFirstStar() const { return stars_[0]; }
    kit::ImageView *imageSecondStar() const { return stars_[1]; }
    kit::ImageView *imageThirdStar() const { return stars_[2]; }
    int lessonCount() const { return m_lessonCount; }
    bool isLocked() const { return m_bLocked; }
    int index() const { return m_index; }
    int total() const { return m_total; }

protected:
    bool isCompleted() const override;
    void showUnit() override;

private:
    int m_lessonCount = 0;
    bool m_bLocked = false;
    int m_index = 0;
    int m_total = 0;
};
