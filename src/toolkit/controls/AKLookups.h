#pragma once

#include "toolkit/controls/AKLookupsProtocols.h"

#include "kit/controls/Button.h"
#include "kit/images/ImageView.h"

#include <QPointer>

class AKDropdownViewController;

// The button of a drop-down: the chosen item's round picture and title, an arrow that turns half
// a turn (0.15 s) as the list opens and back as it closes; a tap opens or closes the list.
// Main thread only.
class AKLookups : public kit::Button
{
    Q_OBJECT
public:
    static constexpr double kArrowDuration = 0.15;
    static inline const QString kArrowImageName = QStringLiteral("selector_btn_arrow");
    static inline const QString kOpenRotationAnimationKey = QStringLiteral("openRotationAnimation");
    static inline const QString kCloseRotationAnimationKey = QStringLiteral("closeRotationAnimation");
    // 0: at x 25; 1: 25 points from the right edge; 2: 10 points right of the centred title.
    enum ArrowPosition { ArrowLeft = 0, ArrowRight = 1, ArrowBesideTitle = 2 };

    AKLookups(std::shared_ptr<AKDropdownViewController> list, const QRectF &frame);
    ~AKLookups() override;

    AKDropdownViewController *lookupVC() const { return lookupVC_.get(); }
    AKLookupsItem selectedItem() const { return selectedItem_; }
    int arrowPosition() const { return arrowPosition_; }
    void setArrowPosition(int position);
    kit::ImageView *arrowIndicator() const { return arrowIndicator_; }
    kit::ImageView *imageViewLookup() const { return imageViewLookup_; }
    // The flag leads and the arrow trails: laid out right to left, the flag stands on the right.
    bool mirrorsSubviews() const override { return true; }

    // closeLookup when open, else openLookup (a tap on the button).
    void pressed();
    void openLookup();
    void closeLookup();
    // Follows the arrow (set by the open and close animations), not the list.
    bool isLookupOpened() const { return isOpened_; }
    // Shows the item's title and picture; null shows neither.
    void selectItem(const AKLookupsItem &item);
    void hideArrow();
    void openAnimation();
    void closeAnimation();

    void layoutSubviews() override;

private:
    void rotateArrow(double from, double to, const QString &key);

    std::shared_ptr<AKDropdownViewController> lookupVC_;
    AKLookupsItem selectedItem_;
    bool isOpened_ = false;
    int arrowPosition_ = ArrowLeft;
    QPointer<kit::ImageView> arrowIndicator_;
    QPointer<kit::ImageView> imageViewLookup_;
};
