#pragma once

#include <QString>
#include <functional>

// The current target language as the recognisers need it: its id, the locale code of the device
// recogniser ("en-US") and the language-and-country tag of the cloud service ("eng-USA").
// MultiLang owns the current languages; it installs itself as the provider.
struct SpeechTargetLanguage
{
    qint32 languageId = 0;
    QString languageCode;
    QString languageISOTagName;

    static SpeechTargetLanguage current();
    // Null restores the default (the app's default target language).
    static void setProvider(std::function<SpeechTargetLanguage()> provider);
};
