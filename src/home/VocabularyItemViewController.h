#pragma once

#include "home/UnitItemViewController.h"

// The category's vocabulary page, the last page of the category screen: "Vocabulary", its
// position, the best stars over the three difficulties, start (or redo) and, once completed, the
// review. A category has one vocabulary, known by the category's id. Main thread only.
class VocabularyItemViewController : public UnitItemViewController
{
    Q_OBJECT
public:
    VocabularyItemViewController();
    ~VocabularyItemViewController() override;

    // The category and the page's 1-based position (the last page, so also the number of pages).
    void setContents(int categoryId, int vocabularyId);

    void updateStars() override;
    void onEditClick(kit::Button *sender) override;
    void onReviewTap(kit::Button *sender) override;

    kit::Label *lblTitle() const { return titleLabel_; }
    kit::Label *lblVocabularyID() const { return positionLabel_; }
    int total() const { return m_total; }
    kit::ImageView *imageViewFirstStar() const { return stars_[0]; }
    kit::ImageView *imageViewSecondStar() const { return stars_[1]; }
    kit::ImageView *imageViewThirdStar() const { return stars_[2]; }

protected:
    bool isCompleted() const override;
    void showUnit() override;

private:
    int m_total = 0;
};
