// One view operation over every element of its kind.
#include "toolkit/views/ViewGroups.h"

#include "kit/controls/Button.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"
#include "toolkit/controls/ButtonIOUtilities.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/controls/DefaultButton.h"
#include "toolkit/labels/DefaultLabel.h"
#include "toolkit/labels/LabelIOUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

namespace {

// Runs `onLabel` on every label and `onButton` on every button of the list.
template <class OnLabel, class OnButton>
void forLabelsAndButtons(const QList<QObject *> &array, OnLabel onLabel, OnButton onButton)
{
    // Elements of neither kind fail both casts and are passed over, and so are null pointers,
    // because qobject_cast gives null for null.
    for (QObject *element : array) {
        if (auto *button = qobject_cast<kit::Button *>(element))
            onButton(button);
        else if (auto *label = qobject_cast<kit::Label *>(element))
            onLabel(label);
    }
}

} // namespace

namespace IOUtilities {

void forEachView(const QList<QObject *> &array, const std::function<void(kit::View *)> &block)
{
    // The list holds plain pointers that are cast one by one as the loop reaches them, so the
    // block must not delete an element that comes later in the list.
    for (QObject *element : array)
        if (auto *view = qobject_cast<kit::View *>(element))
            block(view);
}

void enableAutoshrink(const QList<QObject *> &array) { enableAutoshrinkWithScaleFactor(array, kDefaultMinimumScaleFactor); }

void enableAutoshrinkWithScaleFactor(const QList<QObject *> &array, double factor)
{
    // The lambdas pass one label or button pointer, so overload resolution picks the
    // single-control functions from the label and button headers instead of calling this list
    // version again.
    forLabelsAndButtons(
        array, [factor](kit::Label *label) { enableAutoshrinkWithScaleFactor(label, factor); },
        [factor](kit::Button *button) { enableAutoshrinkWithScaleFactor(button, factor); });
}

void fadeIn(const QList<QObject *> &array) { fadeInWithDuration(array, kStandardDuration); }

void fadeInWithDuration(const QList<QObject *> &array, double duration)
{
    // Each view gets its own animation and is unhidden before its alpha moves, so hidden views in
    // the list appear as well.
    forEachView(array, [duration](kit::View *view) { fadeInWithDuration(view, duration); });
}

void fadeOut(const QList<QObject *> &array) { fadeOutWithDuration(array, kStandardDuration); }

void fadeOutWithDuration(const QList<QObject *> &array, double duration)
{
    // The views end at alpha 0 with their hidden flag off; a caller that needs the flag set must
    // call setHidden as well.
    forEachView(array, [duration](kit::View *view) { fadeOutWithDuration(view, duration); });
}

void setHidden(const QList<QObject *> &array, bool hidden)
{
    // Only the flag changes, without animation, so a view left at alpha 0 by a fade out stays
    // invisible after being unhidden here.
    forEachView(array, [hidden](kit::View *view) { view->setHidden(hidden); });
}

} // namespace IOUtilities

namespace KVXUtilities {

void updateRTL(const QList<QObject *> &array)
{
    // Only the two Default classes are looked for; other kit labels and buttons in the list keep
    // their alignment.
    for (QObject *element : array) {
        if (auto *label = qobject_cast<DefaultLabel *>(element))
            label->updateRTL();
        else if (auto *button = qobject_cast<DefaultButton *>(element))
            button->updateRTL();
    }
}

void setRegularFont(const QList<QObject *> &array)
{
    forLabelsAndButtons(
        array, [](kit::Label *label) { setRegularFont(label); }, [](kit::Button *button) { setRegularFont(button); });
}

void setLightFont(const QList<QObject *> &array)
{
    forLabelsAndButtons(
        array, [](kit::Label *label) { setLightFont(label); }, [](kit::Button *button) { setLightFont(button); });
}

void setFontWithStyle(const QList<QObject *> &array, int style)
{
    forLabelsAndButtons(
        array, [style](kit::Label *label) { setFontWithStyle(label, style); },
        [style](kit::Button *button) { setFontWithStyle(button, style); });
}

} // namespace KVXUtilities
