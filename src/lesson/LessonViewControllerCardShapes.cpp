// LessonViewController: the outlines of shaped cards and the cutting of the exercise's views to
// them. The tables live in CardShapeTables, the masking in CardShapeMasks.

#include "lesson/LessonViewController.h"

#include "lesson/CardShapeMasks.h"
#include "lesson/CardShapeTables.h"

// Shapes a screen's cards and keeps what the shaping leaves behind. The small-card, big-card and
// option loaders each choose an outline and end in loadKidsViews, which hands the views to
// CardShapeMasks and then replaces the stored shadow layers and border views with the result. A
// second call therefore drops the lists of the first, so cards whose shadows or borders are needed
// together belong in one call. loadKidsView works on a single view instead.
void LessonViewController::loadKidsViews(const QList<kit::View *> &views, const CardOutline &coordinates, bool border,
                                         const std::optional<QSet<int>> &shapes, const std::optional<QSet<int>> &shadows)
{
    CardShapeMasks::Loaded loaded = CardShapeMasks::loadViews(views, coordinates, border, shapes, shadows, this);
    setCardShadowLayers(loaded.shadowLayers);
    cardBorderViews_ = loaded.borderViews;
}

void LessonViewController::loadKidsSmallCardViews(const QList<kit::View *> &views, bool border, const std::optional<QSet<int>> &shapes,
                                                  const std::optional<QSet<int>> &shadows)
{
    loadKidsViews(views, CardShapeTables::getKidsSmallCardMaskCoordinates(), border, shapes, shadows);
}

void LessonViewController::loadKidsSmallCardViews(const QList<kit::View *> &views, bool border)
{
    loadKidsSmallCardViews(views, border, std::nullopt, std::nullopt);
}

void LessonViewController::loadKidsBigCardViews(const QList<kit::View *> &views, bool border)
{
    loadKidsViews(views, CardShapeTables::getKidsBigCardMaskCoordinates(), border, std::nullopt, std::nullopt);
}

void LessonViewController::loadKidsOptionViews(const QList<kit::View *> &views, bool border)
{
    loadKidsViews(views, CardShapeTables::getKidsOptionMaskCoordinates(), border, std::nullopt, std::nullopt);
}

void LessonViewController::loadKidsView(kit::View *view, const CardOutline &coordinates, QList<kit::View *> *borderViews, bool shape,
                                        QList<kit::Layer *> *shadowLayers, int index)
{
    // Results go into the lists the caller passes; the stored layers and border views are not
    // assigned here.
    CardShapeMasks::loadView(view, coordinates, borderViews, shape, shadowLayers, index, this);
}
