// The word cloud on a migrated user database and a content database of our own words (English
// mother, German target): which words it shows and how, one tag's layout, the flip of a word, the
// entrance of new words through a brain map stand-in, zooming, stopping and the gyroscope.

#include "WordCloudTestSupport.h"

#include "kit/gestures/PanGestureRecognizer.h"
#include "kit/images/ImageView.h"
#include "kit/services/MotionManager.h"
#include "kit/testing/Driver.h"
#include "toolkit/graphics/FontKVXUtilities.h"

#include <cmath>
#include <limits>

using namespace wordcloudtest;

namespace {

// Six screen sources map onto areas 0 to 3, with source 4 giving area 3 and source 5 giving area
// 2; the area then picks its glow picture by name.
TEST_F(WordCloudTest, ScreenSourcesMapToAreasAndAreasToTheirGlow)
{
    const int areas[] = {0, 0, 1, 1, 3, 2};
    for (int source = 0; source < 6; ++source)
        EXPECT_EQ(WordCloudView::getAreaForSource(source), areas[source]) << "source " << source;

    const char *const glows[] = {"blue_glow", "yellow_glow", "green_glow", "red_glow"};
    for (int area = 0; area < 4; ++area) {
        const kit::Image image = WordCloudView::getImageForArea(area);
        ASSERT_FALSE(image.isNull()) << glows[area];
        EXPECT_EQ(image, kit::Image::named(QLatin1String(glows[area]))) << glows[area];
    }
    // Areas one step outside 0 to 3 on either side give a null image, not the nearest glow.
    EXPECT_TRUE(WordCloudView::getImageForArea(4).isNull());
    EXPECT_TRUE(WordCloudView::getImageForArea(-1).isNull());
}

// The expected values follow two rules. The centre is 150 + 150 x and 150 + 150 y, so (1, -1)
// lands on (300, 0). The size s is (z + 2) / 3, from 1/3 at the back to 1 in front, and serves as
// scale, alpha and z position alike. Touches are taken from z = 0 forward, which is why -0.01 is
// among the cases.
TEST_F(WordCloudTest, OneTagIsPlacedScaledAndFadedByItsDepthAndTakesTouchesOnlyInFront)
{
    WordCloudView *cloud = makeCloud({201, 202});
    cloud->stop();
    WordButton *word = cloud->wordButtons().at(0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        kit::TagSphereView::Point point;
        QPointF centre;
        double s;
        bool touches;
    };
    // The cloud is 300 points wide: w = 150 for both axes.
    const Case cases[] = {
        {{0, 0, 1}, {150, 150}, 1.0, true},
        {{0, 0, -1}, {150, 150}, 1.0 / 3, false},
        {{1, -1, 0}, {300, 0}, 2.0 / 3, true},
        {{-0.5, 0.5, -0.01}, {75, 225}, 1.99 / 3, false},
    };
    for (const Case &c : cases) {
        cloud->setTagOfPoint(0, c.point);
        EXPECT_EQ(word->center(), c.centre);
        EXPECT_NEAR(word->transform().m11(), c.s, 1e-9);
        EXPECT_NEAR(word->transform().m22(), c.s, 1e-9);
        EXPECT_NEAR(word->alpha(), c.s, 1e-9);
        EXPECT_NEAR(word->layer()->zPosition(), c.s, 1e-9);
        EXPECT_EQ(word->isUserInteractionEnabled(), c.touches) << c.point.z;
        EXPECT_FALSE(word->isHidden());
    }
    // A centre that is not a number hides the tag and changes nothing else.
    for (const kit::TagSphereView::Point &bad : {kit::TagSphereView::Point{nan, 0, 1}, kit::TagSphereView::Point{0, inf, -1}}) {
        cloud->setTagOfPoint(0, {0.2, 0.2, 1});
        // The first bad point leaves the word hidden; without showing it again, the second one
        // could pass on the first one's result.
        word->setHidden(false);
        cloud->setTagOfPoint(0, bad);
        EXPECT_TRUE(word->isHidden());
        EXPECT_EQ(word->center(), QPointF(180, 180));
        // The second bad point has z = -1, so applying its depth would give alpha 1/3 and block
        // touches; the values of the good point must survive.
        EXPECT_NEAR(word->alpha(), 1.0, 1e-9);
        EXPECT_TRUE(word->isUserInteractionEnabled());
    }
}

// The sizes fit 18 on the phone or 24 on the pad, less the word count divided by 3 without
// remainder, with the loss ending at 6. So 17 words on the phone give 18 - 5 = 13, 18 words give
// 12, and 30 words give 12 too.
TEST_F(WordCloudTest, CrowdedCloudsWithoutADotShrinkTheirWordsByTheWholeCount)
{
    struct Case
    {
        kit::Device::Class device;
        int words;
        double size;
    };
    const Case cases[] = {
        {kit::Device::Class::Phone, 2, 18}, {kit::Device::Class::Phone, 3, 17}, {kit::Device::Class::Phone, 17, 13},
        {kit::Device::Class::Phone, 18, 12}, {kit::Device::Class::Phone, 30, 12}, {kit::Device::Class::Pad, 2, 24},
        {kit::Device::Class::Pad, 8, 22},    {kit::Device::Class::Pad, 18, 18},   {kit::Device::Class::Pad, 30, 18},
    };
    for (const Case &c : cases) {
        kit::Device::setCurrent(c.device);
        WordCloudView *cloud = makeCloud(firstIds(c.words));
        // firstIds leaves out the repeated "dog", so the number of buttons equals the number of
        // ids asked for.
        ASSERT_EQ(cloud->wordButtons().size(), c.words);
        for (WordButton *word : cloud->wordButtons())
            EXPECT_EQ(word->titleLabel()->font(), KVXUtilities::regularFontWithSize(c.size)) << c.words << " words";
        // Off its superview the cloud belongs to the test, which deletes it so that the next case
        // starts without it.
        cloud->removeFromSuperview();
        delete cloud;
    }
}

// Of the five ids, 999 has no row in the content and one of the two "dog" ids falls away, which
// leaves three words. Either 204 or 214 is accepted for "dog", so the test does not fix which of
// the two is kept.
TEST_F(WordCloudTest, WordsComeInIdOrderWithTheirTextsAndEqualMotherTextsShowOnce)
{
    // 204 and 214 share the mother text "dog"; the ids arrive unordered.
    WordCloudView *cloud = makeCloud({214, 203, 204, 999, 201});
    QStringList mothers;
    QList<int> ids;
    for (WordButton *word : cloud->wordButtons()) {
        mothers << word->motherText();
        ids << word->wordId();
        EXPECT_EQ(word->categoryId(), 9);
        EXPECT_EQ(word->area(), 2);
        EXPECT_EQ(word->audioFilePath(), QStringLiteral("lesson_de/%1.wav").arg(word->wordId()));
    }
    EXPECT_EQ(mothers, QStringList({QStringLiteral("word 201"), QStringLiteral("word 203"), QStringLiteral("dog")}));
    ASSERT_EQ(ids.size(), 3);
    EXPECT_TRUE(ids.at(0) < ids.at(1) && ids.at(1) < ids.at(2));
    EXPECT_TRUE(ids.at(2) == 204 || ids.at(2) == 214);
    WordButton *first = cloud->wordButtons().at(0);
    EXPECT_EQ(first->targetText(), QStringLiteral("Wort 201"));
    EXPECT_EQ(first->targetPhonetic(), QStringLiteral("wort-201"));
    // The glow of the cloud's area behind everything, the sphere picture waiting hidden and small.
    EXPECT_EQ(cloud->glowImageView()->image(), WordCloudView::getImageForArea(2));
    EXPECT_DOUBLE_EQ(cloud->glowImageView()->alpha(), 0.7);
    EXPECT_DOUBLE_EQ(cloud->glowImageView()->transform().m11(), 3.0);
    EXPECT_FALSE(cloud->backgroundImageView()->image().isNull());
    EXPECT_EQ(cloud->rotationAxis().y, 2);
    EXPECT_TRUE(cloud->isAutoRotating());
}

// Pressing the toggle changes its own state, and updateWordButtons() then brings the words in line
// with it. A flip shows the side opposite to the toggle's and goes back by itself, here after 2
// seconds because there is no audio file.
TEST_F(WordCloudTest, TheToggleChoosesTheSideAndAFlipShowsTheOther)
{
    LanguageToggleButton *toggle = LanguageToggleButton::button();
    toggle->build();
    container_->addSubview(toggle);
    WordCloudView *cloud = makeCloud({201, 210}, [&](WordCloudView *c) { c->setLanguageToggleButton(toggle); });
    WordButton *word = cloud->wordButtons().at(0);
    WordButton *longWord = cloud->wordButtons().at(1);
    EXPECT_EQ(word->currentTitle(), QStringLiteral("word 201"));
    EXPECT_EQ(word->titleLabel()->numberOfLines(), 1);
    // A long text of several words keeps the title's lines.
    EXPECT_EQ(longWord->titleLabel()->numberOfLines(), 3);

    toggle->onButtonTouchUp(toggle);
    ASSERT_FALSE(toggle->isMotherLanguageSelected());
    cloud->updateWordButtons();
    EXPECT_EQ(word->currentTitle(), QStringLiteral("Wort 201"));

    word->animateTranslation();
    EXPECT_TRUE(word->isTextChanged());
    EXPECT_EQ(word->currentTitle(), QStringLiteral("word 201"));
    clock_.advance(2.1);
    EXPECT_FALSE(word->isTextChanged());
    EXPECT_EQ(word->currentTitle(), QStringLiteral("Wort 201"));
}

class WordFlip : public WordCloudTest, public ::testing::WithParamInterface<std::pair<double, double>>
{
};

// The expected length is the larger of the audio's and 2 seconds: no audio gives 2, 1.2 gives 2, 3
// gives 3. The test presses one word, looks at it once it has grown, tries a second word, then
// checks the state 0.05 seconds before and after the expected end.
TEST_P(WordFlip, LastsTheAudioButAtLeastTwoSecondsAndBlocksOtherFlipsAndTheRotation)
{
    const auto [audioSeconds, expected] = GetParam();
    if (audioSeconds > 0) {
        QDir().mkpath(resources_ + QStringLiteral("/lesson_de"));
        ASSERT_FALSE(MediaFixtures::makeTone(resources_ + QStringLiteral("/lesson_de/201.wav"), audioSeconds).isNull());
    }
    // Category 0: the audio is the app's own file.
    WordCloudView *cloud = makeCloud({201, 202, 203}, [](WordCloudView *c) { c->setCategoryId(0); });
    WordButton *word = cloud->wordButtons().at(0);
    WordButton *other = cloud->wordButtons().at(1);
    const QPointF centre = word->center();
    const double alpha = word->alpha();
    // Fixed in place so the remembered geometry can be compared.
    cloud->setCloudAutorotationEnabled(false);
    cloud->timerStop();

    word->sendActionsForControlEvents(kit::Control::TouchUpInside);
    ASSERT_TRUE(word->isAnimating());
    EXPECT_TRUE(cloud->isWordAnimating());
    EXPECT_FALSE(cloud->isAutoRotating());
    clock_.advance(0.35);
    // Enlarged in the middle, in front, yellow; the others faded.
    EXPECT_DOUBLE_EQ(word->transform().m11(), 2.0);
    EXPECT_EQ(word->center(), cloud->bounds().center());
    EXPECT_DOUBLE_EQ(word->layer()->zPosition(), 1);
    EXPECT_EQ(word->currentTitleColor(), QColor(0xFD, 0xF2, 0x3F));
    EXPECT_DOUBLE_EQ(other->alpha(), 0.2);

    // Another word cannot flip meanwhile.
    other->sendActionsForControlEvents(kit::Control::TouchUpInside);
    EXPECT_FALSE(other->isAnimating());
    EXPECT_FALSE(other->isTextChanged());

    // 0.35 seconds have passed already. For a 3 second flip this advances 2.6 to reach 2.95, where
    // the word must still be flipped; the 0.1 below then reaches 3.05.
    clock_.advance(expected - 0.35 - 0.05);
    EXPECT_TRUE(word->isAnimating()) << expected;
    EXPECT_TRUE(cloud->isWordAnimating());
    clock_.advance(0.1);
    EXPECT_FALSE(word->isAnimating()) << expected;
    EXPECT_FALSE(cloud->isWordAnimating());
    EXPECT_EQ(word->center(), centre);
    EXPECT_TRUE(word->transform().isIdentity());
    EXPECT_DOUBLE_EQ(word->alpha(), alpha);
    EXPECT_EQ(word->currentTitleColor(), QColor(Qt::white));
    // The other words fade back after the flip has ended, so they get a second more before their
    // alpha is compared.
    clock_.advance(1);
    EXPECT_NEAR(other->alpha(), other->initialAlpha(), 1e-9);
}

// The test name carries the length times ten (Audio0, Audio12, Audio30), because a GoogleTest name
// may not contain a dot.
INSTANTIATE_TEST_SUITE_P(AudioLengths, WordFlip,
                         ::testing::Values(std::pair{0.0, 2.0}, std::pair{1.2, 2.0}, std::pair{3.0, 3.0}),
                         [](const auto &row) { return "Audio" + std::to_string(int(row.param.first * 10)); });

// A vertical drag turns the sphere about x, which changes y and z of a point, so the first half
// sums those two differences. The second half repeats the drag while a word is flipped and
// compares exactly, as not even a small turn is allowed.
TEST_F(WordCloudTest, DraggingTurnsTheSphereExceptWhileAWordIsFlipped)
{
    WordCloudView *cloud = makeCloud(firstIds(8), [](WordCloudView *c) { c->setCloudAutorotationEnabled(false); });
    kit::testing::Driver driver(*window_);
    const QPointF from = cloud->convertPoint(QPointF(20, 280), nullptr);

    // Without a gyroscope the finger still turns it; the axis is capped at 2 and lies flat.
    kit::TagSphereView::Point before = cloud->pointAtIndex(0);
    driver.drag(from, from + QPointF(0, -120));
    kit::TagSphereView::Point after = cloud->pointAtIndex(0);
    EXPECT_GT(std::abs(after.y - before.y) + std::abs(after.z - before.z), 0.1);
    EXPECT_LE(cloud->rotationAxis().x, 2);
    EXPECT_EQ(cloud->rotationAxis().z, 0);
    clock_.advance(5);

    cloud->wordButtons().at(3)->animateTranslation();
    before = cloud->pointAtIndex(0);
    driver.drag(from, from + QPointF(0, -120));
    clock_.advance(0.5);
    after = cloud->pointAtIndex(0);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.z, before.z);
}

TEST_F(WordCloudTest, ZoomingInShowsTheCloudAndTheSphereAndZoomingOutHidesBoth)
{
    WordCloudView *cloud = makeCloud({201, 202});
    // makeCloud has already zoomed in, so alpha is set to 0 to make the next zoom show its own
    // effect.
    cloud->setAlpha(0);
    cloud->zoomInAnimated(false);
    EXPECT_DOUBLE_EQ(cloud->alpha(), 1);
    EXPECT_DOUBLE_EQ(cloud->backgroundImageView()->alpha(), 0.7);
    EXPECT_TRUE(cloud->backgroundImageView()->transform().isIdentity());

    cloud->zoomOut();
    clock_.advance(0.4);
    // During an animation the value on screen is read from the presentation layer. The wide bounds
    // ask for something between the two ends, so the easing curve is left open.
    const double halfway = cloud->layer()->presentation().opacity;
    EXPECT_GT(halfway, 0.05);
    EXPECT_LT(halfway, 0.95);
    clock_.advance(0.5);
    EXPECT_DOUBLE_EQ(cloud->alpha(), 0);
    EXPECT_DOUBLE_EQ(cloud->backgroundImageView()->alpha(), 0);
    EXPECT_DOUBLE_EQ(cloud->backgroundImageView()->transform().m11(), 0.4);

    cloud->zoomInAnimated(true);
    clock_.advance(0.9);
    EXPECT_DOUBLE_EQ(cloud->alpha(), 1);
    EXPECT_DOUBLE_EQ(cloud->backgroundImageView()->alpha(), 0.7);
}

TEST_F(WordCloudTest, StopHaltsTheTurningAndRemovalStopsEveryTimer)
{
    kit::MotionManager::setGyroAvailableForTesting(true);
    WordCloudView *cloud = makeCloud(firstIds(5));
    ASSERT_TRUE(cloud->motionTimer() && cloud->motionTimer()->isValid());
    EXPECT_EQ(kit::MotionManager::activeCount(), 1);
    EXPECT_TRUE(cloud->isAutoRotating());

    cloud->stop();
    EXPECT_TRUE(cloud->isWordCloudStopped());
    EXPECT_FALSE(cloud->isAutoRotating());
    for (WordButton *word : cloud->wordButtons())
        EXPECT_TRUE(word->transform().isIdentity());
    const kit::TagSphereView::Point still = cloud->pointAtIndex(0);
    clock_.advance(1);
    EXPECT_EQ(cloud->pointAtIndex(0).x, still.x);

    // A flip ending after the stop does not start the turning again.
    cloud->wordButtons().at(0)->animateTranslation();
    // 3 seconds outlast the flip's 2, so the flip has ended by the time of the check.
    clock_.advance(3);
    EXPECT_FALSE(cloud->isAutoRotating());

    cloud->removeFromSuperview();
    EXPECT_FALSE(cloud->motionTimer() && cloud->motionTimer()->isValid());
    EXPECT_EQ(kit::MotionManager::activeCount(), 0);
    delete cloud;
}

// The rows build on one another, since a rate is compared with the last one stored and not with
// the last one fed. After 0.5 is stored, 0.6 differs by 0.1 and is dropped, while -0.3 differs by
// 0.8 and is taken.
TEST_F(WordCloudTest, TheGyroscopeTurnsTheWordsOnlyForChangesOfAtLeastTheThreshold)
{
    kit::MotionManager::setGyroAvailableForTesting(true);
    WordCloudView *cloud = makeCloud(firstIds(6), [](WordCloudView *c) { c->setCloudAutorotationEnabled(false); });
    ASSERT_FALSE(cloud->isAutoRotating());
    ASSERT_EQ(cloud->motionManager()->gyroUpdateInterval(), 1.0 / 60);

    // Rates fed one frame each: the expected last rate, and whether the words turned about x by
    // 0.02 x 2 x |x| (y stays 0 in these cases).
    struct Case
    {
        kit::MotionManager::RotationRate fed;
        double lastX;
        bool turns;
    };
    const Case cases[] = {
        {{0.1, 0.1, 0.1}, 0, false},  // below the threshold from rest
        {{0.5, 0.05, 0.1}, 0.5, true}, // small parts become 0
        {{0.6, 0.1, 0}, 0.5, false},   // a change under 0.2 in every part
        {{-0.3, 0, 0}, -0.3, true},
        {{0, 0, 0}, 0, true},          // back to rest: stored, turns by 0
    };
    for (const Case &c : cases) {
        kit::MotionManager::setRotationRateForTesting(c.fed);
        const kit::TagSphereView::Point before = cloud->pointAtIndex(0);
        const WordCloudView::RotationRate lastBefore = cloud->lastRotationRate();
        // Long enough for a gyroscope reading at 1/60 second. Once a rate is stored, the same rate
        // again is no change, so the expected angle is that of a single turn.
        clock_.advance(0.05);
        const kit::TagSphereView::Point after = cloud->pointAtIndex(0);
        EXPECT_DOUBLE_EQ(cloud->lastRotationRate().x, c.turns ? c.lastX : lastBefore.x) << c.fed.x;
        EXPECT_EQ(cloud->lastRotationRate().y, 0);
        EXPECT_EQ(cloud->lastRotationRate().z, 0);
        // For the fed rate -0.3 this is 0.02 x 0.6 = 0.012 radians. A rate that is not taken turns
        // nothing.
        const double expectedAngle = c.turns ? 0.02 * double(float(2 * std::abs(c.lastX))) : 0;
        // A turn about x shows as a change of the angle in the y-z plane. That angle jumps at pi,
        // so going from 3.1 to -3.1 reads as -6.2; std::remainder below brings it back to about
        // 0.083.
        const double turned = std::atan2(after.z, after.y) - std::atan2(before.z, before.y);
        EXPECT_NEAR(std::abs(std::remainder(turned, 2 * M_PI)), expectedAngle, 1e-6) << c.fed.x;
        EXPECT_NEAR(after.x, before.x, 1e-12);
    }

    // No moves while a word is flipped, during the entrance animation or once stopped.
    const auto noMoveWhile = [&](const char *what) {
        // The fed rate is the last stored one plus 1, far over the threshold, so the words would
        // turn if nothing held them. This works again at the next call, whether or not the
        // previous rate has been stored since.
        kit::MotionManager::setRotationRateForTesting(kit::MotionManager::RotationRate{cloud->lastRotationRate().x + 1, 0, 0});
        const kit::TagSphereView::Point before = cloud->pointAtIndex(5);
        clock_.advance(0.05);
        EXPECT_EQ(cloud->pointAtIndex(5).y, before.y) << what;
    };
    cloud->wordButtons().at(0)->animateTranslation();
    noMoveWhile("flipped");
    clock_.advance(3);
    host_.entranceAnimating = true;
    noMoveWhile("entrance");
    host_.entranceAnimating = false;
    cloud->stop();
    noMoveWhile("stopped");
}

// Follows one entrance from start to end. Copies of the words wait hidden above the cloud while
// the real buttons are hidden in it; a copy appears, flips, flies and cross-fades into its real
// button, then the next one follows. Turning and touches are off at the start and back on at the
// end.
TEST_F(WordCloudTest, NewWordsFlyInOneByOneCountingOnTheChromeAndTellTheDelegateOnce)
{
    host_.entranceEnabled = true;
    host_.zoomedIn = true;
    WordCloudView *cloud = makeCloud({201, 202, 203});
    ASSERT_EQ(cloud->wordButtonClones().size(), 3);
    for (WordButton *copy : cloud->wordButtonClones()) {
        EXPECT_TRUE(copy->isHidden());
        EXPECT_FALSE(copy->isAutoSizingEnabled());
        EXPECT_EQ(copy->initialNumberOfLines(), 2);
        EXPECT_EQ(copy->center(), QPointF(150, -80));
        EXPECT_DOUBLE_EQ(copy->frame().width(), kit::Device::screenSize().width() / 1.6);
        // A copy starts on the mother side whatever the toggle shows.
        EXPECT_EQ(copy->currentTitle(), copy->motherText());
    }
    for (WordButton *word : cloud->wordButtons())
        EXPECT_TRUE(word->isHidden());
    EXPECT_FALSE(cloud->isAutoRotating());
    EXPECT_FALSE(cloud->isUserInteractionEnabled());
    EXPECT_FALSE(cloud->cloudAutorotationEnabled());

    cloud->startWordButtonsAnimation();
    EXPECT_TRUE(host_.entranceAnimating);
    clock_.advance(0.31);
    EXPECT_EQ(host_.totals, (QList<std::pair<int, int>>{{1, 3}}));
    EXPECT_TRUE(cloud->wordButtonClones().at(0)->isAnimating());
    // The first copy: flip (2 s), flight (0.6 s), cross-fade (0.3 s); the second then appears.
    clock_.advance(2.0 + 0.6 + 0.3 + 0.31);
    EXPECT_EQ(host_.totals, (QList<std::pair<int, int>>{{1, 3}, {2, 3}}));
    EXPECT_FALSE(cloud->wordButtons().at(0)->isHidden());
    EXPECT_TRUE(cloud->wordButtons().at(1)->isHidden());
    EXPECT_EQ(delegate_.finished, 0);

    // The two remaining words need about 3.2 seconds apiece, so 20 seconds are ample, and a second
    // call of the delegate would show in the count.
    clock_.advance(20);
    EXPECT_EQ(host_.totals, (QList<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(delegate_.finished, 1);
    EXPECT_FALSE(host_.entranceAnimating);
    EXPECT_TRUE(cloud->wordButtonClones().isEmpty());
    EXPECT_TRUE(cloud->cloudAutorotationEnabled());
    EXPECT_TRUE(cloud->isUserInteractionEnabled());
    EXPECT_TRUE(cloud->isAutoRotating());
    for (WordButton *word : cloud->wordButtons())
        EXPECT_FALSE(word->isHidden());
    int copiesLeft = 0;
    // Adds 1 for a word button in the cloud that is not one of the real ones. The emptied list of
    // copies does not prove that their views are gone too.
    for (kit::View *view : cloud->subviews())
        copiesLeft += qobject_cast<WordButton *>(view) && !cloud->wordButtons().contains(qobject_cast<WordButton *>(view));
    EXPECT_EQ(copiesLeft, 0);
}

TEST_F(WordCloudTest, TheEntranceWaitsForTheZoomAndStopsWithTheCloud)
{
    host_.entranceEnabled = true;
    host_.zoomedIn = false;
    WordCloudView *cloud = makeCloud({201, 202});
    // Zoomed out, this call starts nothing in the second that follows; the entrance begins once
    // the host reports the zoom and the start is called again.
    cloud->startWordButtonsAnimation();
    clock_.advance(1);
    EXPECT_FALSE(host_.entranceAnimating);
    EXPECT_TRUE(host_.totals.isEmpty());

    host_.zoomedIn = true;
    cloud->startWordButtonsAnimation();
    clock_.advance(0.31);
    cloud->stop();
    // Longer than the whole entrance of two words would take. The count stays at the first word,
    // and the delegate is not told of an entrance that was cut short.
    clock_.advance(20);
    EXPECT_EQ(host_.totals.size(), 1);
    EXPECT_EQ(delegate_.finished, 0);
    EXPECT_FALSE(cloud->isAutoRotating());
}

TEST_F(WordCloudTest, AnEntranceWithoutNewWordsEndsAtOnce)
{
    host_.entranceEnabled = true;
    WordCloudView *cloud = makeCloud(std::nullopt);
    EXPECT_TRUE(cloud->wordButtons().isEmpty());
    cloud->startWordButtonsAnimation();
    // The clock is not advanced in this test: the entrance ends within the start call, which tells
    // the delegate and leaves touches on.
    EXPECT_FALSE(host_.entranceAnimating);
    EXPECT_EQ(delegate_.finished, 1);
    EXPECT_TRUE(cloud->isUserInteractionEnabled());
}

TEST_F(WordCloudTest, TheChromeLendsItsAudioBarAndToggleWhenTheCloudHasNone)
{
    WordCloudView *cloud = makeCloud({201});
    EXPECT_EQ(cloud->audioProgressView(), host_.audio);
    EXPECT_EQ(cloud->languageToggleButton(), host_.toggle);

    auto *own = new AudioProgressView(QRectF(0, 0, 10, 2));
    container_->addSubview(own);
    // The bar is set before build(), so the cloud has its own by then and the chrome's must not
    // replace it.
    WordCloudView *second = makeCloud({201}, [own](WordCloudView *c) { c->setAudioProgressView(own); });
    EXPECT_EQ(second->audioProgressView(), own);
    EXPECT_EQ(second->languageToggleButton(), host_.toggle);
}

} // namespace
