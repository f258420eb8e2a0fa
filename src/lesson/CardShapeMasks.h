#pragma once

#include "lesson/CardShapeTables.h"

#include <QList>
#include <QSet>
#include <optional>

class QObject;
namespace kit {
class Layer;
class View;
} // namespace kit

// Cuts an exercise's views to an outline: each view is hidden (its entrance shows it), masked to
// the outline at its size, given the shape's soft shadow below it (off until the entrance lights
// it) and, when asked, a white border ring on top. The lists it fills keep one slot per view, so a
// view's shadow layer is found at the view's index; a view without one leaves its slot null.
// Main thread only.
class CardShapeMasks
{
public:
    struct Loaded
    {
        QList<kit::Layer *> shadowLayers;
        QList<kit::View *> borderViews; // empty without borders
    };

    // Shapes the views listed in `shapes` (all when unset). With `shadows` set, only the views it
    // lists get a shadow layer, and those take the option outline whatever `outline` is. Shadow
    // layers of views without a superview belong to `owner`.
    static Loaded loadViews(const QList<kit::View *> &views, const CardOutline &outline, bool border,
                            const std::optional<QSet<int>> &shapes, const std::optional<QSet<int>> &shadows, QObject *owner);
    // One view: `borderViews` null draws no border, `shadowLayers` null records (and makes) no shadow.
    static void loadView(kit::View *view, const CardOutline &outline, QList<kit::View *> *borderViews, bool shape,
                         QList<kit::Layer *> *shadowLayers, int index, QObject *owner);

    // Puts `item` at `index`, filling the slots up to it with nulls; a negative index appends.
    template<typename T>
    static void insertAtIndex(QList<T *> &list, T *item, int index)
    {
        if (index < 0)
            index = int(list.size());
        while (list.size() < index)
            list.append(nullptr);
        list.insert(index, item);
    }
};
