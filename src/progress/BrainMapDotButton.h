#pragma once

#include <QStringList>

// One dot of the brain map: a group of words the learner has learned in a target language, in one
// of four areas (0 lessons and the tutorial, 1 periodic lessons, 2 vocabularies, 3 conversations).
// So far the class answers the queries on the user table brain_map_dot that the learned words use
// to choose a dot for new words; the dot's view comes with the brain map. The queries run on the
// caller's thread.
class BrainMapDotButton
{
public:
    BrainMapDotButton() = delete;

    // How many words the dot holds in the language.
    static int getTextResourcesCountInArea(int area, int dot, int targetLanguage);
    // How many dots of the area hold at least one word in the language (not how many words).
    static int getDotsCountInArea(int area, int targetLanguage);
    // The used dots of the area holding fewer than `maximum` words, as texts, in the database's
    // order; a dot without words is never among them.
    static QStringList getDotIndexIdsInArea(int area, int targetLanguage, int maximum);
    // Whether the area holds the word in the language.
    static bool isWord(int wordId, int area, int targetLanguage);
    // The area of a screen source: 0 lesson and 1 tutorial give 0, 2 daily and 3 weekly lessons
    // 1, 5 vocabulary 2, 4 conversation 3; any other source 0.
    static int getAreaForScreenSource(int screenSource);
};
