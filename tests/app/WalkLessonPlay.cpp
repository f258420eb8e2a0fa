#include "WalkthroughSupport.h"

namespace walk {

void Walkthrough::answerPage(bool)
{
}

void Walkthrough::playLesson(const QList<int> &)
{
}

void Walkthrough::leaveResult()
{
}

} // namespace walk
