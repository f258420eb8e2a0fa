// The walk's home screen and lessons: a pin opens a category that is not bundled (its archive
// downloaded behind the progress alert and checked), the category's lessons played through every
// exercise kind they hold (a typing answer one letter off), the lives lost once and the
// out-of-lives screen left, the result screen with its points and streak, the category-complete
// screen once every lesson is done, back on the home screen.
#include "WalkthroughSupport.h"

#include "support/LogCapture.h"

#include "home/CategoryLessonViewController.h"
#include "home/LessonItemViewController.h"
#include "home/MainScreenCategoryAnimator.h"
#include "lesson/LessonCompleteViewController.h"
#include "progress/views/StreakBubblesView.h"
#include "server/ResourcesDownloader.h"

#include "kit/controls/Button.h"
#include "kit/images/ImageView.h"
#include "kit/text/Label.h"

#include <QFileInfo>
#include <QSet>

namespace walk {

namespace {

// Every page index a lesson can have: the typing pages among them are answered one letter off.
QList<int> everyPage()
{
    QList<int> pages;
    for (int page = 0; page < 40; ++page)
        pages << page;
    return pages;
}

} // namespace

void Walkthrough::homeAndLesson()
{
    MainViewController *main = home();
    ASSERT_TRUE(main);
    ASSERT_TRUE(main->isPresented() && !main->presentedViewController()) << chain().toStdString();
    UserManager &users = UserManager::sharedManager();
    ASSERT_TRUE(users.currentProfile());
    const int pointsBefore = users.currentProfile()->score();
    const qsizetype sentBefore = sentLogs().size();

    const auto frameOf = [&](const kit::View *view) { return view->convertRect(view->bounds(), nullptr); };
    const QRectF screen(QPointF(), window().bounds().size());

    // ---- A category whose content does not ship with the app: its pin downloads it.
    int categoryId = 0;
    kit::View *pin = nullptr;
    for (const MainViewController::CategoryRecord &record : main->categoryList()) {
        const int id = record.value(QStringLiteral("category_id")).toInt();
        if (!categoryId && id >= 2 && !ResourcesDownloader::isResourcesAvailableForCategory(id)) {
            categoryId = id;
            pin = main->view()->viewWithTag(record.value(QStringLiteral("index")).toInt());
        }
    }
    ASSERT_TRUE(categoryId && pin) << "a category still to download";
    kit::Label *completion = qobject_cast<kit::Label *>(main->view()->viewWithTag(MainViewController::kCompletionTagBase + categoryId - 1));
    ASSERT_TRUE(completion) << "the pin's completion";
    const QString completionBefore = completion->text();
    for (int page = 0; page < MainViewController::kNumberOfPages && !screen.contains(frameOf(pin).center()); ++page) {
        const bool right = frameOf(pin).center().x() > screen.right();
        ASSERT_NO_FATAL_FAILURE(tapWhenReady(right ? main->imageRightArrow() : main->imageLeftArrow(), "the arrow"));
        wait(1);
    }
    snap(QStringLiteral("lesson-home"));
    auto log = std::make_unique<LogCapture>();
    ASSERT_NO_FATAL_FAILURE(tapWhenReady(pin, "the category's pin"));
    // The progress alert while the archive comes from the local server.
    const auto category = [&] { return dynamic_cast<CategoryLessonViewController *>(topScreen()); };
    ASSERT_TRUE(advanceUntil([&] { return main->progressAlert() || category(); }, 10, 0.01)) << chain().toStdString();
    ASSERT_TRUE(main->progressAlert()) << "the download shows its progress";
    snap(QStringLiteral("lesson-download"));
    ASSERT_TRUE(advanceUntil([&] { return category() != nullptr; }, 60)) << chain().toStdString();
    const QStringList logged = log->lines();
    log.reset();
    EXPECT_TRUE(logged.filter(QStringLiteral("checksum success")).size() == 1) << "the archive's MD5 checked: "
                                                                              << logged.filter(QStringLiteral("checksum")).join(u'|').toStdString();
    EXPECT_TRUE(ResourcesDownloader::isResourcesAvailableForCategory(categoryId));
    EXPECT_TRUE(QFileInfo::exists(ResourcesDownloader::categoryPicturePath(categoryId, MultiLang::getTargetLanguage()))) << "the unpacked content";
    EXPECT_FALSE(QFileInfo::exists(ResourcesDownloader::archivePathForCategory(categoryId, MultiLang::getTargetLanguage()))) << "no archive left";
    EXPECT_EQ(requestsTo(QStringLiteral("data/resource-error")).size(), 0);
    CategoryLessonViewController *categoryScreen = category();
    EXPECT_EQ(categoryScreen->getCategoryId(), categoryId);
    wait(MainScreenCategoryAnimator::kDuration + 0.5);
    EXPECT_TRUE(alerts().empty());
    snap(QStringLiteral("lesson-category"));

    QList<LessonItemViewController *> lessons;
    for (const auto &page : categoryScreen->pages())
        if (auto *lesson = dynamic_cast<LessonItemViewController *>(page.get()))
            lessons << lesson;
    ASSERT_FALSE(lessons.isEmpty());

    // Starts lesson `index` from its page of the category screen.
    const auto start = [&](int index) {
        LessonItemViewController *lesson = lessons.at(index);
        if (categoryScreen->currentPage() != index) {
            for (int swipe = 0; swipe < 8 && categoryScreen->currentPage() != index; ++swipe) {
                const bool forward = categoryScreen->currentPage() < index;
                driver().swipe(categoryScreen->thirdScrollView(), forward ? kit::testing::Driver::Direction::Left : kit::testing::Driver::Direction::Right);
                wait(1);
            }
        }
        ASSERT_EQ(categoryScreen->currentPage(), index);
        ASSERT_NO_FATAL_FAILURE(tapWhenReady(lesson->buttonStart(), "the lesson's start"));
    };
    const auto lastSent = [&] { return sentLogs().isEmpty() ? QJsonObject() : sentLogs().last(); };

    // ---- The first lesson through every kind of page it holds, typing one letter off.
    pagesAnswered_.clear();
    ASSERT_NO_FATAL_FAILURE(start(0));
    ASSERT_NO_FATAL_FAILURE(playLesson({}, everyPage()));
    int points = pointsBefore;
    ASSERT_NO_FATAL_FAILURE(leaveResult([&](LessonCompleteViewController &result) {
        const Profile *profile = users.currentProfile();
        ASSERT_TRUE(profile);
        EXPECT_GT(profile->score(), points);
        EXPECT_EQ(result.lblScore()->text(), QStringLiteral("+%1").arg(profile->score() - points)) << "the points the lesson added";
        ASSERT_TRUE(result.streakBubblesView() && result.streakBubblesView()->lastBubbleLabel());
        EXPECT_GE(profile->streakCount(), 1);
        EXPECT_EQ(result.streakBubblesView()->lastBubbleLabel()->text(), QString::number(profile->streakCount())) << "the streak";
        EXPECT_TRUE(result.wordsBrainMapView()) << "the brain map";
        points = profile->score();
    }));
    EXPECT_EQ(category(), categoryScreen) << chain().toStdString();
    QSet<QString> kinds(pagesAnswered_.begin(), pagesAnswered_.end());
    ASSERT_TRUE(settle([&] { return sentLogs().size() == sentBefore + 1; })) << "the attempt sent";
    EXPECT_TRUE(lastSent().value(QStringLiteral("done")).toVariant().toBool());

    // ---- The second lesson: every answer wrong until the lives run out; the learner leaves.
    if (lessons.size() > 1) {
        pagesAnswered_.clear();
        ASSERT_NO_FATAL_FAILURE(start(1));
        ASSERT_NO_FATAL_FAILURE(playLesson(everyPage()));
        snap(QStringLiteral("lesson-out-of-lives"));
        EXPECT_EQ(ControllerManager::sharedManager().currentLivesCount(), 0);
        ASSERT_NO_FATAL_FAILURE(leaveResult());
        EXPECT_EQ(resultScreens_, QStringList{QStringLiteral("LessonFailViewController")});
        EXPECT_EQ(category(), categoryScreen) << chain().toStdString();
        ASSERT_TRUE(settle([&] { return sentLogs().size() == sentBefore + 2; })) << "the failed attempt sent";
        EXPECT_TRUE(lastSent().value(QStringLiteral("failed")).toVariant().toBool());
        EXPECT_EQ(users.currentProfile()->score(), points) << "a failed lesson adds no points";
    }

    // ---- Every lesson done: the last one's result leads to the category-complete screen.
    bool categoryComplete = false;
    for (int index = 1; index < lessons.size(); ++index) {
        pagesAnswered_.clear();
        ASSERT_NO_FATAL_FAILURE(start(index));
        ASSERT_NO_FATAL_FAILURE(playLesson());
        kinds.unite(QSet<QString>(pagesAnswered_.begin(), pagesAnswered_.end()));
        ASSERT_NO_FATAL_FAILURE(leaveResult());
        categoryComplete = categoryComplete || resultScreens_.contains(QStringLiteral("CategoryCompleteViewController"));
        EXPECT_EQ(resultScreens_.contains(QStringLiteral("CategoryCompleteViewController")), index == lessons.size() - 1) << index;
    }
    EXPECT_TRUE(categoryComplete || lessons.size() == 1);
    for (const char *kind : {"LessonPViewController", "LessonDViewController", "LessonQViewController", "LessonFViewController",
                             "LessonT1ViewController", "LessonT2ViewController", "LessonRViewController"})
        EXPECT_TRUE(kinds.contains(QLatin1String(kind))) << kind << " not played: " << QStringList(kinds.begin(), kinds.end()).join(u',').toStdString();

    // ---- Home again: the pin shows the category's progress (an alert on the category screen, such
    // as the rating prompt after a completed category, is answered first).
    wait(2);
    ASSERT_NO_FATAL_FAILURE(answerAlerts(QStringLiteral("lesson-category-alert")));
    ASSERT_NO_FATAL_FAILURE(tapWhenReady(categoryScreen->btnBack(), "the category's back button"));
    ASSERT_TRUE(advanceUntil([&] { return !category() && !window().rootViewController()->presentedViewController(); }, 10)) << chain().toStdString();
    wait(1);
    EXPECT_NE(completion->text(), completionBefore) << "the pin's progress";
    EXPECT_TRUE(alerts().empty());
    snap(QStringLiteral("lesson-home-after"));

    // Each attempt stored and sent once; the points grew.
    const qsizetype attempts = sentLogs().size() - sentBefore;
    EXPECT_EQ(attempts, qsizetype(lessons.size()) + (lessons.size() > 1 ? 1 : 0));
    QSet<QString> ids;
    for (const QJsonObject &sent : sentLogs())
        ids << sent.value(QStringLiteral("unit_id")).toVariant().toString() + QLatin1Char('|') + sent.value(QStringLiteral("created_at")).toVariant().toString();
    EXPECT_EQ(ids.size(), sentLogs().size()) << "an attempt sent twice";
    EXPECT_GT(users.currentProfile()->score(), pointsBefore);
}


} // namespace walk
