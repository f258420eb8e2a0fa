// The running lesson's state on the controller manager and the factory of exercise screens.

#include "shell/ControllerManager.h"

#include "server/ABTestingManager.h"
#include "speech/SpeechRecognizer.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "toolkit/text/IcuRegex.h"

#include "kit/foundation/UserDefaults.h"

#include <QHash>
#include <QMutex>
#include <QStringList>
#include <array>

namespace {

const QString kPhoneticKey = QStringLiteral("phonetic");

// Target languages written in a script of their own, which offer a romanised text.
constexpr std::array<qint64, 11> kPhoneticLanguages = {10, 14, 17, 20, 22, 23, 24, 25, 28, 30, 33};

// Registered at start-up by the exercises; read on the main thread.
QMutex gMakersLock;
// The table is built on the first call, so an exercise may register while other globals are still
// being constructed. Hold gMakersLock for as long as the returned reference is in use.
QHash<int, ControllerManager::ExerciseMaker> &makers()
{
    static QHash<int, ControllerManager::ExerciseMaker> table;
    return table;
}

// A whole number from a row's text or an item's value; none for anything else.
std::optional<qint64> integerOf(const QVariant &value)
{
    // A flag stored as a bool turns into the text "true" or "false", which does not parse as a
    // number, so it is converted here first. The factory itself stores such a bool in "b".
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    bool ok = false;
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

QVariantMap itemOf(const SQLRow &row)
{
    QVariantMap item;
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        item.insert(it.key(), it.value());
    return item;
}

// The item as the other item lines print theirs, "{ b = 1; quiz_type = 7; word_id = 486; }": its
// values as written (a flag as 1 or 0), not the program's own dump of the variants.
QString printable(const QVariantMap &item)
{
    // QVariantMap keeps its keys sorted, so the fields come out in the same order for each item.
    QStringList fields;
    for (auto it = item.cbegin(); it != item.cend(); ++it) {
        const QVariant &value = it.value();
        const QString text = value.typeId() == QMetaType::Bool ? QString::number(int(value.toBool())) : value.toString();
        fields << QStringLiteral("%1 = %2;").arg(it.key(), text);
    }
    return QStringLiteral("{ %1 }").arg(fields.join(QLatin1Char(' ')));
}

} // namespace

// ---- Lives, pages and flags ----

void ControllerManager::resetLives()
{
    lesson_.lives = 5;
    lesson_.shownLives = 3;
    lesson_.page = 0;
}

// The two counters part ways: from 5 lives and 3 stars, successive calls give 4/2, 3/1, 2/1, 1/1
// and 0/1. The last star stays, so the end of a lesson has to be judged by the lives and not by
// the stars.
void ControllerManager::decrementLives()
{
    --lesson_.lives;
    if (lesson_.shownLives > 1)
        --lesson_.shownLives;
}

int ControllerManager::getCurrentLessonScore() const
{
    // A weekly lesson finished with 5 lives gives 38 + 5 = 43. Any other lesson gives 8 + 5 = 13,
    // and with 1 life left its 9 is raised to 10.
    const int base = lesson_.periodic && lesson_.periodicType == 1 ? 38 : 8;
    return std::max(10, base + lesson_.lives);
}

// A list set again before the lesson ends keeps the first mark, so lessonEnds also drops the rows
// read for the earlier list. The current page is left alone; resetLives is what puts it back to 0.
void ControllerManager::setQuizList(const SQLRows &links)
{
    // What the lesson reads from here on is its own, until it ends (lessonEnds).
    if (!lessonReadsMark_)
        lessonReadsMark_ = ZivSQLiteHelper::contentCacheMark();
    lesson_.quizList.clear();
    lesson_.quizList.reserve(links.size());
    for (const SQLRow &row : links)
        lesson_.quizList << itemOf(row);
}

// The tutorial flag is read on each call, so the same page number can mean another item once the
// flag changes. quizItemForPage branches on the same flag and has to stay in step with this.
QList<QVariantMap> ControllerManager::getQuizList() const { return isTutorialIntro() ? lesson_.tutorialItems : lesson_.quizList; }

bool ControllerManager::targetHasPhonetic()
{
    const qint64 target = MultiLang::getTargetLanguage();
    return std::find(kPhoneticLanguages.begin(), kPhoneticLanguages.end(), target) != kPhoneticLanguages.end();
}

bool ControllerManager::isPhonetic()
{
    // The language is asked first, so a stored YES has no effect for a language outside
    // kPhoneticLanguages.
    if (!targetHasPhonetic())
        return false;
    const kit::UserDefaults &defaults = kit::UserDefaults::standard();
    // A key that was never written has no valid object, which tells "no choice yet" (on) from a
    // stored NO.
    return !defaults.objectForKey(kPhoneticKey).isValid() || defaults.boolForKey(kPhoneticKey);
}

void ControllerManager::setPhonetic(bool phonetic) { kit::UserDefaults::standard().setBool(phonetic, kPhoneticKey); }

// This overwrites the learner's stored choice, and it reads the target language at the time of the
// call, so the new language must already be set.
void ControllerManager::updatePhonetic() { setPhonetic(targetHasPhonetic()); }

// ---- The factory ----

std::optional<bool> ControllerManager::quizDirection(const QVariant &flag)
{
    // Missing, null and empty flags have to be caught before the number is parsed, because
    // integerOf would report them as unreadable and the factory would then refuse the whole item.
    if (!flag.isValid() || flag.isNull() || flag.toString() == sqlNullText() || flag.toString().isEmpty())
        return false;
    const std::optional<qint64> number = integerOf(flag);
    if (!number)
        return std::nullopt;
    return *number != 0;
}

bool ControllerManager::isQuizReversed(const QVariantMap &item) { return quizDirection(item.value(QStringLiteral("b"))).value_or(false); }

std::optional<ControllerManager::ExerciseChoice> ControllerManager::chooseExercise(int quizType, int difficulty, bool reversed,
                                                                                   bool speakingAllowed)
{
    // The factory already maps types above 11 to 1, but this method is public and can be called
    // with a raw type.
    const int t = quizType > 11 ? 1 : quizType;
    const int d = difficulty == 2 || difficulty == 3 ? difficulty : 1;
    auto pick = [d](ExerciseChoice beginner, ExerciseChoice intermediate, ExerciseChoice advanced) {
        return d == 1 ? beginner : d == 2 ? intermediate : advanced;
    };
    const ExerciseChoice typing{2, false};
    const ExerciseChoice typingReversed{2, true};
    // The columns are beginner, intermediate and advanced. Type 0, for example, gets screen 0,
    // then screen 3, then screen 2 with "b" forced to YES.
    switch (t) {
    case 0: return pick({0, false}, {3, false}, typingReversed);
    case 1: return reversed ? pick({1, false}, {1, false}, typing) : pick({1, false}, {1, true}, typingReversed);
    // Above beginner level the learner ends up answering in the target language either way: a NO
    // is forced to YES, and an item already reversed keeps its own YES.
    case 2: return pick(typing, {2, !reversed}, {2, !reversed});
    case 3: return reversed ? pick({3, false}, {1, false}, typing) : pick({3, false}, {3, true}, {1, true});
    // Difficulty and direction play no part here; without speaking, screen 1 is used at each
    // level.
    case 4: return speakingAllowed ? ExerciseChoice{4, false} : ExerciseChoice{1, false};
    case 5: return pick({5, false}, {5, false}, typingReversed);
    case 6: return pick({6, false}, typingReversed, typingReversed);
    case 7: return pick({7, false}, {0, false}, {0, false});
    case 9: return ExerciseChoice{9, false};
    case 10: return ExerciseChoice{10, false};
    case 11: return ExerciseChoice{11, false};
    default: return std::nullopt; // 8 and negative types
    }
}

bool ControllerManager::hasSpokenAlternatives(const QString &targetText)
{
    // The three branches look for text followed by a bracketed part, by a slash or by a backslash.
    // "he/she" matches at "he/". The pattern is compiled once and shared by later calls.
    static const IcuRegex alternatives(QStringLiteral("[^(]+\\([^)]+\\)|[^\\/]+\\/|[^\\\\]+\\\\"), IcuRegex::CaseInsensitive);
    return !targetText.isEmpty() && alternatives.find(targetText);
}

int ControllerManager::speakingABTestForCategory(int category) { return category >= 0 && category <= 2 ? 10 : 11; }

void ControllerManager::registerExerciseMaker(int code, ExerciseMaker maker)
{
    // Registering a code again replaces its maker, and an empty maker removes the entry, so
    // hasExerciseMaker never reports a code whose maker cannot be called.
    QMutexLocker lock(&gMakersLock);
    if (maker)
        makers().insert(code, std::move(maker));
    else
        makers().remove(code);
}

bool ControllerManager::hasExerciseMaker(int code)
{
    QMutexLocker lock(&gMakersLock);
    return makers().contains(code);
}

std::optional<QVariantMap> ControllerManager::quizItemForPage(int page) const
{
    // Tutorial items are held complete in memory and need no database read. A page outside the
    // list gives an empty map here rather than none, so callers check the range first.
    if (isTutorialIntro())
        return lesson_.tutorialItems.value(page);
    const std::optional<qint64> quizId = integerOf(lesson_.quizList.value(page).value(QStringLiteral("quiz_id")));
    if (!quizId) {
        qWarning("ControllerManager: the quiz link of page %d has no readable quiz id", page);
        return std::nullopt;
    }
    // A table name cannot be bound as an SQL parameter, so it is put into the text while the id is
    // bound. The periodic flag picks the table and is also passed to the read below; keep the two
    // together.
    const SQLStatement query = lesson_.periodic
        ? SQLStatement{QStringLiteral("SELECT id, word_id, quiz_type, other_word_list, b FROM %1 WHERE id = ?")
                           .arg(Util::getCurrentPeriodicQuizTableName()),
                       {*quizId}}
        : SQLStatement{QStringLiteral("SELECT id, word_id, quiz_type, other_word_list, b FROM quiz WHERE id = ?"), {*quizId}};
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(lesson_.periodic, query);
    if (rows.size() != 1) {
        qWarning("ControllerManager: quiz %lld of page %d has %lld rows", *quizId, page, qint64(rows.size()));
        return std::nullopt;
    }
    return itemOf(rows.first());
}

kit::ViewController::Ptr ControllerManager::getLessonViewControllerForCategory(int category, int difficulty)
{
    return getLessonViewControllerForCategory(category, difficulty, lesson_.page);
}

kit::ViewController::Ptr ControllerManager::getLessonViewControllerForCategory(int category, int difficulty, int page)
{
    // Running past the last page ends here without a warning, unlike the failures below.
    if (page < 0 || page >= getQuizList().size())
        return nullptr;
    qInfo("TUTORIAL current page: %ld", long(page));
    std::optional<QVariantMap> item = quizItemForPage(page);
    if (!item)
        return nullptr;
    qInfo("TUTORIAL quiz item: %s", qPrintable(printable(*item)));

    const std::optional<qint64> quizType = integerOf(item->value(QStringLiteral("quiz_type")));
    const std::optional<bool> reversed = quizDirection(item->value(QStringLiteral("b")));
    if (!quizType || !reversed) {
        qWarning("ControllerManager: the quiz item of page %d cannot be read", page);
        return nullptr;
    }
    int type = *quizType > 11 ? 1 : int(*quizType);
    // Only a speaking quiz needs its word looked up. If the word cannot be found, the type stays
    // 4.
    if (type == 4) {
        const std::optional<qint64> wordId = integerOf(item->value(QStringLiteral("word_id")));
        const std::optional<SQLRow> word = wordId ? MultiLang::localizedTargetWSItem(*wordId) : std::nullopt;
        if (word && hasSpokenAlternatives(word->value(QStringLiteral("text"))))
            type = 1;
    }
    // A target language that no recogniser can listen to is treated like a microphone turned off:
    // its speaking page could only show its hint, so the token page stands in its place.
    const bool speakingAllowed = type == 4 && Util::isInternetConnectionActive()
        && ABTestingManager::sharedManager().isActiveABTestWithId(speakingABTestForCategory(category)) && !lesson_.noMic
        && SpeechRecognizer::canRecognizeTargetLanguage();
    const std::optional<ExerciseChoice> choice = chooseExercise(type, difficulty, *reversed, speakingAllowed);
    if (!choice) {
        qWarning("ControllerManager: quiz type %d of page %d has no exercise", type, page);
        return nullptr;
    }
    // Only this copy of the item changes; the stored row and the quiz list keep their own "b". The
    // flag is never forced to NO.
    if (choice->forcesReversed)
        item->insert(QStringLiteral("b"), true);

    ExerciseMaker maker;
    {
        // The maker is copied out and called after the lock is released. QMutex is not recursive,
        // so a maker that registered or queried makers while it was held would deadlock.
        QMutexLocker lock(&gMakersLock);
        maker = makers().value(choice->code);
    }
    if (!maker) {
        qWarning("ControllerManager: no exercise screen of type %d yet", choice->code);
        return nullptr;
    }
    return maker(choice->code, *item);
}
