#pragma once

#include "progress/views/SectionViewAnimating.h"

#include "kit/views/View.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <functional>

namespace kit {
class ImageView;
}

// Seven round bubbles for the last seven days, oldest on the left and today on the right: a check
// on green when the day's daily lesson was completed, a cross on brown-red otherwise, the weekday
// under each. Built once for the frame it is given; its animation bounces the bubbles one after
// the other and can be replayed. Main thread.
class DailyLessonBubblesView : public kit::View, public SectionViewAnimating
{
public:
    // The last seven days (noon of each) to whether the current target language's daily lesson was
    // completed that day. The periodic lessons fill it at start-up; without it every day reads as
    // missing.
    using LatestCompletedLessons = std::function<QMap<QDateTime, bool>()>;
    static void setLatestCompletedLessonsProvider(LatestCompletedLessons provider);

    explicit DailyLessonBubblesView(const QRectF &frame = QRectF());

    // The seven coloured circles, oldest day first.
    const QList<kit::View *> &bubbles() const { return bubbles_; }
    // The day each bubble shows, in the same order.
    const QList<QDateTime> &days() const { return days_; }

    void startAnimation() override;

    static kit::View *createCircleWithColor(const QColor &colour, const QRectF &frame);
    static kit::ImageView *createImageWithIcon(const QString &name, const QRectF &frame);

private:
    void loadView();
    void animateBubbleWithIndex(int index);

    QList<kit::View *> bubbles_;
    QList<QDateTime> days_;
};
