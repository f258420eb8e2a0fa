#pragma once

// Progress fractions of the content, from 0 to 1.
class ContentUtil
{
public:
    ContentUtil() = delete;

    // Completed over all of the category's weights at the difficulty (0 counts as 1) in the current
    // target language; 0 for a category without units.
    static float getProgressForCategory(int category, int difficulty);
    // Recorded lines over the conversation's lines in the language, at most 1; 0 when it has
    // neither.
    static float getProgressForConversation(int conversation, int language);
};
