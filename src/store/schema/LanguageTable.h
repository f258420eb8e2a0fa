#pragma once

// The app's 34 languages as data of the code: every tag, name key and speech code of a language
// comes from here, and so do the per-language tables the course builder writes. Plain constants, so
// the course builder, the store and the tests read the same rows without touching storage.

#include <array>
#include <string_view>
#include <utility>

namespace LanguageTable {

// One language: its id and the eight texts the app knows of it (an empty text where it has none).
struct Row
{
    int id;
    std::string_view countryAppIconName;
    std::string_view countryFlagImageName;
    std::string_view defaultLanguageName;
    std::string_view languageTagName;
    std::string_view doviriCode;
    std::string_view languageISOTagName;
    std::string_view languageCode;
    std::string_view languageNameKey;
};

// Ids 1-35 without 6, in id order. Texts are UTF-8.
inline constexpr std::array<Row, 34> kRows = {{
    {1, "english", "english_flag", "English", "en", "en_gb", "eng-GBR", "en-GB", "LANGUAGE_ENGLISH"},
    {2, "german", "german_flag", "Deutsch", "de", "de", "deu-DEU", "de-DE", "LANGUAGE_GERMAN"},
    {3, "italian", "italian_flag", "Italiano", "it", "it", "ita-ITA", "it-IT", "LANGUAGE_ITALIAN"},
    {4, "spanish", "spanish_flag", "Español", "es", "es", "spa-ESP", "es-ES", "LANGUAGE_SPANISH"},
    {5, "french", "french_flag", "Français", "fr", "fr", "fra-FRA", "fr-FR", "LANGUAGE_FRENCH"},
    {7, "romanian", "romanian_flag", "Română", "ro", "ro", "ron-ROU", "ro-RO", "LANGUAGE_ROMANIAN"},
    {8, "hungarian", "hungarian_flag", "Magyar", "hu", "hu", "hun-HUN", "hu-HU", "LANGUAGE_HUNGARIAN"},
    {9, "czech", "czech_flag", "Čeština", "cz", "cz", "ces-CZE", "cs-CZ", "LANGUAGE_CZECH"},
    {10, "russian", "russian_flag", "Русский", "ru", "ru", "rus-RUS", "ru-RU", "LANGUAGE_RUSSIAN"},
    {11, "danish", "danish_flag", "Dansk", "da", "da", "dan-DNK", "da-DK", "LANGUAGE_DANISH"},
    {12, "dutch", "dutch_flag", "Nederlands", "nl", "nl", "nld-NLD", "nl-NL", "LANGUAGE_DUTCH"},
    {13, "norwegian", "norwegian_flag", "Norsk", "nb", "nb", "nor-NOR", "nb-NO", "LANGUAGE_NORWEGIAN"},
    {14, "korean", "korean_flag", "한국어", "ko", "ko", "kor-KOR", "ko-KR", "LANGUAGE_KOREAN"},
    {15, "swedish", "swedish_flag", "Svenska", "sv", "sv", "swe-SWE", "sv-SE", "LANGUAGE_SWEDISH"},
    {16, "finnish", "finnish_flag", "Suomi", "fi", "fi", "fin-FIN", "fi-FI", "LANGUAGE_FINNISH"},
    {17, "japanese", "japanese_flag", "日本語", "ja", "ja", "jpn-JPN", "ja-JP", "LANGUAGE_JAPANESE"},
    {18, "brazilian", "brazilian_flag", "Português", "br", "br", "por-BRA", "pt-BR", "LANGUAGE_PORTUGUESE"},
    {19, "american", "american_flag", "American English", "us", "en_us", "eng-USA", "en-US", "LANGUAGE_AMERICAN_ENGLISH"},
    {20, "chinese", "chinese_flag", "汉语", "zh", "zh", "cmn-CHN", "zh-CN", "LANGUAGE_CHINESE"},
    {21, "turkish", "turkish_flag", "Türkçe", "tr", "tr", "tur-TUR", "tr-TR", "LANGUAGE_TURKISH"},
    {22, "arabic", "arabic_flag", "اللغة العربية", "ar", "ar", "ara-XWW", "ar-SA", "LANGUAGE_ARABIC"},
    {23, "hebrew", "hebrew_flag", "עברית", "he", "he", "heb-ISR", "he-IL", "LANGUAGE_HEBREW"},
    {24, "bulgarian", "bulgarian_flag", "Български", "bg", "bg", "", "", "LANGUAGE_BULGARIAN"},
    {25, "hindi", "hindi_flag", "हिंदी", "hi", "hi", "hin-IND", "", "LANGUAGE_HINDI"},
    {26, "thai", "thai_flag", "", "th", "th", "tha-THA", "th-TH", "LANGUAGE_THAI"},
    {27, "vietnamese", "vietnamese_flag", "Tiếng Việt Nam", "vi", "vi", "vie-VNM", "vi-VN", "LANGUAGE_VIETNAMESE"},
    {28, "greek", "greek_flag", "Ελληνικά", "el", "el", "ell-GRC", "el-GR", "LANGUAGE_GREEK"},
    {29, "indonesian", "indonesian_flag", "Bahasa Indonesia", "id", "id", "ind-IDN", "id-ID", "LANGUAGE_INDONESIAN"},
    {30, "persian", "persian_flag", "فارسی", "fa", "fa", "", "", "LANGUAGE_PERSIAN"},
    {31, "afrikaans", "afrikaans_flag", "Afrikaans", "af", "af", "", "", "LANGUAGE_AFRIKAANS"},
    {32, "bengali", "bengali_flag", "বাংলা", "bn", "bn", "", "", "LANGUAGE_BENGALI"},
    {33, "ukrainian", "ukrainian_flag", "Українська", "ua", "ua", "ukr-UKR", "uk-UA", "LANGUAGE_UKRAINIAN"},
    {34, "croatian", "croatian_flag", "Hrvatski", "hr", "hr", "hrv-HRV", "hr-HR", "LANGUAGE_CROATIAN"},
    {35, "polish", "polish_flag", "Polski", "pl", "pl", "pol-POL", "pl-PL", "LANGUAGE_POLISH"},
}};

// The row of an id, or nullptr for an id outside the table (0, 6, negative, above 35).
constexpr const Row *find(int id)
{
    for (const Row &row : kRows)
        if (row.id == id)
            return &row;
    return nullptr;
}

// The languages offered as mother language, in the order the language lists show them.
inline constexpr std::array<int, 31> kActiveMotherLanguages = {1,  4,  5,  2,  18, 3,  21, 10, 12, 11, 15,
                                                               13, 22, 17, 14, 20, 16, 7,  8,  9,  35, 33,
                                                               24, 23, 27, 28, 29, 31, 34, 30, 25};
// The languages offered as target language, in the order the language lists show them.
inline constexpr std::array<int, 32> kActiveTargetLanguages = {19, 1,  4,  5,  2,  3,  10, 17, 14, 20, 21,
                                                               7,  22, 30, 23, 18, 12, 15, 13, 11, 16, 28,
                                                               31, 34, 35, 24, 9,  8,  33, 27, 25, 29};
// Right-to-left languages (Arabic, Persian, Hebrew), in the order they are tested.
inline constexpr std::array<int, 3> kRightToLeftLanguages = {22, 30, 23};

// The 32 tags the first-run default mother language is matched against, and their ids.
inline constexpr std::array<std::pair<std::string_view, int>, 32> kPreferredLocalizationTags = {{
    {"af", 31}, {"ar", 22}, {"bg", 24}, {"br", 18}, {"cz", 9},  {"da", 11}, {"de", 2},  {"el", 28},
    {"en", 1},  {"es", 4},  {"fa", 30}, {"fi", 16}, {"fr", 5},  {"he", 23}, {"hi", 25}, {"hr", 34},
    {"hu", 8},  {"id", 29}, {"it", 3},  {"ja", 17}, {"ko", 14}, {"nb", 13}, {"nl", 12}, {"pl", 35},
    {"ro", 7},  {"ru", 10}, {"sv", 15}, {"tr", 21}, {"ua", 33}, {"us", 19}, {"vi", 27}, {"zh", 20},
}};

// The id of the row with a language tag ("ko"), or 0 where no row has it.
constexpr int idOf(std::string_view tag)
{
    for (const Row &row : kRows)
        if (row.languageTagName == tag)
            return row.id;
    return 0;
}

// The languages the code names, read from their rows so an id is written down once.
inline constexpr int kEnglish = idOf("en");
inline constexpr int kGerman = idOf("de");
inline constexpr int kItalian = idOf("it");
inline constexpr int kSpanish = idOf("es");
inline constexpr int kFrench = idOf("fr");
inline constexpr int kKorean = idOf("ko");
inline constexpr int kJapanese = idOf("ja");
inline constexpr int kAmericanEnglish = idOf("us");
inline constexpr int kChinese = idOf("zh");
inline constexpr int kArabic = idOf("ar");
inline constexpr int kThai = idOf("th");
inline constexpr int kPolish = idOf("pl");
static_assert(
    [] {
        for (int id : std::array{kEnglish, kGerman, kItalian, kSpanish, kFrench, kKorean, kJapanese, kAmericanEnglish, kChinese,
                                 kArabic, kThai, kPolish})
            if (id == 0) // idOf found no row with the tag
                return false;
        return true;
    }(),
    "every named language has a row");

inline constexpr int kDefaultTargetLanguage = kKorean;

} // namespace LanguageTable
