// The tutorial's looks on each device: every exercise page as it is reached, and each slide at
// its middle with the morphing elements between the pages.
#include "TutorialTestSupport.h"

using namespace tutorialtest;

namespace {

class TutorialLooks : public TutorialTest, public ::testing::WithParamInterface<ScreenCase>
{
protected:
    // A fatal assertion returns from this helper alone, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well. The screen case's name goes into the file
    // name, which keeps the devices' pictures apart.
    void save(const QString &name)
    {
        const QImage image = window_->renderImage();
        ASSERT_FALSE(image.isNull());
        ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("tutorial-%1-%2").arg(name, GetParam().name()))));
    }
};

} // namespace

TEST_P(TutorialLooks, PagesAndTheMiddleOfEachSlide)
{
    // Set before start() builds the pages; TearDown puts language 1 back for the next test.
    MultiLang::setMotherLanguage(GetParam().mother);
    start(GetParam().device);
    clock_.advance(2);
    ASSERT_NO_FATAL_FAILURE(save(QStringLiteral("page0")));
    for (int p = 1; p < 5; ++p) {
        tutorial_->moveToNextPage();
        clock_.advance(TutorialIntroViewController::kSlideSeconds / 2);
        ASSERT_NO_FATAL_FAILURE(save(QStringLiteral("slide%1to%2").arg(p - 1).arg(p)));
        // The two halves and the extra 0.1 s outlast the slide, so the page has arrived before its
        // number is checked.
        clock_.advance(TutorialIntroViewController::kSlideSeconds / 2 + 0.1);
        ASSERT_EQ(currentPage(), p);
        // The hand would otherwise stay in the page's picture.
        if (p == 1)
            endHand(page<LessonDViewController>(1)->tutorialView());
        else if (p == 2)
            endHand(page<LessonFViewController>(2)->tutorialView());
        else
            clock_.advance(1);
        ASSERT_NO_FATAL_FAILURE(save(QStringLiteral("page%1").arg(p)));
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, TutorialLooks, ::testing::ValuesIn(screenCases()), screenCaseName);
