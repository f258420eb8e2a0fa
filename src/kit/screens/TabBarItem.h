#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <optional>

namespace kit {

class TabBar;

// One item of a tab bar: title, image and selected image, title offset and per-state title looks.
// Subclass it for app items. Its look falls back to TabBarItem::appearance(), then kit's defaults.
class TabBarItem : public QObject
{
    Q_OBJECT
public:
    enum class State { Normal, Selected };
    // How an image is drawn: as it is (original), or as a mask filled with the bar's tint
    // (template; also what automatic means in a tab bar).
    enum class ImageRenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };
    // Title colour and font of a state; what is unset comes from the normal state, then the defaults.
    struct TextAttributes
    {
        std::optional<QColor> color;
        std::optional<QFont> font;
    };
    // The app-wide look of every item (set once at start-up).
    struct Appearance
    {
        TextAttributes normal;
        TextAttributes selected;
    };
    static Appearance &appearance();

    explicit TabBarItem(const QString &title = QString(), const QImage &image = QImage(),
                        const QImage &selectedImage = QImage());

    QString title() const { return title_; }
    void setTitle(const QString &title);
    QImage image() const { return image_; }
    void setImage(const QImage &image, ImageRenderingMode mode = ImageRenderingMode::Automatic);
    // Without a selected image the image is used in both states.
    QImage selectedImage() const { return selectedImage_; }
    void setSelectedImage(const QImage &image, ImageRenderingMode mode = ImageRenderingMode::Automatic);
    ImageRenderingMode imageRenderingMode() const { return imageMode_; }
    ImageRenderingMode selectedImageRenderingMode() const { return selectedMode_; }
    // Moves the title by (x, y) points from its place.
    QPointF titlePositionAdjustment() const { return titleOffset_; }
    void setTitlePositionAdjustment(const QPointF &offset);
    void setTitleTextAttributes(const TextAttributes &attributes, State state);
    TextAttributes titleTextAttributes(State state) const { return state == State::Normal ? normal_ : selected_; }
    // The colour and font the title is drawn with in a state, after every fallback.
    QColor resolvedTitleColor(State state, const QColor &tint) const;
    QFont resolvedTitleFont(State state) const;
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

private:
    friend class TabBar;
    void changed();

    QString title_;
    QImage image_;
    QImage selectedImage_;
    ImageRenderingMode imageMode_ = ImageRenderingMode::Automatic;
    ImageRenderingMode selectedMode_ = ImageRenderingMode::Automatic;
    QPointF titleOffset_;
    TextAttributes normal_;
    TextAttributes selected_;
    int tag_ = 0;
    bool enabled_ = true;
    QPointer<TabBar> bar_;
};

} // namespace kit
