#pragma once

#include <QString>

// What the app knows of one language: the eight texts of its row in the languages table (an empty
// text where the language has none).
struct LanguageInfo
{
    QString countryAppIconName;
    QString countryFlagImageName;
    QString defaultLanguageName;
    QString languageTagName;
    QString doviriCode;
    QString languageISOTagName;
    QString languageCode;
    QString languageNameKey;

    bool operator==(const LanguageInfo &) const = default;
};
