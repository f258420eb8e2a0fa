#include "home/LessonsProgressViewController.h"

LessonsProgressViewController::LessonsProgressViewController(kit::ViewController *fromViewController)
    : PlaceholderViewController(QStringLiteral("TAB_BAR_LESSONS")), fromViewController_(fromViewController)
{
    setShowsCloseButton(false);
}
