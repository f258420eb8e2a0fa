// The text helpers under load: tokenising and transliterating 10,000 sentences of mixed scripts,
// as a course's worth of exercise sentences.
#include "toolkit/text/StringIOUtilities.h"

#include <QCoreApplication>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

// Every sentence ends in its own number, so no two are alike; `first` moves the numbers on, so a
// benchmark's later rounds meet sentences it has not seen (the words themselves repeat, as in a course).
QStringList mixedSentences(int count, int first = 0)
{
    static const QStringList samples{
        QStringLiteral("Hello, world! How are you today?"),
        QStringLiteral("¿Qué tal? Me llamo Ana y vivo en Madrid."),
        QStringLiteral("Ça va ? Oui, très bien, merci."),
        QStringLiteral("Das ist ein well-known Beispiel für Straßen."),
        QStringLiteral("Привет! Как у тебя дела?"),
        QStringLiteral("Καλημέρα, τι κάνεις;"),
        QStringLiteral("私は学生です。東京に住んでいます。"),
        QStringLiteral("我喜欢学习中文，你呢？"),
        QStringLiteral("안녕하세요, 만나서 반갑습니다."),
        QStringLiteral("مرحبا، كيف حالك اليوم؟"),
        QStringLiteral("שלום, מה שלומך?"),
        QStringLiteral("नमस्ते, आप कैसे हैं?"),
        QStringLiteral("สวัสดีครับ ยินดีที่ได้รู้จัก"),
        QStringLiteral("Wait... it's 3.14 m, not ___ metres."),
    };
    QStringList sentences;
    sentences.reserve(count);
    for (int i = 0; i < count; ++i)
        sentences.append(samples[i % samples.size()] + QLatin1Char(' ') + QString::number(first + i));
    return sentences;
}

void TokeniseTenThousandSentences(benchmark::State &state)
{
    const bool withPunctuation = state.range(0) != 0;
    qsizetype tokens = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QStringList sentences = mixedSentences(10000, 10000 * ++round);
        state.ResumeTiming();
        for (const QString &sentence : sentences)
            tokens += IOUtilities::getWordsWithPunctuation(sentence, withPunctuation).size();
    }
    benchmark::DoNotOptimize(tokens);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(TokeniseTenThousandSentences)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void TransliterateTenThousandSentences(benchmark::State &state)
{
    qsizetype length = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QStringList sentences = mixedSentences(10000, 10000 * ++round);
        state.ResumeTiming();
        for (const QString &sentence : sentences)
            length += IOUtilities::getTransliteratedCopy(sentence).size();
    }
    benchmark::DoNotOptimize(length);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(TransliterateTenThousandSentences)->Unit(benchmark::kMillisecond);

// A word met again: neither the transliterator nor the word is worked out a second time.
void TransliterateRepeatedWord(benchmark::State &state)
{
    const QString word = QStringLiteral("Straße");
    for (auto _ : state)
        benchmark::DoNotOptimize(IOUtilities::getTransliteratedCopy(word));
}
BENCHMARK(TransliterateRepeatedWord);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
