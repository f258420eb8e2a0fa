#pragma once

// The yardstick of the frame benchmark: the screen a benchmark measures, made again as a Qt Quick
// scene and drawn by Qt Quick's software renderer at the same pixel size, so that the app's render
// time per frame can be read against what a mature scene graph takes for the same make-up on the
// same machine in the same run.
//
// The scene mirrors the window's layer tree as it stands when it is added: one item per shown
// layer, placed as the layer stands in its superlayer (position, bounds, transform, z position),
// with its opacity and its clip (masksToBounds, rectangular in Qt Quick even where the layer is
// rounded). What a layer draws becomes the items Qt Quick draws it with: a Rectangle for a
// background colour, corner radius and border; an Image of its contents picture placed as its
// gravity places it; a Text with the same string, font, colour, alignment and wrapping for a label
// or a text layer; and for any other drawing of its own (shapes, gradients, views that draw
// themselves) an Image of that drawing made once at the start. Not mirrored: shadows, masks, the
// proxies of text widgets, the instances of replicator layers, and the attributes of attributed
// text (drawn plain, in the label's font and colour). Opacity applies to each item, as Qt Quick
// applies it, not to a group composed first as the app does.

#include "kit/layers/Layer.h"

#include <QImage>
#include <QString>
#include <QTransform>

#ifdef ZENTRA_BENCH_QUICK_ANCHOR
#include "kit/layers/TextLayer.h"
#include "kit/render/LayerPainter.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMatrix4x4>
#include <QPointer>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <memory>
#include <utility>
#include <vector>
#endif

namespace quickanchor {

// Where a layer stands in its superlayer and how opaque it is: what a motion changes frame by frame.
struct Placement
{
    QTransform toSuperlayer;
    double opacity = 1;

    static Placement of(const kit::Layer &layer)
    {
        return {layer.toSuperlayer(layer.presentation(), true), layer.presentation().opacity};
    }
};

#ifdef ZENTRA_BENCH_QUICK_ANCHOR

// The layers' pictures, handed to the scene's Image items as image://layer/<number>.
class LayerPictures : public QQuickImageProvider
{
public:
    LayerPictures() : QQuickImageProvider(QQuickImageProvider::Image) {}

    QUrl add(const QImage &picture)
    {
        pictures_.push_back(picture);
        return QUrl(QStringLiteral("image://layer/%1").arg(pictures_.size() - 1));
    }
    QImage requestImage(const QString &id, QSize *size, const QSize &) override
    {
        const QImage picture = pictures_.at(size_t(id.toInt()));
        if (size)
            *size = picture.size();
        return picture;
    }

private:
    std::vector<QImage> pictures_;
};

// A Qt Quick scene drawn offscreen by the software renderer into an image of the window's pixel size.
class Scene
{
public:
    Scene(const QSizeF &points, double scale)
    {
        // Once for the process: Qt Quick takes its backend with the first window.
        static const bool software = [] {
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
            return true;
        }();
        Q_UNUSED(software);
        engine_ = std::make_unique<QQmlEngine>();
        pictures_ = new LayerPictures; // the engine owns it
        engine_->addImageProvider(QStringLiteral("layer"), pictures_);
        for (auto [component, type] : {std::pair{&rectangle_, "Rectangle"}, std::pair{&image_, "Image"},
                                       std::pair{&text_, "Text"}, std::pair{&matrix_, "Matrix4x4"}}) {
            *component = std::make_unique<QQmlComponent>(engine_.get());
            (*component)->setData(QByteArray("import QtQuick\n") + type + " {}\n", QUrl());
            if ((*component)->isError()) {
                error_ = (*component)->errorString().trimmed();
                return;
            }
        }
        control_ = std::make_unique<QQuickRenderControl>();
        window_ = std::make_unique<QQuickWindow>(control_.get());
        window_->setGeometry(QRect(QPoint(), points.toSize()));
        window_->contentItem()->setSize(points);
        frame_ = QImage((points * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        frame_.setDevicePixelRatio(scale);
        frame_.fill(Qt::white);
        QQuickRenderTarget target = QQuickRenderTarget::fromPaintDevice(&frame_);
        target.setDevicePixelRatio(scale);
        // No QQuickRenderControl::initialize(): it makes a QRhi, which the software renderer has no use for.
        window_->setRenderTarget(target);
    }

    // Empty when the scene can be drawn; else why not (the QtQuick module missing at run time...).
    QString error() const { return error_; }

    // Adds the items of the shown layers under `root` that the scene does not have yet (all of
    // them the first time; a page presented since, the next time), each under its superlayer's.
    // The items of layers the app deletes go as they go.
    void addMissing(const kit::Layer &root) { addTree(root, window_->contentItem()); }

    // Moves the item of `layer` (which must be in the scene) as the layer moved.
    void place(const kit::Layer *layer, const Placement &placement)
    {
        if (QQuickItem *item = mirrors_.value(layer).item)
            placeItem(item, layer->presentation().bounds, placement);
    }
    // Scrolls the content of `layer` (a scroll view's) to `offset`, as its bounds' origin does.
    void scroll(const kit::Layer *layer, const QPointF &offset)
    {
        if (QQuickItem *content = mirrors_.value(layer).content)
            content->setPosition(-offset);
    }

    // Draws what changed since the last frame (polish, sync and render, as a Qt Quick frame runs)
    // and returns the wall-clock milliseconds it took.
    double render()
    {
        QElapsedTimer timer;
        timer.start();
        control_->polishItems();
        control_->beginFrame();
        control_->sync();
        control_->render();
        control_->endFrame();
        return double(timer.nsecsElapsed()) / 1e6;
    }
    const QImage &frame() const { return frame_; }
    // The items made for the scene that draw something (rectangles, pictures, texts), deleted ones included.
    int drawnItems() const { return drawnItems_; }

private:
    // A layer's item, whose coordinates are its bounds' from their top left, and the item its
    // sublayers' items go in: itself, or a child set off by the bounds' origin when the layer
    // scrolls its content (a scroll view) or has its origin elsewhere.
    struct Mirror
    {
        QPointer<QQuickItem> item;
        QPointer<QQuickItem> content;
    };

    void addTree(const kit::Layer &layer, QQuickItem *parent)
    {
        const kit::LayerState &state = layer.presentation();
        if (state.hidden)
            return;
        auto mirror = mirrors_.constFind(&layer);
        if (mirror == mirrors_.cend()) {
            mirror = mirrors_.insert(&layer, makeMirror(layer, state, parent));
            // A layer the app deletes (a page moved on from) leaves the scene with its items.
            QObject::connect(&layer, &QObject::destroyed, window_->contentItem(), [this, key = &layer] {
                delete mirrors_.take(key).item.data();
            });
        }
        QQuickItem *content = mirror->content; // the hash may grow below
        for (const kit::Layer *sublayer : layer.sublayers())
            addTree(*sublayer, content);
    }

    Mirror makeMirror(const kit::Layer &layer, const kit::LayerState &state, QQuickItem *parent)
    {
        const bool background = state.backgroundColor.isValid() && state.backgroundColor.alpha() > 0;
        const bool border = state.borderWidth > 0 && state.borderColor.isValid() && state.borderColor.alpha() > 0;
        Mirror mirror;
        if (background || border) {
            mirror.item = create(*rectangle_, parent);
            mirror.item->setProperty("color", background ? state.backgroundColor : QColor(Qt::transparent));
            mirror.item->setProperty("radius", state.cornerRadius);
            if (border) {
                if (auto *pen = qvariant_cast<QObject *>(mirror.item->property("border"))) {
                    pen->setProperty("width", state.borderWidth);
                    pen->setProperty("color", state.borderColor);
                }
            }
        } else {
            mirror.item = new QQuickItem(parent);
        }
        mirror.item->setZ(state.zPosition);
        mirror.item->setClip(state.masksToBounds);
        placeItem(mirror.item, state.bounds, Placement::of(layer));
        if (!state.contents.isNull())
            addContents(layer, state, mirror.item);
        addOwnDrawing(layer, state, mirror.item);
        mirror.content = mirror.item;
        if (!state.bounds.topLeft().isNull() || qobject_cast<kit::ScrollView *>(layer.view())) {
            mirror.content = new QQuickItem(mirror.item);
            mirror.content->setPosition(-state.bounds.topLeft());
        }
        return mirror;
    }

    QQuickItem *create(QQmlComponent &component, QQuickItem *parent)
    {
        auto *item = qobject_cast<QQuickItem *>(component.create());
        item->setParent(parent); // deleted with it
        item->setParentItem(parent);
        if (&component != matrix_.get())
            ++drawnItems_;
        return item;
    }

    // The item's own coordinates start at the layer's bounds' top left.
    void placeItem(QQuickItem *item, const QRectF &bounds, const Placement &placement)
    {
        const QTransform toParent = QTransform::fromTranslate(bounds.x(), bounds.y()) * placement.toSuperlayer;
        QObject *&matrix = itemMatrices_[item];
        if (toParent.type() <= QTransform::TxTranslate) {
            item->setPosition(QPointF(toParent.dx(), toParent.dy()));
            if (matrix)
                matrix->setProperty("matrix", QMatrix4x4());
        } else {
            if (!matrix) {
                matrix = matrix_->create();
                matrix->setParent(item);
                QQmlListReference(item, "transform").append(matrix);
            }
            item->setPosition(QPointF());
            matrix->setProperty("matrix", QMatrix4x4(toParent));
        }
        item->setSize(bounds.size());
        item->setOpacity(placement.opacity);
    }

    // The contents picture, placed in the bounds as the layer's gravity places it.
    void addContents(const kit::Layer &layer, const kit::LayerState &state, QQuickItem *item)
    {
        QQuickItem *picture = create(*image_, item);
        picture->setProperty("source", pictures_->add(state.contents));
        const QSizeF bounds = state.bounds.size();
        QSizeF size = state.contents.deviceIndependentSize();
        enum FillMode { Stretch = 0, PreserveAspectFit = 1, PreserveAspectCrop = 2 };
        using Gravity = kit::ContentsGravity;
        const Gravity gravity = layer.contentsGravity();
        if (gravity == Gravity::Resize || gravity == Gravity::ResizeAspect || gravity == Gravity::ResizeAspectFill) {
            picture->setProperty("fillMode", gravity == Gravity::Resize ? Stretch
                                                 : gravity == Gravity::ResizeAspect ? PreserveAspectFit : PreserveAspectCrop);
            size = bounds;
        }
        const bool left = gravity == Gravity::Left || gravity == Gravity::TopLeft || gravity == Gravity::BottomLeft;
        const bool right = gravity == Gravity::Right || gravity == Gravity::TopRight || gravity == Gravity::BottomRight;
        const bool top = gravity == Gravity::Top || gravity == Gravity::TopLeft || gravity == Gravity::TopRight;
        const bool bottom = gravity == Gravity::Bottom || gravity == Gravity::BottomLeft || gravity == Gravity::BottomRight;
        const double x = left ? 0 : right ? bounds.width() - size.width() : (bounds.width() - size.width()) / 2;
        const double y = top ? 0 : bottom ? bounds.height() - size.height() : (bounds.height() - size.height()) / 2;
        picture->setPosition(QPointF(x, y));
        picture->setSize(size);
    }

    // A label's or a text layer's text as a Text item; any other drawing of the layer's own as a
    // picture of it, drawn once here at the scene's scale.
    void addOwnDrawing(const kit::Layer &layer, const kit::LayerState &state, QQuickItem *item)
    {
        enum { AlignLeft = 0x1, AlignRight = 0x2, AlignHCenter = 0x4, AlignJustify = 0x8, AlignTop = 0x20,
               AlignVCenter = 0x80, NoWrap = 0, WordWrap = 1, WrapAnywhere = 3, ElideLeft = 0, ElideRight = 1,
               ElideMiddle = 2, ElideNone = 3, PlainText = 0 };
        if (const auto *label = qobject_cast<const kit::Label *>(layer.view())) {
            if (label->text().isEmpty())
                return;
            const int lines = label->numberOfLines();
            QQuickItem *text = create(*text_, item);
            const QRectF rect = label->textRectForBounds(state.bounds, lines).translated(-state.bounds.topLeft());
            text->setPosition(rect.topLeft());
            text->setSize(rect.size());
            text->setProperty("textFormat", PlainText);
            text->setProperty("text", label->text());
            text->setProperty("font", label->font());
            text->setProperty("color", label->textColor());
            text->setProperty("verticalAlignment", AlignVCenter);
            const kit::TextAlignment alignment = label->textAlignment();
            text->setProperty("horizontalAlignment", alignment == kit::TextAlignment::Center ? AlignHCenter
                                                         : alignment == kit::TextAlignment::Right ? AlignRight
                                                         : alignment == kit::TextAlignment::Justified ? AlignJustify
                                                                                                      : AlignLeft);
            const kit::LineBreakMode mode = label->lineBreakMode();
            text->setProperty("wrapMode", lines == 1 ? NoWrap : mode == kit::LineBreakMode::CharWrap ? WrapAnywhere : WordWrap);
            if (lines > 0)
                text->setProperty("maximumLineCount", lines);
            text->setProperty("elide", mode == kit::LineBreakMode::TruncateHead ? ElideLeft
                                           : mode == kit::LineBreakMode::TruncateMiddle ? ElideMiddle
                                           : mode == kit::LineBreakMode::TruncateTail ? ElideRight
                                                                                       : ElideNone);
            return;
        }
        if (const auto *textLayer = qobject_cast<const kit::TextLayer *>(&layer)) {
            if (textLayer->string().isEmpty())
                return;
            QQuickItem *text = create(*text_, item);
            text->setSize(state.bounds.size());
            text->setProperty("textFormat", PlainText);
            text->setProperty("text", textLayer->string());
            text->setProperty("font", textLayer->font());
            text->setProperty("color", textLayer->foregroundColor());
            const int horizontal = int(textLayer->alignment() & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify));
            const int vertical = int(textLayer->alignment() & (Qt::AlignTop | Qt::AlignBottom | Qt::AlignVCenter));
            text->setProperty("horizontalAlignment", horizontal ? horizontal : int(AlignLeft));
            text->setProperty("verticalAlignment", vertical ? vertical : int(AlignTop));
            text->setProperty("wrapMode", textLayer->isWrapped() ? WordWrap : NoWrap);
            return;
        }
        const QImage drawing = ownDrawing(layer, state);
        if (drawing.isNull())
            return;
        QQuickItem *picture = create(*image_, item);
        picture->setProperty("source", pictures_->add(drawing));
        picture->setSize(state.bounds.size());
    }

    // What the layer's kind or its view draws over its background, in its bounds at the scene's
    // scale; null when that is nothing.
    QImage ownDrawing(const kit::Layer &layer, const kit::LayerState &state) const
    {
        const double scale = frame_.devicePixelRatio();
        const QSize size = (state.bounds.size() * scale).toSize();
        if (size.isEmpty())
            return {};
        QImage drawing(size, QImage::Format_ARGB32_Premultiplied);
        drawing.fill(Qt::transparent);
        kit::LayerState bare = state;
        bare.backgroundColor = QColor();
        bare.contents = QImage();
        bare.borderWidth = 0;
        bare.masksToBounds = false;
        {
            QPainter painter(&drawing);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
            painter.scale(scale, scale);
            painter.translate(-state.bounds.topLeft());
            kit::LayerPainter::paintContent(painter, layer, bare);
        }
        for (int y = 0; y < drawing.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(drawing.constScanLine(y));
            for (int x = 0; x < drawing.width(); ++x)
                if (qAlpha(row[x]) > 0)
                    return drawing;
        }
        return {};
    }

    // Destroyed in this order: the render control, the window with its items, the components, the
    // engine, and last the image the window draws into.
    QImage frame_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQmlComponent> rectangle_, image_, text_, matrix_;
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QQuickRenderControl> control_;
    LayerPictures *pictures_ = nullptr;
    QString error_;
    QHash<const kit::Layer *, Mirror> mirrors_;
    QHash<QQuickItem *, QObject *> itemMatrices_;
    int drawnItems_ = 0;
};

#else

// Built without Qt Quick: a scene that says so and draws nothing.
class Scene
{
public:
    Scene(const QSizeF &, double) {}
    QString error() const
    {
        return QStringLiteral("built without Qt Quick (scripts/install-deps --bench, then configure again)");
    }
    void addMissing(const kit::Layer &) {}
    void place(const kit::Layer *, const Placement &) {}
    void scroll(const kit::Layer *, const QPointF &) {}
    double render() { return 0; }
    const QImage &frame() const { return frame_; }
    int drawnItems() const { return 0; }

private:
    QImage frame_;
};

#endif

} // namespace quickanchor
