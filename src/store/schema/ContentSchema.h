#pragma once

// The layout of the two shipped SQLCipher files: the content database (read only by the app) and
// the template of the user database. The course builder writes both from these statements, and the
// store opens them with the same passphrase, so this header is the one place that defines them.

#include "store/schema/LanguageTable.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace ContentSchema {

// Both databases, and the database of older versions, are keyed with this passphrase under the
// library's default cipher settings.
inline constexpr std::string_view kPassphrase = "Qw7Rvex4Nlpm93";

inline constexpr std::string_view kContentDatabaseFileName = "appDataCrypt.sqlite";
inline constexpr std::string_view kUserTemplateFileName = "userDataCrypt.sqlite";

// Tags of every language of the languages table (ids 1-35 without 6). Each has its own word,
// category and conversation tables, even when the course has no text in it.
inline constexpr std::array<std::string_view, LanguageTable::kRows.size()> kLanguageTags = [] {
    std::array<std::string_view, LanguageTable::kRows.size()> tags{};
    for (std::size_t i = 0; i < tags.size(); ++i)
        tags[i] = LanguageTable::kRows[i].languageTagName;
    return tags;
}();

// The language id of each tag above, in the same order.
inline constexpr std::array<int, LanguageTable::kRows.size()> kLanguageIds = [] {
    std::array<int, LanguageTable::kRows.size()> ids{};
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = LanguageTable::kRows[i].id;
    return ids;
}();

// Per-language tables: "%1" is replaced by the language tag.
inline constexpr std::array<std::string_view, 3> kPerLanguageTables = {
    "CREATE TABLE word_sentence_%1 (id INTEGER PRIMARY KEY, text TEXT, phonetic TEXT, category TEXT)",
    "CREATE TABLE category_%1 (id INTEGER PRIMARY KEY, name TEXT)",
    "CREATE TABLE dialogue_%1 (id INTEGER PRIMARY KEY, category_id INTEGER, name TEXT)",
};

inline constexpr std::array<std::string_view, 1> kPerLanguageIndexes = {
    "CREATE INDEX dialogue_%1_category_id_index ON dialogue_%1 (category_id)",
};

// Tables shared by all languages. Row order matters where the app reads without ORDER BY
// (lesson exercises, conversation lines, vocabulary words): rows are inserted in course order, and
// the indexes keep that order among equal keys.
inline constexpr std::array<std::string_view, 14> kSharedTables = {
    "CREATE TABLE word_sentence_resource (id INTEGER PRIMARY KEY, audio TEXT, image TEXT)",
    "CREATE TABLE category_resource (id INTEGER PRIMARY KEY, facebook_share NUMERIC, twitter_share NUMERIC)",
    "CREATE TABLE lesson (id INTEGER PRIMARY KEY, category_id INTEGER, name TEXT)",
    "CREATE TABLE lesson_quiz (id INTEGER PRIMARY KEY, lesson_id INTEGER, quiz_id INTEGER)",
    "CREATE TABLE quiz (id INTEGER PRIMARY KEY, word_id INTEGER, quiz_type INTEGER, other_word_list TEXT, b NUMERIC)",
    "CREATE TABLE dialogue_resource (id INTEGER PRIMARY KEY, background_sound TEXT)",
    "CREATE TABLE dialogue_item (id INTEGER PRIMARY KEY, dialogue_id INTEGER, sentence_id INTEGER)",
    "CREATE TABLE vocabulary (category_id INTEGER, word_id INTEGER)",
    "CREATE TABLE alternative (language_id INTEGER, word_id INTEGER, alt_word_id INTEGER, alt_text TEXT, alt_phonetic TEXT)",
    "CREATE TABLE contractions (id INTEGER PRIMARY KEY, expression TEXT, contraction TEXT)",
    "CREATE TABLE total_text_resource (target_language_id INTEGER, category_id INTEGER, phrases INTEGER, words INTEGER)",
    "CREATE TABLE level (id INTEGER PRIMARY KEY, score INTEGER)",
    "CREATE TABLE audio_segment (language_id INTEGER, word_id INTEGER, start REAL, duration REAL)",
    "CREATE TABLE daily_lesson (date TEXT, word_ids TEXT)",
};

inline constexpr std::array<std::string_view, 9> kSharedIndexes = {
    "CREATE INDEX lesson_category_id_index ON lesson (category_id)",
    "CREATE INDEX lesson_quiz_lesson_id_index ON lesson_quiz (lesson_id)",
    "CREATE INDEX dialogue_item_dialogue_id_index ON dialogue_item (dialogue_id)",
    "CREATE INDEX vocabulary_category_id_index ON vocabulary (category_id)",
    "CREATE INDEX alternative_word_id_index ON alternative (language_id, word_id)",
    "CREATE INDEX alternative_alt_word_id_index ON alternative (language_id, alt_word_id)",
    "CREATE INDEX total_text_resource_index ON total_text_resource (target_language_id, category_id)",
    "CREATE INDEX audio_segment_index ON audio_segment (language_id, word_id)",
    "CREATE UNIQUE INDEX daily_lesson_date_index ON daily_lesson (date)",
};

// The template user database: the tables no code of the app creates, in their current layout
// (the migrations test every column before adding it, so they find nothing to do here).
inline constexpr std::array<std::string_view, 6> kUserTemplateStatements = {
    "CREATE TABLE lesson_complete (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, lesson_id INTEGER, "
    "finished_count INTEGER NOT NULL DEFAULT 0, last_updated DATETIME, started_count INTEGER NOT NULL DEFAULT 0, "
    "target_language_id INTEGER NOT NULL DEFAULT 0, text_resources_computed NUMERIC NOT NULL DEFAULT 0, "
    "stars_beginner INTEGER NOT NULL DEFAULT 0, stars_intermediate INTEGER NOT NULL DEFAULT 0, "
    "stars_advanced INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE dialogue_complete (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, dialogue_id INTEGER, "
    "recorded_audio TEXT, sentence_id INTEGER, created_time TEXT, language_id INTEGER)",
    "CREATE TABLE dialogue_recorded (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, dialogue_id INTEGER, "
    "recorded_audio TEXT, mode INTEGER, created_time TEXT, target_language_id INTEGER)",
    "CREATE TABLE my_score (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, target_language_id INTEGER NOT NULL "
    "DEFAULT 0, score INTEGER, level INTEGER, date TEXT)",
    "CREATE TABLE daily_lessons_completed (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, target_language_id "
    "INTEGER NOT NULL DEFAULT 0, date TEXT NOT NULL, finished_count INTEGER NOT NULL DEFAULT 0, "
    "text_resources_computed NUMERIC NOT NULL DEFAULT 0)",
    "CREATE INDEX daily_lessons_completed_target_language_id_index ON daily_lessons_completed (target_language_id)",
};

// Verb blocks: 24 consecutive word ids per verb (present, past, future; eight persons each).
inline constexpr int kFirstVerbWordId = 1978;
inline constexpr int kLastVerbWordId = 4377;
inline constexpr int kVerbBlockSize = 24;
inline constexpr int kFormsPerTense = 8;

} // namespace ContentSchema
