// The vocabulary quiz's screen on every device class: card sizes and the layout, the card's face,
// the stars, the phonetic button and its coach mark, the user activity, and the frosted card (the
// blurred copy of the background shows through the card only, also while it flies), checked on
// rendered pixels. Screenshots go to ZENTRA_SCREENSHOT_DIR when it is set.
#include "VocabularyQuizTestSupport.h"
#include "support/Devices.h"

#include "kit/layers/ShapeLayer.h"
#include "kit/services/UserActivity.h"
#include "shell/CoachMarkView.h"
#include "store/CoachMark.h"

using namespace quiztest;

namespace {

struct DeviceCase
{
    const char *name;
    Device device;
    QSizeF card;
    double replayY; // negative: not fixed by the device
};
class QuizLayout : public QuizTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(QuizLayout, CardsStarsAndBandsSitWhereTheDeviceWantsThem)
{
    const DeviceCase c = GetParam();
    open(kFood, c.device);
    const QSizeF screen = kit::Device::screenSize();
    KSCardView *card = quiz_->currentCardView();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->bounds().size(), c.card);
    // Centred in the card area below the header.
    const QRectF area = quiz_->container()->frame();
    EXPECT_DOUBLE_EQ(area.top(), quiz_->viewHeader()->frame().height());
    EXPECT_DOUBLE_EQ(area.height(), screen.height() - quiz_->viewHeader()->frame().height());
    EXPECT_EQ(card->frame().center(), QRectF(QPointF(), area.size()).center());
    if (c.replayY >= 0) {
        EXPECT_DOUBLE_EQ(quiz_->viewReplayWrapper()->frame().y(), c.replayY);
    }
    EXPECT_DOUBLE_EQ(quiz_->viewReplayWrapper()->frame().right(), screen.width());
    // The face's parts, by the tags the card colours.
    for (int tag : {100, 101, 102})
        EXPECT_NE(qobject_cast<kit::Label *>(card->viewWithTag(tag)), nullptr) << tag;
    EXPECT_EQ(card->viewWithTag(100)->frame(), QRectF(0, 0, c.card.width(), c.card.height() / 2));
    // The prompt's pill is centred, on whole points.
    const QPointF pill = card->viewWithTag(101)->frame().center();
    EXPECT_NEAR(pill.x(), c.card.width() / 2, 0.5);
    EXPECT_NEAR(pill.y(), c.card.height() / 2, 0.5);
    // Three 26-point stars, centred as a row in their wrapper.
    const QList<kit::ImageView *> &stars = quiz_->livesImageViews();
    ASSERT_EQ(stars.size(), 3);
    const double wrapper = quiz_->viewLivesWrapper()->bounds().width();
    EXPECT_DOUBLE_EQ(stars.first()->frame().left(), wrapper - stars.last()->frame().right());
    for (const kit::ImageView *star : stars)
        EXPECT_EQ(star->frame().size(), QSizeF(26, 26));
}

INSTANTIATE_TEST_SUITE_P(Devices, QuizLayout,
                         ::testing::Values(DeviceCase{"phone", Device::Phone, QSizeF(280, 360), -1},
                                           DeviceCase{"phone4", Device::Phone4, QSizeF(280, 340), 193},
                                           DeviceCase{"pad", Device::Pad, QSizeF(500, 700), -1}),
                         [](const auto &row) { return std::string(row.param.name); });

using QuizScreen = QuizTest;

TEST_F(QuizScreen, TheUserActivityLinksTheVocabularyPage)
{
    open(7, Device::Phone, 1);
    const std::optional<kit::UserActivity> activity = kit::UserActivity::current();
    ASSERT_TRUE(activity.has_value());
    EXPECT_EQ(activity->activityType, QStringLiteral("com.kvxlabs.activity.category.vocabulary"));
    EXPECT_TRUE(activity->webpageURL.toString().endsWith(QStringLiteral("home/7/vocabularies/701"))) << qPrintable(activity->webpageURL.toString());
    EXPECT_EQ(activity->webpageURL.scheme(), QStringLiteral("https"));
    EXPECT_EQ(activity->userInfo.value(QStringLiteral("categoryId")).toInt(), 7);
    EXPECT_EQ(activity->userInfo.value(QStringLiteral("vocabularyId")).toInt(), 7);
    EXPECT_TRUE(activity->title.endsWith(QStringLiteral(" - ") + MultiLang::localizedStringForKey(QStringLiteral("CATEGORY_VOCABULARY"))));
    EXPECT_TRUE(activity->eligibleForHandoff);
}

struct PhoneticCase
{
    const char *name;
    int target;
    bool button;
};
class PhoneticButton : public QuizTest, public ::testing::WithParamInterface<PhoneticCase> {};

TEST_P(PhoneticButton, OnlyALanguageWithAPhoneticFormGetsTheButtonAndItsHint)
{
    MultiLang::setTargetLanguage(GetParam().target);
    open();
    EXPECT_EQ(quiz_->phoneticButton() != nullptr, GetParam().button);
    EXPECT_EQ(quiz_->coachMarkView() != nullptr, GetParam().button);
    if (!GetParam().button)
        return;
    CoachMarkView *hint = quiz_->coachMarkView();
    EXPECT_EQ(hint->targetView(), quiz_->phoneticButton());
    EXPECT_EQ(hint->targetDescription(), MultiLang::localizedStringForKey(QStringLiteral("COACHMARK_ALPHABET")));
    EXPECT_FALSE(hint->isHidden());
    // The stored choice (on until written) shows from the start.
    EXPECT_TRUE(quiz_->isPhonetic());
    EXPECT_TRUE(quiz_->phoneticButton()->isSelected());

    // A tap into the hint switches the form and the hint is done for good.
    kit::testing::Driver(*window_).tap(quiz_->phoneticButton());
    clock_.advance(1);
    EXPECT_FALSE(quiz_->isPhonetic());
    EXPECT_TRUE(CoachMark::getCoachMarkById(1).done());
}

INSTANTIATE_TEST_SUITE_P(Targets, PhoneticButton,
                         ::testing::Values(PhoneticCase{"german", LanguageTable::kGerman, false}, PhoneticCase{"korean", LanguageTable::kKorean, true}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- The frosted card ----

class FrostedCard : public QuizTest
{
protected:
    // The screen as drawn, and as drawn with the blurred copy whole or gone, at the device scale.
    QImage frame() { return window_->renderImage().copy(); }
    QImage frameWithBlurredMask(bool whole)
    {
        kit::ImageView *blurred = quiz_->blurredBackgroundImageView();
        kit::Layer *kept = blurred->layer()->mask();
        QPainterPath keptPath = static_cast<kit::ShapeLayer *>(kept)->presentation().path;
        auto *mask = new kit::ShapeLayer;
        mask->setFrame(blurred->bounds());
        mask->setFillColor(Qt::white);
        if (whole) {
            QPainterPath all;
            all.addRect(blurred->bounds());
            mask->setPath(all);
        }
        blurred->layer()->setMask(mask);
        const QImage drawn = frame();
        auto *back = new kit::ShapeLayer;
        back->setFrame(blurred->bounds());
        back->setFillColor(Qt::white);
        back->setPath(keptPath);
        blurred->layer()->setMask(back);
        return drawn;
    }
    // Pixels on a ring just inside (inside = true) or just outside the card's drawn rectangle,
    // clear of its texts: they must match the screen drawn with the blurred copy whole (inside) or
    // gone (outside).
    void expectFrostedExactlyUnder(const QRectF &card, const QString &when)
    {
        const double scale = kit::Window::scale();
        const QImage shown = frame();
        const QImage whole = frameWithBlurredMask(true);
        const QImage none = frameWithBlurredMask(false);
        ASSERT_NE(whole, none) << "the blurred copy differs from the background";
        int differing = 0;
        for (double t : {0.2, 0.35, 0.65, 0.8}) {
            const double y = card.top() + t * card.height();
            for (const auto &[x, inside] : {std::pair{card.left() + 3, true}, std::pair{card.right() - 3, true},
                                            std::pair{card.left() - 3, false}, std::pair{card.right() + 3, false}}) {
                const QPoint p(int(x * scale), int(y * scale));
                if (!shown.rect().contains(p))
                    continue;
                const QImage &expected = inside ? whole : none;
                EXPECT_EQ(shown.pixel(p), expected.pixel(p)) << qPrintable(when) << " at " << x << "," << y << (inside ? " inside" : " outside");
                differing += whole.pixel(p) != none.pixel(p);
            }
        }
        EXPECT_GT(differing, 0) << "the probes must tell frosted from plain";
    }
    // The card as drawn now (its presentation), in the window.
    QRectF drawnCard() const
    {
        KSCardView *card = quiz_->currentCardView();
        const QPointF centre = card->layer()->presentation().position;
        const QSizeF size = card->bounds().size();
        return quiz_->container()->convertRect(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size), nullptr);
    }
};

TEST_F(FrostedCard, TheBlurredCopyShowsOnlyOnceTheCardComesInThenExactlyUnderIt)
{
    kit::Device::setCurrent(Device::Phone);
    installBackground(kFood);
    auto quiz = std::make_shared<VocabularyViewController>();
    quiz->setCategoryLessonId(kFood, kFood, true);
    quiz->view();
    auto *mask = static_cast<kit::ShapeLayer *>(quiz->blurredBackgroundImageView()->layer()->mask());
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(mask->path().isEmpty()) << "nothing shows before the first card moves";
    quiz.reset();

    open();
    ASSERT_NE(quiz_->currentCardView(), nullptr);
    expectFrostedExactlyUnder(drawnCard(), QStringLiteral("at rest"));

    // Thrown up: it waits 1 s, then flies off in 0.5 s; the frost goes with it.
    throwCard(true);
    clock_.advance(1.0 - kAfterRelease + 0.2);
    const QRectF flying = drawnCard();
    const QRectF home = quiz_->container()->convertRect(quiz_->currentCardView()->originalRect(), nullptr);
    EXPECT_LT(flying.top(), home.top() - 20) << "in flight";
    expectFrostedExactlyUnder(flying, QStringLiteral("in flight"));
}

// ---- Screenshots ----

class QuizLooks : public QuizTest, public ::testing::WithParamInterface<Device> {};

TEST_P(QuizLooks, ComingInFlyingAndLosingStars)
{
    const Device device = GetParam();
    const QString prefix = QStringLiteral("vocabulary_quiz_%1_").arg(kit::Device::name(device));
    kit::Device::setCurrent(device);
    installBackground(kFood);
    window_ = std::make_unique<kit::Window>(device);
    root_ = std::make_shared<kit::ViewController>();
    window_->setRootViewController(root_);
    window_->makeKeyAndVisible();
    quiz_ = std::make_shared<VocabularyViewController>();
    quiz_->setVocabularyIndex(1);
    quiz_->setCategoryLessonId(kFood, kFood, true);
    root_->presentViewController(quiz_, false);
    clock_.advance(0.25);
    kit::testing::Driver driver(*window_);
    EXPECT_TRUE(driver.screenshot(screenshotPath(prefix + QStringLiteral("coming_in"))));
    clock_.advance(0.5);
    EXPECT_TRUE(driver.screenshot(screenshotPath(prefix + QStringLiteral("card"))));

    answer(false);
    EXPECT_TRUE(driver.screenshot(screenshotPath(prefix + QStringLiteral("one_mistake"))));
    throwCard(!currentTopIsRight());
    clock_.advance(1.2);
    EXPECT_TRUE(driver.screenshot(screenshotPath(prefix + QStringLiteral("frosted_in_flight"))));
    clock_.advance(VocabularyViewController::kWrongPause);
    answer(false);
    EXPECT_TRUE(driver.screenshot(screenshotPath(prefix + QStringLiteral("three_mistakes"))));
    EXPECT_EQ(starNames(), QStringList({"star_on_2_thirds", "star_off", "star_off"}));
}

INSTANTIATE_TEST_SUITE_P(Devices, QuizLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
