#include "periodic/WeeklyLessonCardView.h"

WeeklyLessonCardView::WeeklyLessonCardView() = default;

WeeklyLessonCardView::~WeeklyLessonCardView() = default;
