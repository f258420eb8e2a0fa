// A typing translation page of a 12-word Spanish sentence: its check from the Check tap to the
// first colour change of the typed text, the answer validator included, target at most 2 ms.
#include "FixtureDatabases.h"

#include "exercises/LessonT2ViewController.h"
#include "server/UserManager.h"
#include "store/CoachMark.h"
#include "store/schema/SQLite.h"

#include "kit/foundation/Clock.h"
#include "kit/views/Window.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kSentence = 990001;
const QString kAnswer = QStringLiteral("Los domingos mi hermano y yo comemos pan con tomate en casa.");

// A copy of the course's content database with the sentence, found first.
bool addSentence(const QString &folder)
{
    const QString name = ZivSQLiteHelper::contentDatabaseFileName();
    const QString copy = folder + QLatin1Char('/') + name;
    if (!QFile::copy(kit::AppPaths::pathForResource(name), copy))
        return false;
    sqlite::Database content;
    if (!content.open(copy, QByteArray(ZivSQLiteHelper::kPassphrase)))
        return false;
    const bool added = content.exec(QStringLiteral(
        "INSERT INTO word_sentence_en (id, text, phonetic, category) VALUES "
        "(990001, 'On Sundays my brother and I eat bread with tomato at home.', NULL, 'sentence');"
        "INSERT INTO word_sentence_es (id, text, phonetic, category) VALUES "
        "(990001, 'Los domingos mi hermano y yo comemos pan con tomate en casa.', NULL, 'sentence');"));
    content.close();
    kit::AppPaths::setResourceDirectories(QStringList{folder} + kit::AppPaths::resourceDirectories());
    return added;
}

QVariantMap sentenceItem()
{
    return {{QStringLiteral("id"), 1}, {QStringLiteral("word_id"), kSentence}, {QStringLiteral("quiz_type"), 2}, {QStringLiteral("b"), true}};
}

struct Page
{
    Page()
    {
        window.setRootViewController(root);
        window.makeKeyAndVisible();
    }
    // A new page of the sentence in the window with the answer typed.
    LessonT2ViewController *load()
    {
        screen = std::make_shared<LessonT2ViewController>();
        screen->setQuizItem(sentenceItem());
        screen->setQuizType(2);
        root->addChildViewController(screen);
        root->view()->addSubview(screen->view());
        screen->didMoveToParentViewController(root.get());
        kit::TextView *text = screen->textViewUserInput();
        text->becomeFirstResponder();
        text->insertText(kAnswer);
        return screen.get();
    }
    void unload()
    {
        if (!screen)
            return;
        screen->view()->removeFromSuperview();
        screen->removeFromParentViewController();
        screen.reset();
    }

    kit::Window window{kit::Device::Class::Phone};
    kit::ViewController::Ptr root = std::make_shared<kit::ViewController>();
    std::shared_ptr<LessonT2ViewController> screen;
};

void CheckToFirstColourChange(benchmark::State &state)
{
    Page page;
    for (auto _ : state) {
        state.PauseTiming();
        LessonT2ViewController *screen = page.load();
        kit::TextView *text = screen->textViewUserInput();
        if (text->text() != kAnswer) {
            state.SkipWithError(qPrintable(QStringLiteral("typed: ") + text->text()));
            break;
        }
        const QColor typed = text->textColor();
        bool correct = false;
        state.ResumeTiming();
        screen->evaluateUserInput([&correct](bool right) {
            correct = right;
            return -1.0f;
        });
        // The main queue's turns alone: the window's drawing is not the check's.
        while (text->textColor() == typed)
            kit::Clock::shared().runDue();
        state.PauseTiming();
        if (!correct || screen->getTolerance()) {
            state.SkipWithError(qPrintable(QStringLiteral("not judged exact: ") + screen->answer()));
            break;
        }
        page.unload();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel("target: at most 2 ms");
}
BENCHMARK(CheckToFirstColourChange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (kit::AppPaths::pathForResource(ZivSQLiteHelper::contentDatabaseFileName()).isEmpty()) {
        std::fprintf(stderr, "build the sample course first\n");
        return 1;
    }
    if (!addSentence(folder.path()) || !openSampleCourse(folder.path(), 1, 4))
        return 1;
    UserManager::sharedManager().createProfileWithTargetLanguage(4, 1);
    for (int hint : {1, 5}) {
        CoachMark seen = CoachMark::getCoachMarkById(hint);
        seen.setDone(true);
        seen.saveObject();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
