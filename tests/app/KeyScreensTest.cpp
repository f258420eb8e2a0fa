// The key screens on the small phone, on the pad and with a right-to-left mother language: a
// returning learner of English goes by taps through the home screen, the statistics tab, the
// settings list, the leaderboard tab, a category screen and the first page of a lesson; each screen
// is saved as a picture named after the case and checked for what a layout fault breaks.

#include "WalkthroughSupport.h"

#include "home/CategoryLessonViewController.h"
#include "home/LessonItemViewController.h"
#include "home/MainScreenCategoryAnimator.h"
#include "lesson/MainLessonViewController.h"
#include "progress/views/BrainMapView.h"
#include "progress/views/LeaderboardViewController.h"
#include "progress/views/StatisticsProfileViewController.h"
#include "settings/SettingsViewController.h"
#include "shell/TabBarButton.h"

#include "kit/controls/Button.h"
#include "kit/screens/TabBar.h"
#include "kit/text/Label.h"

namespace walk {

namespace {

struct KeyScreensCase
{
    const char *name;
    Device device;
    int mother;
};

constexpr int kCategoriesTab = 0;
constexpr int kStatisticsTab = 2;
constexpr int kLeaderboardTab = 3;
// The category whose pictures and sounds come with the app.
constexpr int kBundledCategory = 1;

class KeyScreens : public Walkthrough, public ::testing::WithParamInterface<KeyScreensCase>
{
protected:
    QString shot(const char *screen) const { return QStringLiteral("%1-%2").arg(QLatin1String(GetParam().name), QLatin1String(screen)); }

    // The view's frame in the window.
    static QRectF inWindow(const kit::View *view) { return view->convertRect(view->bounds(), nullptr); }
    QRectF screenRect() { return QRectF(QPointF(), window().bounds().size()); }

    // The texts of the labels on screen that are cut short (an ellipsis instead of their end).
    QStringList truncatedTexts()
    {
        QStringList found;
        const QRectF screen = screenRect();
        const std::function<void(const kit::View *)> visit = [&](const kit::View *view) {
            if (view->isHidden() || view->alpha() < 0.01)
                return;
            if (const auto *label = qobject_cast<const kit::Label *>(view)) {
                const QRectF frame = inWindow(label);
                if (!label->text().isEmpty() && screen.intersects(frame) && label->textFrame().isTruncated())
                    found << label->text();
            }
            for (const kit::View *child : view->subviews())
                visit(child);
        };
        visit(window().view());
        return found;
    }

    // Saves the screen as a picture and checks that no text on it is cut short.
    void look(const char *screen)
    {
        snap(shot(screen));
        const QStringList cut = truncatedTexts();
        EXPECT_TRUE(cut.isEmpty()) << screen << " cuts short: " << cut.join(QStringLiteral(" | ")).toStdString();
    }

    // Taps the home screen's tab of `style` and waits for it to show.
    void selectTab(int style)
    {
        MainViewController *main = home();
        kit::TabBar *bar = main->tabBar();
        ASSERT_TRUE(bar);
        ASSERT_NO_FATAL_FAILURE(tapTab(style));
        ASSERT_TRUE(advanceUntil([&] { return main->lastSelectedTabBarButton() == main->tabBarItem(style) && main->isPresented() == (style == kCategoriesTab); }, 5))
            << "tab " << style << ": " << chain().toStdString() << " selected " << main->lastSelectedTabBarButton() << " presented " << main->isPresented()
            << " touchable " << touchable(bar);
        wait(1);
    }
};

} // namespace

TEST_P(KeyScreens, HomeCategoryLessonStatisticsLeaderboardAndSettings)
{
    const KeyScreensCase &at = GetParam();
    ASSERT_NO_FATAL_FAILURE(launchReturning(at.device, at.mother, kEnglish));
    MainViewController *main = home();
    ASSERT_TRUE(main);
    EXPECT_EQ(screenRect().size(), kit::Device::screenSize(at.device));

    // The home screen: the tab bar across the window's bottom.
    look("home");
    EXPECT_EQ(inWindow(main->tabBar()).width(), screenRect().width());
    EXPECT_EQ(inWindow(main->tabBar()).bottom(), screenRect().bottom());

    // The statistics tab and its settings list.
    ASSERT_NO_FATAL_FAILURE(selectTab(kStatisticsTab));
    StatisticsProfileViewController *statistics = main->statisticsProfileViewController();
    ASSERT_TRUE(statistics);
    // The brain map's picture comes from the local server once (the small phone shows none).
    ASSERT_TRUE(settle([&] {
        clock_.advance(0.05);
        BrainMapView *map = statistics->wordsBrainMapView();
        return map && (!BrainMapView::deviceShowsBrainMapGIF() || map->pictureStatus() == BrainMapView::PictureStatus::Playing);
    })) << "the brain map";
    wait(2);
    look("statistics");
    ASSERT_NO_FATAL_FAILURE(tapWhenReady(statistics->buttonSettings(), "the settings button"));
    ASSERT_TRUE(advanceUntil([&] { return dynamic_cast<SettingsViewController *>(topScreen()) != nullptr; }, 3)) << chain().toStdString();
    auto *settings = dynamic_cast<SettingsViewController *>(topScreen());
    wait(1);
    look("settings");
    EXPECT_EQ(inWindow(settings->view()), screenRect());
    ASSERT_NO_FATAL_FAILURE(tapWhenReady(settings->buttonBack(), "the settings' back button"));
    ASSERT_TRUE(advanceUntil([&] { return !window().rootViewController()->presentedViewController(); }, 3)) << chain().toStdString();
    wait(1);

    // The leaderboard tab.
    ASSERT_NO_FATAL_FAILURE(selectTab(kLeaderboardTab));
    ASSERT_TRUE(main->leaderboardViewController());
    wait(2);
    look("leaderboard");

    // A category screen out of its pin, and the first page of its first lesson.
    ASSERT_NO_FATAL_FAILURE(selectTab(kCategoriesTab));
    kit::View *pin = nullptr;
    for (const MainViewController::CategoryRecord &record : main->categoryList())
        if (record.value(QStringLiteral("category_id")).toInt() == kBundledCategory)
            pin = main->view()->viewWithTag(record.value(QStringLiteral("index")).toInt());
    ASSERT_TRUE(pin) << "the pin of category " << kBundledCategory;
    ASSERT_NO_FATAL_FAILURE(tapWhenReady(pin, "the category's pin"));
    ASSERT_TRUE(advanceUntil([&] { return dynamic_cast<CategoryLessonViewController *>(topScreen()) != nullptr; }, 10)) << chain().toStdString();
    auto *category = dynamic_cast<CategoryLessonViewController *>(topScreen());
    wait(MainScreenCategoryAnimator::kDuration + 0.5);
    look("category");
    EXPECT_EQ(inWindow(category->view()), screenRect());

    auto *lessonPage = dynamic_cast<LessonItemViewController *>(category->pages().front().get());
    ASSERT_TRUE(lessonPage);
    ASSERT_NO_FATAL_FAILURE(tapWhenReady(lessonPage->buttonStart(), "the lesson's start"));
    ASSERT_TRUE(advanceUntil([&] { return dynamic_cast<MainLessonViewController *>(topScreen()) != nullptr; }, 10)) << chain().toStdString();
    wait(3);
    look("lesson");
    EXPECT_EQ(inWindow(topScreen()->view()), screenRect());
}

INSTANTIATE_TEST_SUITE_P(Devices, KeyScreens,
                         ::testing::Values(KeyScreensCase{"phone4", Device::Phone4, kSpanish}, KeyScreensCase{"pad", Device::Pad, kSpanish},
                                           KeyScreensCase{"arabic", Device::Phone, kArabic}),
                         [](const ::testing::TestParamInfo<KeyScreensCase> &info) { return std::string(info.param.name); });

} // namespace walk
