#pragma once

#include "kit/scrolling/TableViewCell.h"

#include <QColor>
#include <QList>
#include <functional>
#include <memory>

namespace kit {
class ImageView;
class Label;
class TableView;
} // namespace kit

class LearningUnit;
class ProgressLabel;
class UserManager;

// One row of the lessons list: the unit's title and, on its right, three stars (lessons and
// vocabularies), a coloured dot with a short date (daily lessons), or a check mark or a ring of
// recorded lines (conversations). What the row last showed lives on the unit, so a reused row
// animates only when the unit's results changed. Main thread only.
class LearningUnitTableViewCell : public kit::TableViewCell
{
    Q_OBJECT
public:
    static constexpr const char *kReuseIdentifier = "LearningUnitCell";

    // A row of the table, reused when one waits.
    static LearningUnitTableViewCell *cellInTable(kit::TableView *table);
    ~LearningUnitTableViewCell() override;

    std::shared_ptr<LearningUnit> learningUnit() const { return learningUnit_; }
    void setLearningUnit(const std::shared_ptr<LearningUnit> &unit) { learningUnit_ = unit; }
    // Draws the row `row` of its section from scratch.
    void willDisplayForRowAtIndexPath(int row);
    // Fills the star when the unit has that many stars, then runs `completion`; otherwise does nothing.
    void animateStar(kit::ImageView *star, std::function<void()> completion);

    // The dot keeps its colour while the row is highlighted or selected.
    void setHighlighted(bool highlighted, bool animated = false) override;
    void setSelected(bool selected, bool animated = false) override;
    void layoutSubviews() override;

    // The title, in the row's own font.
    kit::Label *titleLabel() const { return titleLabel_; }
    // The views of the last drawing; null (or empty) when the row does not show them.
    QList<kit::ImageView *> stars() const { return stars_; }
    kit::ImageView *checkmarkImageView() const { return checkmarkImageView_; }
    kit::View *dotView() const { return dotView_; }
    kit::Label *dotLabel() const { return dotLabel_; }
    ProgressLabel *progressLabel() const { return progressLabel_; }
    int originalStarsCount() const { return originalStarsCount_; }
    QColor successColour() const { return successColour_; }
    QColor warningColour() const { return warningColour_; }
    QColor errorColour() const { return errorColour_; }

protected:
    LearningUnitTableViewCell();

private:
    // The steps of a drawing: the views of the last one forgotten, then the stars or the mark of
    // completion, then the row's colours and title.
    void clearAccessoryViews();
    // Shown at once when the unit showed as many stars last time, else filled one after another.
    void drawStarsOfResults(kit::View *accessory, const QRectF &starsBox, int difficulty, int stars);
    void animateStarsInTurn();
    // The daily lesson's dot, or a conversation's check mark or ring; a newly completed unit bounces.
    void drawCompletionMark(kit::View *accessory, const QRectF &starsBox, bool completed, float progress);
    void styleRow(int row);
    void drawStars(kit::View *starsBox, int stars);
    void drawDailyLessonDot(kit::View *accessory, const QRectF &starsBox, bool completed);
    void drawConversationCheckmark(kit::View *accessory, const QRectF &starsBox);
    void drawConversationRing(kit::View *accessory, const QRectF &starsBox, float progress);
    void repaintDot();

    std::shared_ptr<LearningUnit> learningUnit_;
    kit::Label *titleLabel_ = nullptr;
    UserManager *userManager_ = nullptr;
    QList<kit::ImageView *> stars_;
    kit::ImageView *checkmarkImageView_ = nullptr;
    kit::View *dotView_ = nullptr;
    kit::Label *dotLabel_ = nullptr;
    ProgressLabel *progressLabel_ = nullptr;
    int originalStarsCount_ = 0;
    QColor successColour_;
    QColor warningColour_;
    QColor errorColour_;
};
