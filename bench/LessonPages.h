#pragma once

// Lessons of the sample course run page by page over a window's screen, as the category screen
// starts them (the container presented over it) and as Continue moves on (the next page's container
// presented over the last), with silent audio and the one-time hints seen. The pages are shown,
// not answered: each page's exercise screen is built, enters and is left for the next. Also the two
// measures the frame and memory benchmarks report: the process's resident size and frame times.

#include "exercises/ExerciseScreens.h"
#include "lesson/MainLessonViewController.h"
#include "progress/LearningUnitLog.h"
#include "shell/ControllerManager.h"
#include "store/CoachMark.h"
#include "store/MultiLang.h"
#include "store/ZivSQLiteHelper.h"

#include "kit/foundation/Clock.h"
#include "kit/media/AudioDevices.h"
#include "kit/screens/ViewController.h"
#include "kit/views/Window.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace lessonpages {

// Once, before the first lesson: the real exercise screens, no sound device, the course's pictures
// and audio counted as shipped, the one-time hints seen.
inline void prepare()
{
    ExerciseScreens::registerMakers();
    kit::AudioDevices::setEnabled(false);
    MultiLang::setDefaultResourcesProvider([](qint64) { return true; });
    for (int hint : {1, 5}) {
        CoachMark seen = CoachMark::getCoachMarkById(hint);
        seen.setDone(true);
        seen.saveObject();
    }
}

// The lessons of a category of the course, in order.
inline QList<int> lessonsOfCategory(int category)
{
    QList<int> lessons;
    const SQLRows rows =
        ZivSQLiteHelper::readFromDBForUser(false, SQLStatement{QStringLiteral("SELECT id FROM lesson WHERE category_id = ? ORDER BY id"), {category}});
    for (const SQLRow &row : rows)
        lessons << row.value(QStringLiteral("id")).toInt();
    return lessons;
}

// The page on screen: the last container presented over `root`.
inline MainLessonViewController *currentPage(kit::ViewController *root)
{
    kit::ViewController *page = root;
    while (page && page->presentedViewController())
        page = page->presentedViewController();
    return qobject_cast<MainLessonViewController *>(page);
}

// Starts the lesson's first page over `root` (animated, as the app presents it); the presentation's
// frames are the caller's to run.
inline std::shared_ptr<MainLessonViewController> startLesson(kit::ViewController::Ptr root, int category, int lesson)
{
    ControllerManager &manager = ControllerManager::sharedManager();
    manager.setRootViewController(root);
    auto attempt = std::make_shared<LearningUnitLog>();
    attempt->setTargetLanguage(MultiLang::getTargetLanguage());
    attempt->setUnitId(QString::number(lesson));
    manager.setCurrentLearningUnitLog(attempt);
    auto container = std::make_shared<MainLessonViewController>();
    container->setCategoryLessonId(category, lesson, true);
    container->setLessonIndex(1);
    manager.setCurrentPage(0);
    root->presentViewController(container, true);
    return container;
}

inline int pageCount() { return int(ControllerManager::sharedManager().getQuizList().size()); }

// Moves the lesson on to its next page, as Continue does once its pause is over; false on the last.
inline bool nextPage(kit::ViewController *root)
{
    MainLessonViewController *page = currentPage(root);
    if (!page || ControllerManager::sharedManager().getCurrentPage() + 1 >= pageCount())
        return false;
    page->loadNextLessonViewController();
    return true;
}

// Takes the lesson's pages away from `root` and lets the screens go.
inline void endLesson(kit::ViewController *root)
{
    if (root->presentedViewController())
        root->dismissViewController(false);
    ControllerManager::sharedManager().resetControllers();
    kit::Clock::shared().advance(2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace lessonpages

// The resident size of this process (VmRSS, or another size line of /proc/self/status such as
// "RssAnon:"), in megabytes; -1 when it cannot be read.
inline double residentMegabytes(const QByteArray &field = "VmRSS:")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// The render times of frames, in milliseconds.
struct FrameTimes
{
    std::vector<double> ms;
    void add(double milliseconds) { ms.push_back(milliseconds); }
    // The value at or under which `fraction` of the frames lie (nearest rank).
    double percentile(double fraction) const
    {
        if (ms.empty())
            return 0;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const size_t rank = size_t(std::ceil(fraction * double(sorted.size())));
        return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
    }
    double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};
