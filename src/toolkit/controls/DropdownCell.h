#pragma once

#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/scrolling/TableViewCell.h"
#include "kit/text/Label.h"

#include <QPointer>

// A row of a drop-down list: round flag and language name; chosen rows check-marked on a light
// shade, disabled rows at 30 % and untouchable. Main thread only.
class DropdownCell : public kit::TableViewCell
{
    Q_OBJECT
public:
    static constexpr double kDisabledOpacity = 0.3;

    DropdownCell(Style style, const QString &reuseIdentifier);

    bool isSelected() const { return isSelected_; }
    void setIsSelected(bool selected) { isSelected_ = selected; }
    bool isDisabled() const { return isDisabled_; }
    void setIsDisabled(bool disabled) { isDisabled_ = disabled; }
    QString languageName() const { return languageName_; }
    void setLanguageName(const QString &name) { languageName_ = name; }
    kit::Image flagImage() const { return flagImage_; }
    void setFlagImage(const kit::Image &image) { flagImage_ = image; }

    // Lays out and paints the row from the properties above.
    void drawContents();

    kit::ImageView *flagImageView() const { return flagImageView_; }
    kit::Label *nameLabel() const { return nameLabel_; }

private:
    void initContents();

    bool isSelected_ = false;
    bool isDisabled_ = false;
    QString languageName_;
    kit::Image flagImage_;
    QPointer<kit::ImageView> flagImageView_;
    QPointer<kit::Label> nameLabel_;
    double flagIconSize_ = 30;
};
