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
    // The store's current target language with its codes from the languages table (empty codes
    // for a language the table does not know): the app's provider.
    static SpeechTargetLanguage ofCurrentTarget();
    // Null restores the default (the app's default target language).
    static void setProvider(std::function<SpeechTargetLanguage()> provider);
};
