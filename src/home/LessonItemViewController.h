#pragma once

#include "shell/SuperViewController.h"

#include <QList>

namespace kit {
class Button;
class ImageView;
class Label;
class View;
} // namespace kit

// A lesson's page in the category screen: the card with "Lesson", the page's position, the best
// stars at the current difficulty, and the start (or redo) button with a review button beside it
// once the lesson is completed. A locked lesson cannot be started until the category screen opens
// it. The category screen sets it up before its view loads and keeps it as a child; it refreshes on
// every appearance. Main thread only.
class LessonItemViewController : public SuperViewController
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

    void loadView() override;
    void viewDidLoad() override;
    void updateViewsAnimated(bool animated) override;
    void updateStars();
    void updateStartButtonText();
    // The picture name of a star view; `filled` is ignored (every caller passes true).
    QString getStarImageForStar(kit::ImageView *star, bool filled) const;

    // Start and review.
    void onEditClick(kit::Button *sender);
    void onReviewTap(kit::Button *sender);

    kit::Label *lblLessonTitle() const { return lblLessonTitle_; }
    kit::Label *lblLessonId() const { return lblLessonId_; }
    kit::ImageView *imageFirstStar() const { return imageFirstStar_; }
    kit::ImageView *imageSecondStar() const { return imageSecondStar_; }
    kit::ImageView *imageThirdStar() const { return imageThirdStar_; }
    int lessonCount() const { return m_lessonCount; }
    bool isLocked() const { return m_bLocked; }
    int index() const { return m_index; }
    int total() const { return m_total; }
    kit::View *contentView() const { return contentView_; }
    kit::Button *buttonStart() const { return buttonStart_; }
    kit::Button *buttonReview() const { return buttonReview_; }
    const QList<kit::Label *> &labelsFontLight() const { return labelsFontLight_; }
    const QList<kit::ImageView *> &starsImageViews() const { return starsImageViews_; }
    int starsCount() const { return starsCount_; }
    double initialStartButtonWidth() const { return initialStartButtonWidth_; }

private:
    bool isCompleted() const;

    kit::Label *lblLessonTitle_ = nullptr;
    kit::Label *lblLessonId_ = nullptr;
    kit::ImageView *imageFirstStar_ = nullptr;
    kit::ImageView *imageSecondStar_ = nullptr;
    kit::ImageView *imageThirdStar_ = nullptr;
    int m_lessonCount = 0;
    bool m_bLocked = false;
    int m_index = 0;
    int m_total = 0;
    kit::View *contentView_ = nullptr;
    kit::Button *buttonStart_ = nullptr;
    kit::Button *buttonReview_ = nullptr;
    QList<kit::Label *> labelsFontLight_;
    QList<kit::ImageView *> starsImageViews_;
    int starsCount_ = 0;
    double initialStartButtonWidth_ = 0;
    // The gap between start and review, taken at every page's load.
    static double gap_;
};
