#pragma once

#include "shell/SuperViewController.h"

#include <QList>

namespace kit {
class Button;
class ImageView;
class Label;
class View;
} // namespace kit

// A learning unit's page in the category screen, a lesson's or the vocabulary's: the card with the
// unit's title and the page's position, the best stars, and the start (or redo) button with a
// review button beside it once the unit is completed. It refreshes on every appearance. A subclass
// says which unit it is: its texts, its stars, whether it is completed and what start and review
// open. Main thread only.
class UnitItemViewController : public SuperViewController
{
    Q_OBJECT
public:
    ~UnitItemViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void updateViewsAnimated(bool animated) override;
    virtual void updateStars() = 0;
    void updateStartButtonText();
    // The picture name of a star view; `filled` is ignored (every caller passes true).
    QString getStarImageForStar(kit::ImageView *star, bool filled) const;

    // Start and review.
    virtual void onEditClick(kit::Button *sender) = 0;
    virtual void onReviewTap(kit::Button *sender) = 0;

    kit::View *contentView() const { return contentView_; }
    kit::Button *buttonStart() const { return buttonStart_; }
    kit::Button *buttonReview() const { return buttonReview_; }
    const QList<kit::Label *> &labelsFontLight() const { return labelsFontLight_; }
    const QList<kit::ImageView *> &starsImageViews() const { return starsImageViews_; }
    int starsCount() const { return starsCount_; }
    double initialStartButtonWidth() const { return initialStartButtonWidth_; }

protected:
    UnitItemViewController();

    virtual bool isCompleted() const = 0;
    // The title's and the position's texts, and what else the unit shows once its view has loaded
    // (before the first refresh).
    virtual void showUnit() = 0;
    // Keeps the unit's best stars and shows them, each picture's name logged when `log`.
    void showStars(int stars, bool log);

    kit::Label *titleLabel_ = nullptr;
    kit::Label *positionLabel_ = nullptr;
    kit::ImageView *stars_[3] = {nullptr, nullptr, nullptr};
    kit::View *contentView_ = nullptr;
    kit::Button *buttonStart_ = nullptr;
    kit::Button *buttonReview_ = nullptr;

private:
    QList<kit::Label *> labelsFontLight_;
    QList<kit::ImageView *> starsImageViews_;
    int starsCount_ = 0;
    double initialStartButtonWidth_ = 0;
    // The gap between start and review, taken at the page's load.
    double gap_ = 0;
};
