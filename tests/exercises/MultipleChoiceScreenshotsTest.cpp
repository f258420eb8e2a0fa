// The multiple-choice exercise rendered on each device after a wrong pick, for English and Arabic
// learners: Spanish options under an English question, Arabic options under a Spanish question,
// and Spanish options under an Arabic question. The PNGs go to ZENTRA_SCREENSHOT_DIR when it is set.

#include "ExercisePage.h"
#include "support/Screenshots.h"

#include "exercises/LessonQViewController.h"
#include "store/PreferencesManager.h"

#include "kit/controls/Button.h"
#include "kit/testing/Driver.h"

#include <tuple>

using namespace exercisetest;
using Device = kit::Device::Class;

namespace {

struct Scene
{
    const char *name;
    qint64 mother;
    bool reversed;
};

const Scene kScenes[] = {
    {"en", LanguageTable::kEnglish, true},
    {"ar-options", LanguageTable::kArabic, false},
    {"ar-question", LanguageTable::kArabic, true},
};

class MultipleChoiceScreens : public ExercisePage, public ::testing::WithParamInterface<std::tuple<Device, Scene>>
{
protected:
    void SetUp() override
    {
        ExercisePage::SetUp();
        PreferencesManager::sharedManager().setPreferenceWithId(2, false);
    }
};

TEST_P(MultipleChoiceScreens, AfterAWrongPick)
{
    const auto &[device, scene] = GetParam();
    setLanguages(scene.mother, LanguageTable::kSpanish);
    QVariantMap item = quizItem(10224, scene.reversed, 3);
    item.insert(QStringLiteral("other_word_list"), QStringLiteral("10223,4980,4981"));
    scriptDraws({1}); // the quiz word second
    auto *screen = show<LessonQViewController>(3, item, device);
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->optionButtons().size(), 4);
    ASSERT_EQ(screen->correctAnswerIndex(), 1);

    kit::testing::Driver driver(*window());
    driver.tap(screen->optionButtons().at(3));
    driver.advance(0.7);
    tapButton();
    driver.advance(3);
    ASSERT_FALSE(screen->isCorrectAnswer());

    // The question and the two options left stay inside the page, the right one in full.
    const QRectF page = screen->view()->bounds();
    EXPECT_TRUE(page.contains(screen->defaultLabelQuestion()->frame()));
    for (kit::Button *button : screen->optionButtons()) {
        if (button->alpha() > 0) {
            EXPECT_TRUE(page.contains(button->frame())) << button->titleForState(kit::Control::Normal).toStdString();
        }
    }
    const QString name = QStringLiteral("q-%1-%2-wrong").arg(scene.name, kit::Device::name(device));
    ASSERT_TRUE(window()->renderImage().save(screenshotPath(name)));
}

INSTANTIATE_TEST_SUITE_P(Screens, MultipleChoiceScreens,
                         ::testing::Combine(::testing::Values(Device::Phone, Device::Phone4, Device::Pad), ::testing::ValuesIn(kScenes)),
                         [](const ::testing::TestParamInfo<std::tuple<Device, Scene>> &row) {
                             QString name = QStringLiteral("%1_%2").arg(kit::Device::name(std::get<0>(row.param)), std::get<1>(row.param).name);
                             return name.replace(u'-', u'_').toStdString();
                         });

} // namespace
