#pragma once

// What a periodic-lesson controller tells the screen that asked it for a lesson. Every call comes
// on the main thread; all are optional.
class PeriodicLessonDelegate
{
public:
    virtual ~PeriodicLessonDelegate() = default;
    // A download begins.
    virtual void startLoadingData() {}
    // The archive's download, 0 to 1.
    virtual void updatedLoadingDataWithProgress(float /*progress*/) {}
    // Loading is over: the lesson starts next, or an error alert shows.
    virtual void stopLoadingData() {}
    // The stored lesson of the type (0 daily, 1 weekly) is ready to play.
    virtual void startPeriodicLessonWithType(int /*type*/) {}
};
