/*
 * Answers which words, pictures and sounds go with a category of a loaded Course, and loads that
 * Course. wordsOfCategory gathers word ids from lessons, vocabulary and conversations, and
 * picturesOfWords turns such a list into file names. The lists come back sorted and without
 * repeats, so the same course gives the same order. No state is kept between calls.
 */
#include "CourseMedia.h"

#include "store/schema/ContentSchema.h"
#include "store/schema/CourseSource.h"

#include <QSet>

#include <algorithm>
#include <cstdio>

namespace CourseMedia {

QList<int> wordsOfCategory(const Course &course, int categoryId)
{
    QSet<int> words;
    for (const CourseLesson &lesson : course.lessons) {
        if (lesson.categoryId != categoryId)
            continue;
        for (const CourseQuiz &quiz : lesson.quizzes) {
            words.insert(quiz.wordId);
            for (int other : quiz.otherWordIds)
                words.insert(other);
        }
    }
    if (const CourseCategory *category = course.category(categoryId)) {
        for (int word : category->vocabulary)
            words.insert(word);
    }
    for (const CourseConversation &conversation : course.conversations) {
        if (conversation.categoryId == categoryId) {
            for (int word : conversation.lineWordIds)
                words.insert(word);
        }
    }
    // Id 0 stands for no word and is dropped here, whichever source it came from.
    words.remove(0);
    // A QSet has no dependable order, so the sort is what makes the result repeatable.
    QList<int> sorted(words.begin(), words.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

QStringList soundsOfCategory(const Course &course, int categoryId)
{
    QStringList sounds;
    for (const CourseConversation &conversation : course.conversations) {
        if (conversation.categoryId == categoryId && !conversation.backgroundSound.isEmpty())
            sounds << conversation.backgroundSound;
    }
    sounds.sort();
    sounds.removeDuplicates();
    return sounds;
}

QStringList picturesOfWords(const Course &course, const QList<int> &wordIds)
{
    QStringList pictures;
    for (int id : wordIds) {
        // An id the course does not know is skipped, like a word without a picture.
        const auto word = course.words.constFind(id);
        if (word != course.words.cend() && !word->image.isEmpty())
            pictures << word->image;
    }
    pictures.sort();
    pictures.removeDuplicates();
    return pictures;
}

int languageIdForTag(const QString &tag)
{
    for (size_t i = 0; i < ContentSchema::kLanguageTags.size(); ++i) {
        // The two tables run in parallel: a tag's id sits at the same position.
        if (tag == QLatin1String(ContentSchema::kLanguageTags[i].data(), qsizetype(ContentSchema::kLanguageTags[i].size())))
            return ContentSchema::kLanguageIds[i];
    }
    return 0;
}

int dialogueBackgroundNumber(int categoryId)
{
    if (categoryId == 15 || categoryId == 17)
        return 16;
    if (categoryId == 0)
        return 5;
    return categoryId;
}

bool loadCourse(const QString &folder, Course &course)
{
    QStringList errors;
    if (CourseSource::loadFolder(folder, course, errors))
        return true;
    for (const QString &error : errors)
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return false;
}

} // namespace CourseMedia
