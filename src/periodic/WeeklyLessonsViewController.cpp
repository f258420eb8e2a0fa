#include "periodic/WeeklyLessonsViewController.h"

#include "periodic/WeeklyLessonCardView.h"
#include "periodic/WeeklyLessonsDelegate.h"

WeeklyLessonsViewController::WeeklyLessonsViewController() = default;

WeeklyLessonsViewController::~WeeklyLessonsViewController() = default;

void WeeklyLessonsViewController::setSelectedCardView(WeeklyLessonCardView *card)
{
    selectedCardView_ = card;
    if (delegate_)
        delegate_->didSelectCardView(card);
}

void WeeklyLessonsViewController::initCardPages() {}

void WeeklyLessonsViewController::initCardPagesWithDate(const QDateTime &) {}

void WeeklyLessonsViewController::reloadView() {}
