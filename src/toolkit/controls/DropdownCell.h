#pragma once

#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/scrolling/TableViewCell.h"
#include "kit/text/Label.h"

#include <QPointer>

// A row of a drop-down list: round flag and language name; chosen rows check-marked on a light
// shade, disabled rows at 30 % and untouchable (a row both chosen and disabled shows as chosen).
// Main thread only.
class DropdownCell : public kit::TableViewCell
{
    Q_OBJECT
public:
    static constexpr double kDisabledOpacity = 0.3;
    static constexpr double kNameFontSize = 20;

    DropdownCell(Style style, const QString &reuseIdentifier);

    bool isSelected() const { return isSelected_; }
    void setIsSelected(bool selected) { isSelected_ = selected; }
    bool isDisabled() const { return isDisabled_; }
    void setIsDisabled(bool disabled) { isDisabled_ = disabled; }
    QString languageName() const { return languageName_; }
    void setLanguageName(const QString &name) { languageName_ = name; }
    kit::Image flagImage() const { return flagImage_; }
    void setFlagImage(const kit::Image &image) { flagImage_ = image; }

    // Shows the row as the properties above say (a reused row keeps nothing of its former state).
    void drawContents();

    double flagIconSize() const { return flagIconSize_; }
    // The space around the flag, from the row's height.
    double flagIconMargin() const;
    double flagIconOuterSize() const { return flagIconSize_ + 2 * flagIconMargin(); }

    kit::ImageView *flagImageView() const { return flagImageView_; }
    kit::Label *nameLabel() const { return nameLabel_; }

    void layoutSubviews() override;

private:
    void initContents();

    bool isSelected_ = false;
    bool isDisabled_ = false;
    QString languageName_;
    kit::Image flagImage_;
    QPointer<kit::ImageView> flagImageView_;
    QPointer<kit::Label> nameLabel_;
    double flagIconSize_ = 30;
    QColor defaultBackgroundColor_;
    QColor selectedBackgroundColor_;
    QColor disabledBackgroundColor_;
    QColor textColor_;
    QColor disabledTextColor_;
};
