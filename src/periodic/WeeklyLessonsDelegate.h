#pragma once

class WeeklyLessonCardView;

// Hears the weekly lessons' card pages: a card was selected (by a tap, or when the pages are built
// around the current week).
class WeeklyLessonsDelegate
{
public:
    virtual ~WeeklyLessonsDelegate() = default;
    virtual void didSelectCardView(WeeklyLessonCardView * /*card*/) {}
};
