// The key screens on the small phone, on the pad and with a right-to-left mother language: a
// returning learner of English goes by taps through the home screen, the statistics tab, the
// account screen it offers the guest, the settings list, the leaderboard tab with its worldwide and
// friends lists, a category screen and the first page of a lesson; a new learner of Korean or
// Arabic goes through the first run, the tutorial and the first page of the first lesson. Each
// screen is saved as a picture named after the case and checked for what a layout fault breaks.

#include "WalkthroughSupport.h"

#include "shell/onboarding/TutorialTestSupport.h"

#include "home/CategoryLessonViewController.h"
#include "home/LessonItemViewController.h"
#include "home/MainScreenCategoryAnimator.h"
#include "lesson/MainLessonViewController.h"
#include "progress/views/BrainMapView.h"
#include "progress/views/LeaderboardTabViewController.h"
#include "progress/views/LeaderboardTableViewController.h"
#include "progress/views/LeaderboardViewController.h"
#include "progress/views/StatisticsProfileViewController.h"
#include "server/screens/AccountViewController.h"
#include "settings/LanguageSettingsViewController.h"
#include "settings/SettingsViewController.h"
#include "shell/TabBarButton.h"
#include "store/schema/LanguageTable.h"
#include "toolkit/forms/FormInputView.h"

#include "kit/controls/Button.h"
#include "kit/images/ImageView.h"
#include "kit/screens/TabBar.h"
#include "kit/scrolling/TableViewCell.h"
#include "kit/text/Label.h"

namespace walk {

namespace {

struct KeyScreensCase
{
    const char *name;
    Device device;
    int mother;
    int target;
};

// The category whose pictures and sounds come with the app for its default target (Korean); the
// other targets download them from the local server.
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

    // The pictures of the buttons on screen that are not shown whole: an image view reaching out of
    // its button (the button or a view around it cuts the picture to a fragment), or a picture drawn
    // stretched out of its proportions.
    QStringList picturesNotWhole()
    {
        QStringList found;
        const QRectF screen = screenRect();
        const std::function<void(const kit::View *)> visit = [&](const kit::View *view) {
            if (view->isHidden() || view->alpha() < 0.01)
                return;
            const auto *button = qobject_cast<const kit::Button *>(view);
            const kit::ImageView *picture = button ? button->imageView() : nullptr;
            if (picture && !picture->isHidden() && !picture->image().isNull() && screen.intersects(inWindow(button))) {
                const QRectF frame = picture->frame();
                const QSizeF image = picture->image().size();
                const QString where = QStringLiteral("%1 %2x%3 at %4,%5 in a %6x%7 button")
                                          .arg(QLatin1String(button->metaObject()->className()))
                                          .arg(frame.width())
                                          .arg(frame.height())
                                          .arg(frame.x())
                                          .arg(frame.y())
                                          .arg(button->bounds().width())
                                          .arg(button->bounds().height());
                if (!button->bounds().adjusted(-0.5, -0.5, 0.5, 0.5).contains(frame))
                    found << QStringLiteral("out of its button: ") + where;
                const bool stretches = picture->contentMode() == kit::View::ContentMode::ScaleToFill;
                if (stretches && !frame.isEmpty() && !image.isEmpty()
                    && std::abs(frame.width() / frame.height() - image.width() / image.height()) > 0.05 * image.width() / image.height())
                    found << QStringLiteral("stretched: ") + where;
            }
            for (const kit::View *child : view->subviews())
                visit(child);
        };
        visit(window().view());
        return found;
    }

    // Saves the screen as a picture and checks that no text on it is cut short and every button's
    // picture shows whole.
    void look(const char *screen)
    {
        snap(shot(screen));
        const QStringList cut = truncatedTexts();
        EXPECT_TRUE(cut.isEmpty()) << screen << " cuts short: " << cut.join(QStringLiteral(" | ")).toStdString();
        const QStringList pictures = picturesNotWhole();
        EXPECT_TRUE(pictures.isEmpty()) << screen << " shows pictures not whole: " << pictures.join(QStringLiteral(" | ")).toStdString();
    }

    // The view and every view above it are shown (whether or not they take touches).
    static bool shown(const kit::View *view)
    {
        for (const kit::View *at = view; at; at = at->superview())
            if (at->isHidden() || at->alpha() < 0.01)
                return false;
        return view != nullptr;
    }

    // The texts, pictures and controls shown under `root` whose visible part (what no view above
    // them clips away) reaches out of the window, by class and frame. Containers are left out: one
    // taller than the screen shows nothing of itself.
    QStringList outsideWindow(const kit::View *root)
    {
        QStringList found;
        // Frames come out of fractional layouts: half a point over the edge is still inside.
        const QRectF screen = screenRect().adjusted(-0.5, -0.5, 0.5, 0.5);
        const std::function<void(const kit::View *, const QRectF &)> visit = [&](const kit::View *view, const QRectF &clip) {
            if (view->isHidden() || view->alpha() < 0.01)
                return;
            const QRectF seen = inWindow(view).intersected(clip);
            if (seen.isEmpty())
                return;
            const bool drawsItself = qobject_cast<const kit::Label *>(view) || qobject_cast<const kit::ImageView *>(view) || qobject_cast<const kit::Control *>(view);
            if (drawsItself && !screen.contains(seen))
                found << QStringLiteral("%1 at %2,%3 %4x%5")
                             .arg(QLatin1String(view->metaObject()->className()))
                             .arg(seen.x())
                             .arg(seen.y())
                             .arg(seen.width())
                             .arg(seen.height());
            for (const kit::View *child : view->subviews())
                visit(child, view->clipsToBounds() ? seen : clip);
        };
        // What clips the root itself is not looked at: its own frame is part of the check.
        visit(root, QRectF(-1e6, -1e6, 2e6, 2e6));
        return found;
    }

    // Whether `view` leaves a mark on the screen: the window drawn without it differs where it
    // lies. A text set but drawn nowhere (no font, its colour on its background, zero opacity)
    // leaves none.
    bool drawn(kit::View *view)
    {
        const QImage before = window().renderImage().copy();
        const double scale = before.width() / screenRect().width();
        const QRectF frame = inWindow(view);
        const QRect pixels = QRectF(frame.topLeft() * scale, frame.size() * scale).toAlignedRect().intersected(before.rect());
        view->setHidden(true);
        const QImage without = window().renderImage().copy(pixels);
        view->setHidden(false);
        return !pixels.isEmpty() && before.copy(pixels) != without;
    }

    bool rightToLeft() const { return MultiLang::isMotherRTL(); }

    // Whether the view stands on the leading side of the screen: the right half right to left.
    bool onLeadingSide(const kit::View *view)
    {
        const bool right = inWindow(view).center().x() > screenRect().center().x();
        return right == rightToLeft();
    }

    // The table rows on screen under `root` that do not start at their leading edge: a row's first
    // element (the leftmost in its own layout) ends within a quarter of the row from its right edge
    // right to left, and starts within a quarter from its left edge left to right.
    QStringList rowsNotLeading(const kit::View *root)
    {
        QStringList found;
        int rows = 0;
        const QRectF screen = screenRect();
        const std::function<void(const kit::View *)> visit = [&](const kit::View *view) {
            if (view->isHidden() || view->alpha() < 0.01)
                return;
            if (const auto *cell = qobject_cast<const kit::TableViewCell *>(view)) {
                const QRectF row = inWindow(cell);
                const kit::View *first = nullptr;
                for (const kit::View *part : cell->contentView()->subviews())
                    if (!part->isHidden() && part->alpha() >= 0.01 && !part->frame().isEmpty() && (!first || part->frame().x() < first->frame().x()))
                        first = part;
                if (first && screen.contains(row.center())) {
                    ++rows;
                    const QRectF at = inWindow(first);
                    const bool leading = rightToLeft() ? row.right() - at.right() < row.width() / 4 : at.left() - row.left() < row.width() / 4;
                    if (!leading)
                        found << QStringLiteral("%1's %2 at %3..%4 of %5..%6")
                                     .arg(QLatin1String(cell->metaObject()->className()), QLatin1String(first->metaObject()->className()))
                                     .arg(at.left())
                                     .arg(at.right())
                                     .arg(row.left())
                                     .arg(row.right());
                }
            }
            for (const kit::View *child : view->subviews())
                visit(child);
        };
        visit(root);
        if (rows == 0)
            found << QStringLiteral("no table rows on screen");
        return found;
    }

    // From the statistics tab: the guest's offer of an account opens the account screen on its
    // sign-up tab (sliding up from the bottom); on the log-in tab reached from there the screen's
    // title, the fields, the log-in button and the titles of the tab and of the button each leave a
    // mark where they lie (not where they stood while the screen slid in). The social buttons'
    // titles do not fit on the smaller phones yet.
    void logInTabFromSignUp(StatisticsProfileViewController &statistics)
    {
        ASSERT_NO_FATAL_FAILURE(tapWhenReady(statistics.buttonConnect(), "the create-an-account button"));
        AccountViewController *account = nullptr;
        ASSERT_TRUE(advanceUntil([&] {
            account = dynamic_cast<AccountViewController *>(topScreen());
            return account && touchable(account->buttonViewControlLogIn());
        }, 5)) << chain().toStdString();
        wait(kit::ViewController::coverVerticalDuration + 0.2);
        ASSERT_TRUE(account->isOnSignUpTab());
        look("sign-up");
        ASSERT_NO_FATAL_FAILURE(tapWhenReady(account->buttonViewControlLogIn(), "the log-in tab"));
        wait(account->scrollAnimationDuration() + 0.2);
        snap(shot("log-in"));
        EXPECT_FALSE(account->isOnSignUpTab());
        EXPECT_EQ(account->labelTitle()->text(), MultiLang::localizedStringForKey(QStringLiteral("ACCOUNT_MY_ACCOUNT")));
        EXPECT_EQ(account->buttonViewControlLogIn()->currentTitle(), MultiLang::localizedStringForKey(QStringLiteral("LOGIN_POPUP_LOGIN")));
        const std::pair<const char *, kit::View *> logInParts[] = {{"the title", account->labelTitle()},
                                                                   {"the e-mail field", account->formInputEmail()},
                                                                   {"the password field", account->formInputPassword()},
                                                                   {"the log-in button", account->buttonLogIn()},
                                                                   {"the log-in tab's title", account->buttonViewControlLogIn()->titleLabel()},
                                                                   {"the log-in button's title", account->buttonLogIn()->titleLabel()}};
        for (const auto &[what, part] : logInParts) {
            EXPECT_TRUE(shown(part)) << what << " is hidden";
            EXPECT_TRUE(screenRect().contains(inWindow(part))) << what << " lies out of the window";
            EXPECT_TRUE(drawn(part)) << what << " leaves no mark";
        }
        ASSERT_NO_FATAL_FAILURE(tapWhenReady(account->buttonBack(), "the account screen's back button"));
        ASSERT_TRUE(advanceUntil([&] { return !window().rootViewController()->presentedViewController(); }, 3)) << chain().toStdString();
        wait(1);
    }

    // From the home screen: the bundled category out of its pin, and the first page of its first
    // lesson.
    void categoryAndLesson()
    {
        ASSERT_NO_FATAL_FAILURE(tapCategoryPin(kBundledCategory));
        // Outside the target it ships for, the category's archive comes from the local server first.
        ASSERT_TRUE(advanceUntil([&] { return dynamic_cast<CategoryLessonViewController *>(topScreen()) != nullptr; }, 60)) << chain().toStdString();
        auto *category = dynamic_cast<CategoryLessonViewController *>(topScreen());
        wait(MainScreenCategoryAnimator::kDuration + 0.5);
        look("category");
        EXPECT_EQ(inWindow(category->view()), screenRect());

        auto *lessonPage = dynamic_cast<LessonItemViewController *>(category->pages().front().get());
        ASSERT_TRUE(lessonPage);
        ASSERT_NO_FATAL_FAILURE(tapWhenReady(lessonPage->buttonStart(), "the lesson's start"));
        ASSERT_TRUE(advanceUntil([&] { return dynamic_cast<MainLessonViewController *>(topScreen()) != nullptr; }, 10)) << chain().toStdString();
        wait(3);
        // A target with a romanised spelling first points at the switch between the two writings.
        answerHint(shot("lesson-hint"));
        look("lesson");
        EXPECT_EQ(inWindow(topScreen()->view()), screenRect());
        // The lesson's header: the close button leads, the lives trail.
        if (auto *lesson = dynamic_cast<MainLessonViewController *>(topScreen())) {
            EXPECT_TRUE(onLeadingSide(lesson->btnQuit())) << "the lesson's close button";
            EXPECT_FALSE(onLeadingSide(lesson->viewLivesWrapper())) << "the lesson's lives";
        }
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

// A new learner: the first run, the tutorial and the first lesson, on a target of its own.
class KeyScreensOfNewLearner : public KeyScreens
{
protected:
    // Plays the tutorial by the learner's hand (the token page wrongly) to its result screen,
    // saving each page once its slide has come to rest: each lies inside the window and shows its
    // pictures whole.
    void tutorialPages(TutorialIntroViewController &tutorial)
    {
        const auto lookAtPage = [&](int index, const char *name) {
            ASSERT_TRUE(advanceUntil([&] { return ControllerManager::sharedManager().getCurrentPage() == index && !tutorial.isSliding(); }, 5)) << name;
            snap(shot(name));
            kit::ViewController *page = tutorial.pageScreen(index);
            ASSERT_TRUE(page && page->isViewLoaded()) << name;
            EXPECT_TRUE(shown(page->view())) << name;
            const QStringList outside = outsideWindow(page->view());
            EXPECT_TRUE(outside.isEmpty()) << name << " reaches out of the window: " << outside.join(QStringLiteral(" | ")).toStdString();
            const QStringList pictures = picturesNotWhole();
            EXPECT_TRUE(pictures.isEmpty()) << name << " shows pictures not whole: " << pictures.join(QStringLiteral(" | ")).toStdString();
        };
        kit::testing::Driver &hand = driver();
        const double slide = TutorialIntroViewController::kSlideSeconds + 0.1;

        auto *conversation = qobject_cast<ConversationViewController *>(tutorial.pageScreen(0));
        ASSERT_TRUE(conversation);
        ASSERT_TRUE(advanceUntil([&] { return conversation->continueButton() != nullptr; }, 60)) << "the conversation's lines";
        ASSERT_NO_FATAL_FAILURE(lookAtPage(0, "tutorial-conversation"));
        ASSERT_NO_FATAL_FAILURE(tutorialtest::finishConversation(conversation, hand, clock_));
        wait(slide);

        auto *drag = qobject_cast<LessonDViewController *>(tutorial.pageScreen(1));
        ASSERT_TRUE(drag);
        tutorialtest::endHand(hand, clock_, drag->tutorialView());
        ASSERT_NO_FATAL_FAILURE(lookAtPage(1, "tutorial-drag"));
        ASSERT_NO_FATAL_FAILURE(tutorialtest::dragTilesOntoTheirCards(drag, hand, clock_));
        hand.tap(tutorial.buttonContinue());
        wait(slide);

        auto *cards = qobject_cast<LessonFViewController *>(tutorial.pageScreen(2));
        ASSERT_TRUE(cards);
        wait(0.5);
        tutorialtest::endHand(hand, clock_, cards->tutorialView());
        ASSERT_NO_FATAL_FAILURE(lookAtPage(2, "tutorial-cards"));
        ASSERT_NO_FATAL_FAILURE(
            tutorialtest::answerCards(cards, hand, clock_, [] { return ControllerManager::sharedManager().getCurrentPage() == 2; }));
        wait(slide);

        ASSERT_NO_FATAL_FAILURE(lookAtPage(3, "tutorial-tokens"));
        ASSERT_NO_FATAL_FAILURE(
            tutorialtest::answerTokensWrongly(tutorial, qobject_cast<LessonT1ViewController *>(tutorial.pageScreen(3)), hand, clock_));
        hand.tap(tutorial.buttonContinue());
        wait(slide);

        ASSERT_NO_FATAL_FAILURE(lookAtPage(4, "tutorial-choice"));
        ASSERT_NO_FATAL_FAILURE(
            tutorialtest::answerChoiceRightly(tutorial, qobject_cast<LessonQViewController *>(tutorial.pageScreen(4)), hand, clock_));
        hand.tap(tutorial.buttonContinue());
        wait(2);
    }
};

std::string caseName(const ::testing::TestParamInfo<KeyScreensCase> &info) { return std::string(info.param.name); }

} // namespace

TEST_P(KeyScreens, HomeStatisticsAccountSettingsLeaderboardCategoryAndLesson)
{
    const KeyScreensCase &at = GetParam();
    ASSERT_NO_FATAL_FAILURE(launchReturning(at.device, at.mother, at.target));
    MainViewController *main = home();
    ASSERT_TRUE(main);
    EXPECT_EQ(screenRect().size(), kit::Device::screenSize(at.device));

    // The home screen: the tab bar across the window's bottom.
    look("home");
    EXPECT_EQ(inWindow(main->tabBar()).width(), screenRect().width());
    EXPECT_EQ(inWindow(main->tabBar()).bottom(), screenRect().bottom());
    // The first tab and the flag lead; the arrow to the next page trails.
    const kit::TabBar *bar = main->tabBar();
    const bool firstTabRight = bar->convertRect(bar->itemRect(0), nullptr).center().x() > screenRect().center().x();
    EXPECT_EQ(firstTabRight, rightToLeft()) << "the first tab";

    // The statistics tab and its settings list.
    ASSERT_NO_FATAL_FAILURE(selectTab(kStatisticsTab));
    StatisticsProfileViewController *statistics = main->statisticsProfileViewController();
    ASSERT_TRUE(statistics);
    // The brain map's picture comes from the local server once (the small phone shows none).
    ASSERT_TRUE(advanceUntil([&] {
        BrainMapView *map = statistics->wordsBrainMapView();
        return map && (!BrainMapView::deviceShowsBrainMapGIF() || map->pictureStatus() == BrainMapView::PictureStatus::Playing);
    }, 10)) << "the brain map";
    wait(2);
    look("statistics");
    // The learner's picture and the points lead; the settings button trails; the digits are the
    // interface language's.
    EXPECT_TRUE(onLeadingSide(statistics->viewProfilePictureWrapper())) << "the profile picture";
    EXPECT_TRUE(onLeadingSide(statistics->labelXpNumber())) << "the points";
    EXPECT_FALSE(onLeadingSide(statistics->buttonSettings())) << "the settings button";
    EXPECT_EQ(statistics->labelXpNumber()->text(), MultiLang::localizedDigits(statistics->labelXpNumber()->text()));

    ASSERT_NO_FATAL_FAILURE(logInTabFromSignUp(*statistics));

    ASSERT_NO_FATAL_FAILURE(tapWhenReady(statistics->buttonSettings(), "the settings button"));
    ASSERT_TRUE(advanceUntil([&] { return dynamic_cast<SettingsViewController *>(topScreen()) != nullptr; }, 3)) << chain().toStdString();
    auto *settings = dynamic_cast<SettingsViewController *>(topScreen());
    wait(1);
    look("settings");
    EXPECT_EQ(inWindow(settings->view()), screenRect());
    EXPECT_TRUE(onLeadingSide(settings->buttonBack())) << "the settings' back button";
    const QStringList settingsRows = rowsNotLeading(settings->view());
    EXPECT_TRUE(settingsRows.isEmpty()) << settingsRows.join(QStringLiteral(" | ")).toStdString();
    ASSERT_NO_FATAL_FAILURE(tapWhenReady(settings->buttonBack(), "the settings' back button"));
    ASSERT_TRUE(advanceUntil([&] { return !window().rootViewController()->presentedViewController(); }, 3)) << chain().toStdString();
    wait(1);

    // The leaderboard tab, then its worldwide and friends lists as the learner slides them in: the
    // pill buttons above each list show their titles and pictures where they lie.
    ASSERT_NO_FATAL_FAILURE(selectTab(kLeaderboardTab));
    ASSERT_TRUE(main->leaderboardViewController());
    wait(2);
    look("leaderboard");
    LeaderboardTabViewController *points = main->leaderboardViewController()->leaderboardTabViewControllerPoints();
    ASSERT_TRUE(points);
    const std::tuple<const char *, kit::Button *, LeaderboardTableViewController *> lists[] = {
        {"leaderboard-worldwide", points->buttonGlobal(), points->leaderboardTableViewControllerGlobal()},
        {"leaderboard-friends", points->buttonFriends(), points->leaderboardTableViewControllerFriends()}};
    for (const auto &[name, tab, list] : lists) {
        ASSERT_NO_FATAL_FAILURE(tapWhenReady(tab, name));
        ASSERT_TRUE(advanceUntil([&, table = list] { return points->getCurrentActiveTable() == table && table->isWebDataLoaded(); }, 60)) << name;
        wait(1.5);
        look(name);
        const QStringList rows = rowsNotLeading(list->view());
        EXPECT_TRUE(rows.isEmpty()) << name << ": " << rows.join(QStringLiteral(" | ")).toStdString();
        for (kit::Button *pill : {list->buttonLeft(), list->buttonRight()}) {
            kit::View *shows = pill->currentTitle().isEmpty() ? static_cast<kit::View *>(pill->imageView()) : pill->titleLabel();
            EXPECT_TRUE(drawn(shows)) << name << ": the pill " << pill->currentTitle().toStdString() << " shows nothing where it lies";
        }
    }

    // A category screen out of its pin, and the first page of its first lesson.
    ASSERT_NO_FATAL_FAILURE(selectTab(kCategoriesTab));
    ASSERT_NO_FATAL_FAILURE(categoryAndLesson());
}

INSTANTIATE_TEST_SUITE_P(Devices, KeyScreens,
                         ::testing::Values(KeyScreensCase{"phone4", Device::Phone4, kSpanish, kEnglish},
                                           KeyScreensCase{"pad", Device::Pad, kSpanish, kEnglish},
                                           KeyScreensCase{"arabic", Device::Phone, kArabic, kEnglish},
                                           KeyScreensCase{"pad_arabic", Device::Pad, kArabic, kEnglish}),
                         caseName);

// A new data folder on a machine that speaks Spanish, with a target other than English chosen
// before the first start: the first-run screen, the tutorial's conversation and four exercise
// pages, its result, the first-run screen's last screen, the home screen and the first page of the
// bundled category's first lesson.
TEST_P(KeyScreensOfNewLearner, FirstRunTutorialAndFirstLesson)
{
    const KeyScreensCase &at = GetParam();
    // The intro has its own walk (the walkthrough's first run): here the tutorial follows Start,
    // and the first-run screen's last screen follows the tutorial.
    const devserver::Reply noIntro =
        server().control(QStringLiteral("ab-values"),
                         {{QStringLiteral("language_id"), at.target}, {QStringLiteral("values"), QJsonObject{{QStringLiteral("tutorialSubscription"), false}}}});
    ASSERT_EQ(noIntro.status, 200) << noIntro.body.constData();
    // launch() gives a data folder without a target English; this learner's is set before.
    MultiLang::setMotherLanguage(at.mother);
    MultiLang::setTargetLanguage(at.target);
    ASSERT_NO_FATAL_FAILURE(launch(at.device));
    auto *first = dynamic_cast<StartChooseLangViewController *>(window().rootViewController());
    ASSERT_TRUE(first) << chain().toStdString();
    // Start goes by the A/B values: they are in before the learner taps it.
    ASSERT_TRUE(settle([&] { return !requestsTo(QStringLiteral("data/ab-tests")).isEmpty(); })) << "the A/B tests";
    wait(1);
    EXPECT_EQ(first->languageSettingsViewController()->selectedTargetLanguage(), at.target);
    look("first-run");
    ASSERT_NO_FATAL_FAILURE(tapWhenReady(first->buttonChooseLanguageComplete(), "Start"));
    TutorialIntroViewController *tutorial = nullptr;
    ASSERT_TRUE(advanceUntil([&] { return (tutorial = qobject_cast<TutorialIntroViewController *>(first->presentedViewController())) != nullptr; }, 5))
        << chain().toStdString();
    wait(1);

    ASSERT_NO_FATAL_FAILURE(tutorialPages(*tutorial));
    ASSERT_NO_FATAL_FAILURE(tutorialtest::leaveTutorialResult(qobject_cast<MainLessonCompleteViewController *>(tutorial->presentedViewController()),
                                                              driver(), clock_, [this](const QString &name) {
                                                                  // The result's leaderboard waits for the server's reply.
                                                                  wait(1);
                                                                  snap(shot(name.toLatin1().constData()));
                                                              }));
    ASSERT_TRUE(advanceUntil([&] { return !first->presentedViewController() && touchable(first->buttonContinue()) && first->buttonContinue()->alpha() > 0.99; }, 10))
        << chain().toStdString();
    // The last screen's panels come in one after another.
    wait(1);
    look("last-screen");
    driver().tap(first->buttonContinue());

    ASSERT_TRUE(advanceUntil([&] { return home() && window().rootViewController() == home() && !home()->presentedViewController(); }, 10))
        << chain().toStdString();
    wait(2);
    EXPECT_EQ(MultiLang::getTargetLanguage(), at.target);
    look("home");
    ASSERT_NO_FATAL_FAILURE(categoryAndLesson());
}

// Korean, the target of a new data folder, ships its first category with the app; Arabic's comes
// from the local server and reads right to left.
INSTANTIATE_TEST_SUITE_P(Targets, KeyScreensOfNewLearner,
                         ::testing::Values(KeyScreensCase{"target_ko_phone", Device::Phone, kSpanish, LanguageTable::kDefaultTargetLanguage},
                                           KeyScreensCase{"target_ko_phone4", Device::Phone4, kSpanish, LanguageTable::kDefaultTargetLanguage},
                                           KeyScreensCase{"target_ko_pad", Device::Pad, kSpanish, LanguageTable::kDefaultTargetLanguage},
                                           KeyScreensCase{"target_ar_phone", Device::Phone, kSpanish, kArabic},
                                           KeyScreensCase{"target_ar_phone4", Device::Phone4, kSpanish, kArabic},
                                           KeyScreensCase{"target_ar_pad", Device::Pad, kSpanish, kArabic}),
                         caseName);

} // namespace walk
