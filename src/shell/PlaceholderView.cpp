/*
 * Builds a fixed scene of layers and views in one constructor. Sizes come from the frame passed
 * in, through a common unit `u`, and are worked out once, so a later change of frame does not lay
 * the scene out again. Pieces hang on each other's geometry from top to bottom: the ring's frame
 * places the tile, the discs and the dots, and the dots' frame places the badge. Moving one piece
 * therefore moves those after it.
 */
#include "shell/PlaceholderView.h"

#include "kit/layers/GradientLayer.h"
#include "kit/layers/ReplicatorLayer.h"
#include "kit/layers/ShapeLayer.h"
#include "kit/layers/TextLayer.h"

#include <QtMath>

namespace {

// Returns a layer without an owner, which the caller must add to a parent. The font size loses its
// fraction: 46 * u at u = 1.1 is 50.6 and becomes 50 pixels.
kit::TextLayer *makeText(const QString &text, const QRectF &frame, double size, QFont::Weight weight,
                         Qt::Alignment alignment = Qt::AlignHCenter | Qt::AlignVCenter)
{
    auto *layer = new kit::TextLayer;
    layer->setFrame(frame);
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(int(size));
    font.setWeight(weight);
    layer->setFont(font);
    layer->setString(text);
    layer->setAlignment(alignment);
    return layer;
}

} // namespace

PlaceholderView::PlaceholderView(const QRectF &frame) : kit::View(frame, new kit::GradientLayer)
{
    const double w = frame.width();
    const double h = frame.height();
    // The smaller ratio wins, so pieces measured in `u` do not outgrow the tighter side. A 768 x
    // 1024 frame gives 2.048 and about 1.535, so `u` is 1.535.
    const double u = std::min(w / 375, h / 667); // one point of the phone layout, fitted to the screen
    // The cast relies on the GradientLayer handed to the base class above; change one and the
    // other must follow.
    auto *background = static_cast<kit::GradientLayer *>(layer());
    background->setColors({QColor(0x2f, 0x80, 0xed), QColor(0x56, 0xcc, 0xf2)});

    layer()->addSublayer(makeText(QStringLiteral("Zentra"), QRectF(0, h * 0.04, w, 60 * u), 46 * u, QFont::Bold));
    layer()->addSublayer(makeText(QStringLiteral("Learn a language, a few minutes a day"),
                                  QRectF(0, h * 0.04 + 56 * u, w, 24 * u), 15 * u, QFont::Normal));

    // A card with a soft shadow along its rounded outline; its content is clipped to the corners.
    const QRectF cardFrame(20 * u, h * 0.2, w - 40 * u, 120 * u);
    // The outer view carries the shadow and stays unclipped. Only the inner face clips, so the
    // clip reaches the stripe and the title but not the shadow outside the card.
    auto *card = new kit::View(cardFrame);
    card->layer()->setShadowOpacity(0.35);
    card->layer()->setShadowRadius(8);
    card->layer()->setShadowOffset(QSizeF(0, 6));
    QPainterPath cardOutline;
    // The same 18 * u radius as the face's corners below; change them together or the shadow no
    // longer matches the card.
    cardOutline.addRoundedRect(card->bounds(), 18 * u, 18 * u);
    card->layer()->setShadowPath(cardOutline);
    auto *cardFace = new kit::View(card->bounds());
    cardFace->setBackgroundColor(Qt::white);
    cardFace->layer()->setCornerRadius(18 * u);
    cardFace->setClipsToBounds(true);
    // Overshoots the 120 * u high face, from -20 * u to 180 * u, so that the tilted ends stay
    // hidden outside the clip.
    auto *stripe = new kit::View(QRectF(-20 * u, -20 * u, 90 * u, 200 * u));
    stripe->setBackgroundColor(QColor(0xff, 0x9f, 0x1c));
    stripe->setTransform(QTransform().rotate(12));
    cardFace->addSubview(stripe);
    auto *cardTitle = makeText(QStringLiteral("Rounded, clipped, with a shadow"),
                               QRectF(90 * u, 20 * u, cardFrame.width() - 100 * u, 80 * u), 18 * u, QFont::DemiBold,
                               Qt::AlignLeft | Qt::AlignVCenter);
    cardTitle->setForegroundColor(QColor(0x33, 0x33, 0x33));
    cardTitle->setWrapped(true);
    cardFace->layer()->addSublayer(cardTitle);
    card->addSubview(cardFace);
    addSubview(card);

    // A progress ring: a faint track and a dashed stroke drawn to 70 % of its length.
    const double ring = 110 * u;
    // Starts 25 * u below the card, whose bottom edge is at h * 0.2 + 120 * u.
    const QRectF ringFrame(24 * u, h * 0.2 + 145 * u, ring, ring);
    QPainterPath circle;
    // The path starts at the top, which is 90 degrees for arcTo, so no joining line is added, and
    // -360 runs clockwise. The inset of 6 * u leaves room for half of the 10 * u stroke. With the
    // stroke ended at 0.7, the progress stops 252 degrees clockwise from the top.
    circle.moveTo(ring / 2, 6 * u);
    circle.arcTo(QRectF(6 * u, 6 * u, ring - 12 * u, ring - 12 * u), 90, -360);
    auto *track = new kit::ShapeLayer;
    track->setFrame(ringFrame);
    track->setPath(circle);
    track->setFillColor(QColor());
    track->setStrokeColor(QColor(255, 255, 255, 80));
    track->setLineWidth(10 * u);
    layer()->addSublayer(track);
    auto *progress = new kit::ShapeLayer;
    progress->setFrame(ringFrame);
    progress->setPath(circle);
    progress->setFillColor(QColor());
    progress->setStrokeColor(Qt::white);
    progress->setLineWidth(10 * u);
    progress->setLineDashPattern({14 * u, 5 * u});
    progress->setStrokeEnd(0.7);
    layer()->addSublayer(progress);

    // A tile cut by an even-odd mask: the inner circle is a hole.
    const QRectF tileFrame(w - 24 * u - ring, ringFrame.y(), ring, ring);
    auto *tile = new kit::View(tileFrame);
    tile->setBackgroundColor(QColor(0xe7, 0x1d, 0x36));
    auto *holeMask = new kit::ShapeLayer;
    // The mask lies in the tile's own coordinates, hence the origin at zero rather than
    // `tileFrame` itself.
    holeMask->setFrame(QRectF(QPointF(), tileFrame.size()));
    QPainterPath holed;
    holed.addRoundedRect(QRectF(QPointF(), tileFrame.size()), 14 * u, 14 * u);
    holed.addEllipse(QRectF(ring * 0.25, ring * 0.25, ring * 0.5, ring * 0.5));
    holeMask->setPath(holed);
    // A point in the circle is inside both outlines, an even count, and is cut out; a point near
    // the tile's edge is inside one and stays. The hole spans 27.5 * u to 82.5 * u of the 110 * u
    // tile.
    holeMask->setFillRule(Qt::OddEvenFill);
    tile->layer()->setMask(holeMask);
    addSubview(tile);

    // Group opacity: two overlapping discs fade as one picture, so their overlap does not show.
    const QRectF groupFrame((w - 90 * u) / 2, ringFrame.y() + 10 * u, 90 * u, 90 * u);
    auto *group = new kit::View(groupFrame);
    group->setAlpha(0.6);
    for (int i = 0; i < 2; ++i) {
        // The discs cover 0 to 60 * u and 30 * u to 90 * u on both axes, so together they fill the
        // group's 90 * u square and overlap in the middle.
        auto *disc = new kit::View(QRectF(i * 30 * u, i * 30 * u, 60 * u, 60 * u));
        disc->setBackgroundColor(i ? QColor(0x2e, 0xc4, 0xb6) : QColor(0x01, 0x16, 0x27));
        disc->layer()->setCornerRadius(30 * u);
        group->addSubview(disc);
    }
    addSubview(group);

    // A replicated grid of dots (a replicator inside a replicator), fading along each row.
    const double dot = 14 * u;
    auto *rows = new kit::ReplicatorLayer;
    rows->setFrame(QRectF(40 * u, ringFrame.bottom() + 30 * u, w - 80 * u, 4 * dot * 1.8));
    rows->setInstanceCount(4);
    rows->setInstanceTransform(QTransform::fromTranslate(0, dot * 1.8));
    auto *columns = new kit::ReplicatorLayer;
    columns->setFrame(QRectF(0, 0, w - 80 * u, dot));
    // Only whole steps of 25.2 * u count: at w = 375 and u = 1, 295 / 25.2 is 11.7, so a row has
    // 11 dots. Each copy loses 0.06 of opacity, which leaves the eleventh at 0.4.
    columns->setInstanceCount(int((w - 80 * u) / (dot * 1.8)));
    columns->setInstanceTransform(QTransform::fromTranslate(dot * 1.8, 0));
    columns->setInstanceAlphaOffset(-0.06);
    auto *dotLayer = new kit::Layer;
    dotLayer->setFrame(QRectF(0, 0, dot, dot));
    dotLayer->setCornerRadius(dot / 2);
    dotLayer->setBackgroundColor(Qt::white);
    columns->addSublayer(dotLayer);
    rows->addSublayer(columns);
    // The replicators are placed by their top-left corner.
    rows->setAnchorPoint(QPointF(0, 0));
    // Set again after the anchor point, because the position now means the top-left corner and no
    // longer the centre. The badge below reads this layer's frame, so this has to come first.
    rows->setPosition(QPointF(40 * u, ringFrame.bottom() + 30 * u));
    layer()->addSublayer(rows);

    // Nested transforms: a rotated, scaled badge holding a counter-rotated label.
    auto *badge = new kit::View(QRectF(0, 0, 150 * u, 54 * u));
    badge->setCenter(QPointF(w / 2, rows->frame().bottom() + 60 * u));
    badge->setBackgroundColor(QColor(0xff, 0xd1, 0x66));
    // Half of the 54 * u height, which rounds the short ends into half circles.
    badge->layer()->setCornerRadius(27 * u);
    badge->layer()->setBorderWidth(3 * u);
    badge->layer()->setBorderColor(Qt::white);
    badge->setTransform(QTransform().rotate(-8).scale(1.1, 1.1));
    auto *badgeText = makeText(QStringLiteral("Day 12"), badge->bounds(), 22 * u, QFont::Bold);
    badgeText->setForegroundColor(QColor(0x33, 0x33, 0x33));
    // As a sublayer of the badge, the text takes on the badge's tilt and scale.
    badge->layer()->addSublayer(badgeText);
    addSubview(badge);
}
