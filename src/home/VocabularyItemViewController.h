#pragma once

#include "shell/SuperViewController.h"

#include <QList>

namespace kit {
class Button;
class ImageView;
class Label;
class View;
} // namespace kit

// The category's vocabulary page, the last page of the category screen: "Vocabulary", its
// position, the best stars over the three difficulties, start (or redo) and, once completed, the
// review. A category has one vocabulary, known by the category's id. Main thread only.
class VocabularyItemViewController : public SuperViewController
{
    Q_OBJECT
public:
    VocabularyItemViewController();
    ~VocabularyItemViewController() override;

    // The category and the page's 1-based position (the last page, so also the number of pages).
    void setContents(int categoryId, int vocabularyId);

    void loadView() override;
    void viewDidLoad() override;
    void updateViewsAnimated(bool animated) override;
    void updateStars();
    void updateStartButtonText();
    // The picture name of a star view; `filled` is ignored.
    QString getStarImageForStar(kit::ImageView *star, bool filled) const;

    void onEditClick(kit::Button *sender);
    void onReviewTap(kit::Button *sender);

    kit::Label *lblTitle() const { return lblTitle_; }
    kit::Label *lblVocabularyID() const { return lblVocabularyID_; }
    int total() const { return m_total; }
    kit::View *contentView() const { return contentView_; }
    kit::ImageView *imageViewFirstStar() const { return imageViewFirstStar_; }
    kit::ImageView *imageViewSecondStar() const { return imageViewSecondStar_; }
    kit::ImageView *imageViewThirdStar() const { return imageViewThirdStar_; }
    kit::Button *buttonStart() const { return buttonStart_; }
    kit::Button *buttonReview() const { return buttonReview_; }
    const QList<kit::Label *> &labelsFontLight() const { return labelsFontLight_; }
    const QList<kit::ImageView *> &starsImageViews() const { return starsImageViews_; }
    int starsCount() const { return starsCount_; }
    double initialStartButtonWidth() const { return initialStartButtonWidth_; }

private:
    bool isCompleted() const;

    kit::Label *lblTitle_ = nullptr;
    kit::Label *lblVocabularyID_ = nullptr;
    int m_total = 0;
    kit::View *contentView_ = nullptr;
    kit::ImageView *imageViewFirstStar_ = nullptr;
    kit::ImageView *imageViewSecondStar_ = nullptr;
    kit::ImageView *imageViewThirdStar_ = nullptr;
    kit::Button *buttonStart_ = nullptr;
    kit::Button *buttonReview_ = nullptr;
    QList<kit::Label *> labelsFontLight_;
    QList<kit::ImageView *> starsImageViews_;
    int starsCount_ = 0;
    double initialStartButtonWidth_ = 0;
    double gap_ = 0;
};
