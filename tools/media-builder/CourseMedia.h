#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct Course;

// Which media belong to what: the words, pictures and background sounds of a category, the
// background pictures the screens name for it, and the word lists of the periodic lessons.
namespace CourseMedia {

// Words a category's lessons (with their other words), vocabulary and conversations use, sorted.
QList<int> wordsOfCategory(const Course &course, int categoryId);
// The background sounds of the category's conversations, sorted.
QStringList soundsOfCategory(const Course &course, int categoryId);
// Picture file names of the words (those that have one), sorted and without repeats.
QStringList picturesOfWords(const Course &course, const QList<int> &wordIds);
// The language id of a language tag ("ko" -> 14), 0 for an unknown tag.
int languageIdForTag(const QString &tag);
// The conversation and vocabulary background's number for a category: 16 for 15 and 17, 5 for 0.
int dialogueBackgroundNumber(int categoryId);

// Reads the course of the folder into `course`; on failure prints every error on stderr, a line
// each, and returns false.
bool loadCourse(const QString &folder, Course &course);

} // namespace CourseMedia
