/*
 * Builds a list row once and then redraws it from stored state. The constructor fixes sizes and
 * colours and adds the flag and label to the content view. Property setters in the class only
 * store values, so a caller sets them and then calls drawContents, which copies them into the
 * subviews and asks for layout. layoutSubviews places both subviews from the row's current bounds.
 */
#include "toolkit/controls/DropdownCell.h"

#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorIOUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"

DropdownCell::DropdownCell(Style style, const QString &reuseIdentifier) : kit::TableViewCell(style, reuseIdentifier)
{
    // The size and colours come before initContents, which reads them while it creates the
    // subviews.
    flagIconSize_ = IOUtilitiesGlobals::getValueByDeviceForPad(60, 30);
    defaultBackgroundColor_ = Qt::transparent;
    selectedBackgroundColor_ = IOUtilities::blackColorWithAlpha(0.1);
    disabledBackgroundColor_ = Qt::transparent;
    textColor_ = Qt::white;
    disabledTextColor_ = IOUtilities::whiteColorWithAlpha(kDisabledOpacity);
    initContents();
}

void DropdownCell::initContents()
{
    setTintColor(Qt::white);
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(defaultBackgroundColor_);

    auto *flag = new kit::ImageView(QRectF(0, 0, flagIconSize_, flagIconSize_));
    flag->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    // Half the side makes the square a circle: a size of 30 gives a radius of 15.
    flag->layer()->setCornerRadius(flagIconSize_ / 2);
    flag->setClipsToBounds(true);
    flag->setUserInteractionEnabled(false);
    contentView()->addSubview(flag);
    flagImageView_ = flag;

    auto *name = new kit::Label;
    name->setFont(KVXUtilities::lightFontWithSize(kNameFontSize));
    name->setTextColor(textColor_);
    name->setAdjustsFontSizeToFitWidth(true);
    name->setMinimumScaleFactor(0.5);
    name->setUserInteractionEnabled(false);
    contentView()->addSubview(name);
    nameLabel_ = name;
}

double DropdownCell::flagIconMargin() const
{
    // Centres the flag vertically: a row 44 high with a flag of 30 gives 7. A row lower than the
    // flag gives a negative margin.
    return (bounds().height() - flagIconSize_) / 2;
}

void DropdownCell::drawContents()
{
    // Each branch sets the same five things, so a reused row cannot keep a value from its former
    // state.
    if (isSelected_) {
        // Chosen wins over disabled: the other side's choice never hides this side's own.
        setAccessoryType(AccessoryType::Checkmark);
        setBackgroundColor(selectedBackgroundColor_);
        nameLabel_->setTextColor(textColor_);
        flagImageView_->setAlpha(1);
        setUserInteractionEnabled(true);
    } else if (isDisabled_) {
        setAccessoryType(AccessoryType::None);
        nameLabel_->setTextColor(disabledTextColor_);
        flagImageView_->setAlpha(kDisabledOpacity);
        setBackgroundColor(disabledBackgroundColor_);
        setUserInteractionEnabled(false);
    } else {
        setAccessoryType(AccessoryType::None);
        setBackgroundColor(defaultBackgroundColor_);
        nameLabel_->setTextColor(textColor_);
        flagImageView_->setAlpha(1);
        setUserInteractionEnabled(true);
    }
    flagImageView_->setImage(flagImage_);
    nameLabel_->setText(languageName_);
    setNeedsLayout();
}

void DropdownCell::layoutSubviews()
{
    kit::TableViewCell::layoutSubviews();
    const double margin = flagIconMargin();
    const double outer = flagIconOuterSize();
    // Places in the row's own coordinates; the content view starts at the row's left edge.
    flagImageView_->setFrame(QRectF(margin, margin, flagIconSize_, flagIconSize_));
    // The label leaves the flag's outer width free on both sides. With height 44 and flag 30 that
    // is 44, so a row 320 wide gives a label of 232; below 88 the width stops at zero.
    nameLabel_->setFrame(QRectF(outer, 0, std::max(0.0, bounds().width() - 2 * outer), bounds().height()));
}
