#pragma once

#include <QList>
#include <QObject>
#include <concepts>
#include <functional>
#include <ranges>

namespace kit {
class View;
}

namespace IOUtilities {

// Groups of views: each operation acts on the elements of its kind (views, labels, buttons)
// and skips the rest. They take any list of object pointers (QList<kit::View *>, a view's
// subviews, QList<QObject *>...). Main thread only.

// Any range of pointers to objects.
template <class R>
concept ObjectPointerRange = std::ranges::input_range<const R> && std::convertible_to<std::ranges::range_value_t<const R>, QObject *>;

namespace detail {
template <ObjectPointerRange R>
QList<QObject *> objects(const R &array)
{
    QList<QObject *> list;
    for (QObject *element : array)
        list.append(element);
    return list;
}
} // namespace detail

// The block on every element that is a view, in order.
void forEachView(const QList<QObject *> &array, const std::function<void(kit::View *)> &block);
// Auto-shrink (down to half the font size, or `factor`) on every label and every button's title.
void enableAutoshrink(const QList<QObject *> &array);
void enableAutoshrinkWithScaleFactor(const QList<QObject *> &array, double factor);
// Every view fades in or out (over 0.3 s unless given), as the single-view fades do.
void fadeIn(const QList<QObject *> &array);
void fadeInWithDuration(const QList<QObject *> &array, double duration);
void fadeOut(const QList<QObject *> &array);
void fadeOutWithDuration(const QList<QObject *> &array, double duration);
// Every view hidden or shown at once.
void setHidden(const QList<QObject *> &array, bool hidden);

template <ObjectPointerRange R>
void forEachView(const R &array, const std::function<void(kit::View *)> &block)
{
    forEachView(detail::objects(array), block);
}
template <ObjectPointerRange R>
void enableAutoshrink(const R &array)
{
    enableAutoshrink(detail::objects(array));
}
template <ObjectPointerRange R>
void enableAutoshrinkWithScaleFactor(const R &array, double factor)
{
    enableAutoshrinkWithScaleFactor(detail::objects(array), factor);
}
template <ObjectPointerRange R>
void fadeIn(const R &array)
{
    fadeIn(detail::objects(array));
}
template <ObjectPointerRange R>
void fadeInWithDuration(const R &array, double duration)
{
    fadeInWithDuration(detail::objects(array), duration);
}
template <ObjectPointerRange R>
void fadeOut(const R &array)
{
    fadeOut(detail::objects(array));
}
template <ObjectPointerRange R>
void fadeOutWithDuration(const R &array, double duration)
{
    fadeOutWithDuration(detail::objects(array), duration);
}
template <ObjectPointerRange R>
void setHidden(const R &array, bool hidden)
{
    setHidden(detail::objects(array), hidden);
}

} // namespace IOUtilities

// The app's setters applied to a group of labels and buttons (other elements are skipped; main
// thread only).
namespace KVXUtilities {

// Every DefaultLabel and DefaultButton re-aligns itself to the mother language's direction.
void updateRTL(const QList<QObject *> &array);
// Every label and button (its title) gets the font change; auto-shrink comes on with it.
void setRegularFont(const QList<QObject *> &array);
void setLightFont(const QList<QObject *> &array);
void setFontWithStyle(const QList<QObject *> &array, int style);

template <IOUtilities::ObjectPointerRange R>
void updateRTL(const R &array)
{
    updateRTL(IOUtilities::detail::objects(array));
}
template <IOUtilities::ObjectPointerRange R>
void setRegularFont(const R &array)
{
    setRegularFont(IOUtilities::detail::objects(array));
}
template <IOUtilities::ObjectPointerRange R>
void setLightFont(const R &array)
{
    setLightFont(IOUtilities::detail::objects(array));
}
template <IOUtilities::ObjectPointerRange R>
void setFontWithStyle(const R &array, int style)
{
    setFontWithStyle(IOUtilities::detail::objects(array), style);
}

} // namespace KVXUtilities
