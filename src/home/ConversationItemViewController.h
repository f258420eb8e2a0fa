#pragma once

#include "shell/SuperViewController.h"

#include <QList>

class ProgressLabel;

namespace kit {
class Button;
class ImageView;
class Label;
class View;
} // namespace kit

// The category's conversation page: "Conversation", its position after the lesson pages, a ring
// of the lines recorded so far that gives way to a check mark once every line is recorded, and the
// start button with the review beside it once the conversation is fully recorded. Main thread only.
class ConversationItemViewController : public SuperViewController
{
    Q_OBJECT
public:
    ConversationItemViewController();
    ~ConversationItemViewController() override;

    // Number of conversations, the conversation's id, its 0-based index among the conversations
    // and the number of pages; the category comes through setCategoryId.
    void setContents(int conversationsCount, int conversationId, int index, int total);
    // The lesson pages before the conversation pages, which the position counts.
    int lessonCount() const { return lessonCount_; }
    void setLessonCount(int count) { lessonCount_ = count; }

    void loadView() override;
    void viewDidLoad() override;
    // Not animated: the start/review bar by completion. Animated (the page has appeared): the ring
    // moves to the recorded fraction and, at a full conversation, gives way to the check mark.
    void updateViewsAnimated(bool animated) override;

    void onEditClick(kit::Button *sender);
    void onReviewTap(kit::Button *sender);

    kit::Label *labelConversationTitle() const { return labelConversationTitle_; }
    kit::Label *labelConversationId() const { return labelConversationId_; }
    int conversationsCount() const { return conversationsCount_; }
    int index() const { return m_index; }
    int total() const { return m_total; }
    kit::View *contentView() const { return contentView_; }
    kit::ImageView *imageViewCheckmark() const { return imageViewCheckmark_; }
    ProgressLabel *progressLabel() const { return progressLabel_; }
    kit::Button *buttonStart() const { return buttonStart_; }
    kit::Button *buttonReview() const { return buttonReview_; }
    const QList<kit::Label *> &labelsFontLight() const { return labelsFontLight_; }
    double initialStartButtonWidth() const { return initialStartButtonWidth_; }

private:
    bool isCompleted() const;

    kit::Label *labelConversationTitle_ = nullptr;
    kit::Label *labelConversationId_ = nullptr;
    int conversationsCount_ = 0;
    int m_index = 0;
    int m_total = 0;
    int lessonCount_ = 0;
    kit::View *contentView_ = nullptr;
    kit::ImageView *imageViewCheckmark_ = nullptr;
    ProgressLabel *progressLabel_ = nullptr;
    kit::Button *buttonStart_ = nullptr;
    kit::Button *buttonReview_ = nullptr;
    QList<kit::Label *> labelsFontLight_;
    double initialStartButtonWidth_ = 0;
    double gap_ = 0;
};
