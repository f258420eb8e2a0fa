#include "speech/SpeechTargetLanguage.h"

namespace {
std::function<SpeechTargetLanguage()> &provider()
{
    static std::function<SpeechTargetLanguage()> function;
    return function;
}
} // namespace

SpeechTargetLanguage SpeechTargetLanguage::current()
{
    if (provider())
        return provider()();
    // The app's default target language until the learner chooses one.
    return SpeechTargetLanguage{14, QStringLiteral("ko-KR"), QStringLiteral("kor-KOR")};
}

void SpeechTargetLanguage::setProvider(std::function<SpeechTargetLanguage()> function) { provider() = std::move(function); }
