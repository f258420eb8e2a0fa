/*
 * Reads a quiz word in both languages once and then picks the question and the expected answer
 * from the stored fields by the quiz direction and the phonetic flag. Only the answer's language
 * and reading direction are asked of MultiLang again at each call.
 */
#include "exercises/QuizWord.h"

#include "lesson/LessonViewController.h"
#include "shell/ControllerManager.h"
#include "store/MultiLang.h"

QuizWord QuizWord::load(const QVariantMap &item)
{
    QuizWord word;
    word.wordId = item.value(QStringLiteral("word_id")).toInt();
    word.reversed = ControllerManager::isQuizReversed(item);
    const std::optional<SQLRow> mother = MultiLang::localizedMotherWSItem(word.wordId);
    const std::optional<SQLRow> target = MultiLang::localizedTargetWSItem(word.wordId);
    word.motherText = sqlText(mother, QStringLiteral("text"));
    word.motherPhonetic = sqlText(mother, QStringLiteral("phonetic"));
    word.targetText = sqlText(target, QStringLiteral("text"));
    word.targetPhonetic = sqlText(target, QStringLiteral("phonetic"));
    word.audioFilePath = LessonViewController::getTargetAudioPath(word.wordId);
    return word;
}

QString QuizWord::field(qint32 wordId, bool target, const QString &name)
{
    return sqlText(target ? MultiLang::localizedTargetWSItem(wordId) : MultiLang::localizedMotherWSItem(wordId), name);
}

qint64 QuizWord::answerLanguage() const { return reversed ? MultiLang::getTargetLanguage() : MultiLang::getMotherLanguage(); }

bool QuizWord::isAnswerRTL(bool phonetic) const
{
    // The phonetic flag plays no part here, because a mother-language answer is shown as plain
    // text in both displays.
    if (!reversed)
        return MultiLang::isMotherRTL();
    return MultiLang::isTargetRTL() && !phonetic;
}

QString QuizWord::questionText(bool phonetic) const
{
    // The mother text serves both displays, so in a reversed quiz the phonetic toggle changes the
    // answer and leaves the question as it is.
    if (reversed)
        return motherText;
    return phonetic ? targetPhonetic : targetText;
}

QString QuizWord::solutionText(bool phonetic) const
{
    if (reversed)
        return phonetic ? targetPhonetic : targetText;
    return motherText;
}
