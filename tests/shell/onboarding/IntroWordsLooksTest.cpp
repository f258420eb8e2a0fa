// How the word pages look: page 0 with the bubbles above the head, and page 1 with the funnel while
// the bubbles fall into the course icon, on each device, in English and in Arabic.
#include "IntroWordsTestSupport.h"

#include "kit/images/Image.h"

using namespace introwords;

namespace {

class IntroWordsLooks : public IntroWordsTest, public ::testing::WithParamInterface<ScreenCase>
{
protected:
    QString name(const QString &page) const
    {
        return QStringLiteral("intro-words-%1-%2").arg(page, GetParam().name());
    }
    // How many pixels of the picture are near the colour.
    static int pixelsNear(const QImage &image, const QColor &colour)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) + std::abs(c.blue() - colour.blue()) < 12)
                    ++count;
            }
        return count;
    }
};

} // namespace

TEST_P(IntroWordsLooks, PageZeroAndTheFunnelOfPageOne)
{
    MultiLang::setMotherLanguage(GetParam().mother);
    MultiLang::reloadTexts();
    openIntro(GetParam().device);
    clock_.advance(3);
    const QImage first = window_->renderImage();
    ASSERT_TRUE(first.save(screenshotPath(name(QStringLiteral("page0")))));
    // Each bubble shows its colour.
    for (WordBubbleLabel *bubble : bubbles())
        EXPECT_GT(pixelsNear(first, bubble->backgroundColor()), 100) << bubble->text().toStdString();
    EXPECT_FALSE(intro_->imageViewHead()->image().isNull());

    slideToPage(1);
    // Falling through the funnel for a second and a half.
    clock_.advance(3.3);
    const QImage falling = window_->renderImage();
    ASSERT_TRUE(falling.save(screenshotPath(name(QStringLiteral("page1-funnel")))));
    EXPECT_FALSE(intro_->imageViewLogo()->image().isNull());
    clock_.advance(3.5);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(name(QStringLiteral("page1-risen")))));
}

INSTANTIATE_TEST_SUITE_P(Devices, IntroWordsLooks, ::testing::ValuesIn(screenCases()), screenCaseName);
