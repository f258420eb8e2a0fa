/*
 * Answers which language the recognisers use by calling a replaceable function held in one
 * process-wide slot, or with fixed Korean values while that slot is empty.
 */
#include "speech/SpeechTargetLanguage.h"

#include "store/MultiLang.h"
#include "store/Util.h"

namespace {
// The function-local static is built on first use, so setProvider() works even during static
// initialisation.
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

SpeechTargetLanguage SpeechTargetLanguage::ofCurrentTarget()
{
    const qint64 target = MultiLang::getTargetLanguage();
    const std::optional<LanguageInfo> info = Util::getInfoForLanguage(target);
    // Braces refuse to narrow the 64-bit id, hence the explicit cast.
    return SpeechTargetLanguage{qint32(target), info ? info->languageCode : QString(), info ? info->languageISOTagName : QString()};
}
