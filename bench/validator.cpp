// Checking a typed answer of twelve words against a solution with a phonetic form and bracketed
// endings, through every variant: contractions, synonyms and alternatives of a word of the built
// sample course, with the content cache warm (target: at most 1 ms per check, transliteration
// included). The answer is almost right, so no variant ends the check early.
#include "FixtureDatabases.h"

#include "AppServices.h"
#include "lesson/SolutionValidator.h"
#include "store/MultiLang.h"

#include <benchmark/benchmark.h>

namespace {

int checkSentence(const QString &answer)
{
    auto validator = SolutionValidator::validator();
    validator->setWordId(913);
    validator->setMotherText(QStringLiteral("hello"));
    validator->setSolutionText(QStringLiteral("Ich glaube, dass der kleine Hund(e) heute nicht den roten Apfel isst."));
    validator->setSolutionPhonetic(QStringLiteral("ikh glaube dass der kleine hunt heute nikht den roten apfel isst"));
    validator->setQuizReversed(true);
    validator->setSolutionLanguage(2);
    validator->setQuizType(1);
    return validator->validateForText(answer);
}

void CheckATwelveWordAnswer(benchmark::State &state)
{
    const QString answer = QStringLiteral("ich glaube das der kleine hund heute nicht den rotten apfel ist");
    checkSentence(answer); // the content cache and the transliterator warm
    for (auto _ : state)
        benchmark::DoNotOptimize(checkSentence(answer));
    state.SetLabel("target: at most 1 ms");
}
BENCHMARK(CheckATwelveWordAnswer)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runSampleCourseBenchmarks(argc, argv, 1, 2);
}
