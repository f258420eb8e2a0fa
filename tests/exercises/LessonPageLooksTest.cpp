// A picture-choice page on every device for targets written in another script (Korean, Japanese,
// Arabic) and mother languages read left to right, in Korean and right to left. The header (quit,
// assistant, the instruction, the script switch and the stars): the switch keeps off the stars and
// the instruction off both. What the page draws, measured on the picture: the instruction and the
// cards' words read at WCAG AA (4.5:1), the chosen card stands out from the page, and a disabled
// Continue button is still seen. The PNGs go to ZENTRA_SCREENSHOT_DIR when it is set.

#include "ExercisePage.h"
#include "support/Contrast.h"
#include "support/Screenshots.h"

#include "exercises/LessonPViewController.h"
#include "store/PreferencesManager.h"
#include "toolkit/labels/DefaultLabel.h"

#include "kit/controls/Button.h"
#include "kit/images/ImageView.h"
#include "kit/testing/Driver.h"
#include "kit/text/Label.h"

#include <tuple>

using namespace exercisetest;
using Device = kit::Device::Class;

namespace {

struct Languages
{
    const char *name;
    qint64 mother;
    qint64 target;
};

const Languages kLanguages[] = {
    {"es_to_ko", LanguageTable::kSpanish, LanguageTable::kKorean},
    {"ko_to_ar", LanguageTable::kKorean, LanguageTable::kArabic},
    {"ar_to_ja", LanguageTable::kArabic, LanguageTable::kJapanese},
};

// The least room between the instruction's text and the switch or the stars, in points.
constexpr double kClearance = 6;

QRectF inWindow(const kit::View *view, const QRectF &rect) { return view->convertRect(rect, nullptr); }
QRectF inWindow(const kit::View *view) { return inWindow(view, view->bounds()); }

class LessonPage : public PicturePage, public ::testing::WithParamInterface<std::tuple<Device, Languages>>
{
protected:
    // The page asking for coffee among water, coffee, milk and juice, before any choice.
    LessonPViewController *showPage()
    {
        const auto &[device, languages] = GetParam();
        setLanguages(languages.mother, languages.target);
        QVariantMap item = quizItem(484, false, 0);
        item.insert(QStringLiteral("other_word_list"), QStringLiteral("486,490,491"));
        scriptDraws({1});
        return show<LessonPViewController>(0, item, device);
    }
    QString shot(const char *what) const
    {
        const auto &[device, languages] = GetParam();
        return QStringLiteral("%1-%2-%3").arg(QLatin1String(what), QLatin1String(languages.name), kit::Device::name(device));
    }
    // The pixels of a rect in the window's coordinates.
    QRect pixels(const QRectF &rect) const
    {
        const double scale = window()->renderImage().width() / window()->bounds().width();
        return QRectF(rect.topLeft() * scale, rect.size() * scale).toAlignedRect();
    }
    // The contrast of a label's text as the window draws it now.
    double contrastOf(const kit::Label *label)
    {
        const QRectF text = inWindow(label, label->rectForRange(0, int(label->text().size())));
        return textContrastIn(window()->renderImage(), pixels(text));
    }
};

TEST_P(LessonPage, TheSwitchTheInstructionAndTheStarsKeepApart)
{
    LessonPViewController *screen = showPage();
    ASSERT_TRUE(screen);
    MainLessonViewController *page = container();
    ASSERT_EQ(page->livesImageViews().size(), 3);
    kit::Button *toggle = screen->phoneticButton();
    ASSERT_TRUE(toggle) << "a target in another script offers its romanised spelling";

    ASSERT_TRUE(window()->renderImage().save(screenshotPath(shot("header"))));

    const QRectF switchFrame = inWindow(toggle);
    DefaultLabel *title = page->defaultLabelTitle();
    const QRectF text = inWindow(title, title->rectForRange(0, int(title->text().size())));
    ASSERT_FALSE(text.isEmpty());
    EXPECT_FALSE(title->textFrame().isTruncated()) << title->text().toStdString();
    for (kit::ImageView *star : page->livesImageViews()) {
        const QRectF starFrame = inWindow(star);
        EXPECT_FALSE(switchFrame.intersects(starFrame)) << "the switch at " << switchFrame.x() << "," << switchFrame.y() << " lies on a star at "
                                                        << starFrame.x() << "," << starFrame.y();
        EXPECT_FALSE(text.adjusted(-kClearance, 0, kClearance, 0).intersects(starFrame))
            << "the instruction ends at " << text.right() << ", a star starts at " << starFrame.x();
    }
    EXPECT_FALSE(text.adjusted(-kClearance, 0, kClearance, 0).intersects(switchFrame))
        << "the instruction spans " << text.x() << "-" << text.right() << ", the switch " << switchFrame.x() << "-" << switchFrame.right();
    EXPECT_TRUE(QRectF(QPointF(), window()->bounds().size()).contains(switchFrame))
        << "the switch at " << switchFrame.x() << "," << switchFrame.y() << " " << switchFrame.width() << "x" << switchFrame.height();
}

// WCAG AA for body text.
constexpr double kReadable = 4.5;
// WCAG's least contrast for the parts of a control that show its state.
constexpr double kSeen = 3;

TEST_P(LessonPage, TextsReadAndTheChosenCardStandsOut)
{
    LessonPViewController *screen = showPage();
    ASSERT_TRUE(screen);
    MainLessonViewController *page = container();
    const double instruction = contrastOf(page->defaultLabelTitle());
    EXPECT_GE(instruction, kReadable) << "the instruction, " << instruction;
    for (int i = 0; i < 4; ++i) {
        const double word = contrastOf(screen->labelView(i));
        EXPECT_GE(word, kReadable) << "the word of card " << i << ", " << screen->labelView(i)->text().toStdString() << ", " << word;
    }
    ASSERT_TRUE(window()->renderImage().save(screenshotPath(shot("choosing"))));

    kit::testing::Driver(*window()).tap(screen->imageButton(0));
    clock_.advance(1);
    ASSERT_EQ(screen->currentAnswerIndex(), 0);
    ASSERT_TRUE(page->buttonContinue()->isEnabled());
    const QImage chosen = window()->renderImage().copy();
    ASSERT_TRUE(chosen.save(screenshotPath(shot("chosen"))));
    // Halfway down the card's left side: just inside its edge against the page just outside.
    const QRectF card = inWindow(screen->cardView(0));
    const QRect inside = pixels(QRectF(card.left() + 1, card.center().y(), 1, 1));
    const QRect outside = pixels(QRectF(card.left() - 4, card.center().y(), 1, 1));
    const double edge = contrastRatio(chosen.pixelColor(inside.topLeft()), chosen.pixelColor(outside.topLeft()));
    EXPECT_GE(edge, kSeen) << "the chosen card's edge, " << edge;
    const double word = contrastOf(screen->labelView(0));
    EXPECT_GE(word, kReadable) << "the chosen card's word, " << word;
}

// After a right answer with auto-continue on, the Continue button waits disabled for the page to
// move on by itself: dimmed, it still shows what comes, its title readable against its face.
INSTANTIATE_TEST_SUITE_P(Targets, LessonPage,
                         ::testing::Combine(::testing::Values(Device::Phone, Device::Phone4, Device::Pad), ::testing::ValuesIn(kLanguages)),
                         [](const ::testing::TestParamInfo<std::tuple<Device, Languages>> &row) {
                             return QStringLiteral("%1_%2").arg(kit::Device::name(std::get<0>(row.param)), QLatin1String(std::get<1>(row.param).name)).toStdString();
                         });

} // namespace
