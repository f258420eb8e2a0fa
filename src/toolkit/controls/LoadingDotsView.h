#pragma once

#include "kit/views/View.h"

#include <QColor>
#include <QList>

// A row of round dots that animate one after another while something is being waited for: in a
// pulse one dot at a time is dimmed, in a hop one dot at a time stands 5 points higher. The owner
// sets the properties, calls build() once, then show() and hide(). Main thread only.
class LoadingDotsView : public kit::View
{
    Q_OBJECT
public:
    // Dot colours and steps by loadingType.
    enum LoadingType : int { LoadingTypePulse = 0, LoadingTypeHop = 1 };

    explicit LoadingDotsView(const QRectF &frame = QRectF());

    // The dots, laid out for the current bounds (the view is left invisible).
    void build();
    void loadView();
    // Fades the view in and starts the cycle at the first dot (again from there when it runs).
    void show();
    // Stops the cycle, puts every dot back at rest and fades the view out when it shows.
    void hide();
    // One step of the cycle at dot `index` (0 past the last dot); the next step follows when it
    // has run to its end.
    void animateDotViewAtIndex(int index);

    // Set before build(). Three unless set.
    int numberOfDots() const { return numberOfDots_; }
    void setNumberOfDots(int count) { numberOfDots_ = count; }
    // Alpha of the dimmed dot of a pulse (0.4 unless set).
    double minAlpha() const { return minAlpha_; }
    void setMinAlpha(double alpha) { minAlpha_ = alpha; }
    // Alpha of a dot at rest (1 unless set).
    double maxAlpha() const { return maxAlpha_; }
    void setMaxAlpha(double alpha) { maxAlpha_ = alpha; }
    // Seconds of one step (0.6 unless set).
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    int loadingType() const { return loadingType_; }
    // Stores the type and recolours every dot over 0.3 s; a running cycle takes the type's steps
    // from its next step on.
    void setLoadingType(int type);
    const QList<kit::View *> &dotViews() const { return dotViews_; }

    // The dots' colour for a type: the palette's very dark red (pulse), light blue (hop), else none.
    static QColor colorForLoadingType(int type);

private:
    int numberOfDots_ = 3;
    double minAlpha_ = 0.4;
    double maxAlpha_ = 1;
    double animationDuration_ = 0.6;
    int loadingType_ = LoadingTypePulse;
    QList<kit::View *> dotViews_;
    // Bumped by show and hide: a step of an older cycle does not go on.
    quint64 cycle_ = 0;
};
