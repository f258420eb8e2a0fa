#pragma once

#include "kit/text/AttributedString.h"
#include "kit/controls/Control.h"
#include "kit/images/Image.h"

#include <QMarginsF>
#include <map>
#include <optional>

namespace kit {

class ImageView;
class Label;

// A push button: a title (plain or attributed), an image and a background image per state, laid
// out with content, title and image insets. Highlighting darkens the image unless the app set one
// for the highlighted state.
class Button : public Control
{
    Q_OBJECT
public:
    // Only custom buttons are drawn by kit; the app styles every button itself.
    enum class Type { Custom };

    explicit Button(const QRectF &frame = QRectF());
    static Button *withType(Type type);
    Type buttonType() const { return Type::Custom; }

    // Values for a state fall back to the normal state's when that state has none.
    void setTitle(const QString &title, State state = Normal);
    QString titleForState(State state) const;
    void setAttributedTitle(const AttributedString &title, State state = Normal);
    std::optional<AttributedString> attributedTitleForState(State state) const;
    void setTitleColor(const QColor &colour, State state = Normal);
    QColor titleColorForState(State state) const;
    void setImage(const Image &image, State state = Normal);
    Image imageForState(State state) const;
    void setBackgroundImage(const Image &image, State state = Normal);
    Image backgroundImageForState(State state) const;

    QString currentTitle() const { return titleForState(state()); }
    Image currentImage() const { return imageForState(state()); }
    Image currentBackgroundImage() const { return backgroundImageForState(state()); }
    QColor currentTitleColor() const { return titleColorForState(state()); }

    // The label and image view the button lays out; style the label's font and lines here.
    Label *titleLabel() const { return titleLabel_; }
    ImageView *imageView() const { return imageView_; }

    QMarginsF contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(const QMarginsF &insets);
    QMarginsF titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(const QMarginsF &insets);
    QMarginsF imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(const QMarginsF &insets);
    bool adjustsImageWhenHighlighted() const { return adjustsWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool adjusts);
    bool adjustsImageWhenDisabled() const { return adjustsWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool adjusts);

    // Layout hooks, in the button's coordinates.
    virtual QRectF backgroundRectForBounds(const QRectF &bounds) const;
    virtual QRectF contentRectForBounds(const QRectF &bounds) const;
    virtual QRectF titleRectForContentRect(const QRectF &contentRect) const;
    virtual QRectF imageRectForContentRect(const QRectF &contentRect) const;

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void layoutSubviews() override;
    void draw(QPainter &painter, const QRectF &rect) override;

protected:
    void stateDidChange() override;

    // The picture and the title stand where the content alignment puts them, in either direction.
    bool mirrorsSubviews() const override { return false; }

private:
    template <typename T>
    static const T *lookup(const std::map<unsigned, T> &values, State state);
    QSizeF titleSize(double width) const;
    QSizeF imageSize() const;
    void refresh();

    Label *titleLabel_;
    ImageView *imageView_;
    std::map<unsigned, QString> titles_;
    std::map<unsigned, AttributedString> attributedTitles_;
    std::map<unsigned, QColor> titleColors_;
    std::map<unsigned, Image> images_;
    std::map<unsigned, Image> backgrounds_;
    QMarginsF contentInsets_;
    QMarginsF titleInsets_;
    QMarginsF imageInsets_;
    bool adjustsWhenHighlighted_ = true;
    bool adjustsWhenDisabled_ = true;
};

} // namespace kit
