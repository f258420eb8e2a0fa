#pragma once

#include "lesson/LessonCompleteViewController.h"

// The result screen after a daily or weekly lesson.
class PeriodicLessonCompleteViewController : public LessonCompleteViewController
{
    Q_OBJECT
};
