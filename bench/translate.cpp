// Laying the word buttons of a 12-word question over its label (measuring each word and its
// punctuation, the verb look-up of every word with the content cache warm, the underlined
// titles). Target: at most 4 ms.
#include "FixtureDatabases.h"

#include "AppServices.h"
#include "lesson/LessonViewController.h"
#include "server/UserManager.h"
#include "store/CoachMark.h"
#include "store/MultiLang.h"

#include "kit/text/Font.h"
#include "kit/text/Label.h"

#include <benchmark/benchmark.h>

namespace {

class Question : public LessonViewController
{
};

void LayTwelveWordButtons(benchmark::State &state)
{
    Question screen;
    kit::Label label(QRectF(10, 40, 300, 80));
    label.setFont(kit::Font::systemFont(22));
    const QString sentence = QStringLiteral("¿Nosotros comemos pan con tomate y aceite en la cocina todos días?");
    screen.setTranslationTargetText(sentence);
    screen.loadTranslateButtonsData();
    screen.createTranslateButtonFromTarget(sentence, &label);
    for (auto _ : state)
        screen.createTranslateButtonFromTarget(sentence, &label);
    state.SetLabel("target: at most 4 ms");
}
BENCHMARK(LayTwelveWordButtons)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runSampleCourseBenchmarks(argc, argv, 1, 4, [](const QString &) {
        UserManager::sharedManager().createProfileWithTargetLanguage(4, 1);
        CoachMark verbs = CoachMark::getCoachMarkById(5); // the verb hint shows once; the layout is measured
        verbs.setDone(true);
        verbs.saveObject();
        return true;
    });
}
