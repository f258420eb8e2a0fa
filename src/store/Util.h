#pragma once

#include "store/schema/LanguageInfo.h"
#include "store/schema/SQLRow.h"

#include "kit/services/SearchableItemAttributeSet.h"

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <type_traits>
#include <typeinfo>

namespace kit {
class View;
}

// The app's bag of static helpers: the languages table, user-default flags, small text and date
// helpers, device and app facts, the folders of downloaded content, names by device, the daily
// reminder and its permission, the user-database table helpers, and what the app publishes to the
// system (home-screen quick actions, search index entries).
class Util
{
public:
    // ---- Activity overlay ----
    // Shows the one shared overlay (a white rounded square with a grey spinner) in `view`, centred
    // at the view's centre point, with the view's user interaction set to `interaction`.
    static void showIndicator(kit::View *view, bool interaction = true);
    // Later, on the main queue: hides the overlay and gives the view its interaction back.
    static void hideIndicator();

    // ---- Languages table ----
    // The language's row, or no value for an id outside the table (0, 6, negative, above 35).
    static std::optional<LanguageInfo> getInfoForLanguage(qint64 languageId);
    static std::optional<LanguageInfo> getInfoForTargetLanguage();

    // ---- User-default flags ----
    // The stored value's boolean reading, or `defaultValue` when nothing is stored under `key`.
    static bool isUserDefaultActive(const QString &key, bool defaultValue);
    static bool isUserDefaultActive(const QString &key) { return isUserDefaultActive(key, false); }
    // Stores a boolean and writes the user defaults to storage at once. A null key stores nothing.
    static void setUserDefault(const QString &key, bool active);

    // One-time flags of the first category screen and older hints: index 0-4 to its key (null
    // otherwise); a flag is "first time" until it is set.
    static QString getKeyNameFor(int index);
    static bool isFirstTime(int index);
    static void updateFirstTime(int index);

    // "Runned": whether the tutorial was completed (a returning learner).
    static bool isTutorialCompleted();
    static void setTutorialCompleted(bool completed);

    // The app-wide flag of an active connection (memory only, false at start).
    static void setInternetConnectionActive(bool active);
    static bool isInternetConnectionActive();

    // ---- Texts and dates ----
    // Every " ~ " becomes "~".
    static QString removeSpacesAroundSpecialChars(const QString &text);
    // The text in lower case with its first character upper-cased; one character stays lower case.
    static QString uppercaseFirstLetter(const QString &text);
    // Today's weekday on the app's clock: 1 Monday to 7 Sunday.
    static int getTodayWeekDay();
    // The calendar day `days` days before today as "yyyy-MM-dd" (local time).
    static QString getBeforeDate(int days);
    // "yyyy-MM-dd" of a day (Gregorian).
    static QString getStringFromDate(const QDate &date);

    // ---- Device and app facts ----
    static QString getDeviceCountry();
    static QString getAppName();
    static QString getAppVersion();
    static QString getAppBuild();
    // The machine identifier of the hardware ("x86_64").
    static QString platform();
    // The display name of the hardware, and of a given identifier (unknown ones come back as given).
    static QString getPlatformString();
    static QString getPlatformString(const QString &identifier);
    static QString getSystemVersion();
    static double getSystemVersionNumber();
    // The desktop knows notification settings and the newer system services.
    static bool isOS8() { return true; }

    // ---- Files ----
    // Logs what it finds and removes the file when it exists.
    static void deleteFile(const QString &path);
    // The documents subfolder of that name, created with its parents and kept out of backups when
    // missing (failures are logged; the path is returned in every case). Null without a documents
    // folder, after the "Bug" analytics event.
    static QString downloadableContentPathFor(const QString &name);
    // The documents entry of that name, not created.
    static QString getDocumentPath(const QString &name);
    // Removes what work cut short (a killed run, a sign-out) left in the documents folder and that
    // nothing will ever finish: the temporary folders of unpacks (those of an unpack running now
    // stay), the brain map's archive and unpack folders, and recordings never converted to MP3.
    // Run at start-up and when the learner signs out.
    static void removeFilesOfInterruptedWork();
    static QString getBlurredImagesPath();
    static QString getBlurredImagePathForCategory(int category);
    static QString getCommonBlurredImagePathForCategory(int category);
    static QString getBlurredImagePathForConversationInCategory(int category) { return getCommonBlurredImagePathForCategory(category); }
    static QString getBlurredImagePathForVocabularyInCategory(int category) { return getCommonBlurredImagePathForCategory(category); }
    static QString getBlurredImagePathForChatBotWithId(int chatBotId, bool light);
    static bool existsBlurredImageForCategory(int category);
    static bool existsBlurredImageForConversation(int category);
    static bool existsBlurredImageForVocabulary(int category);
    static bool existsBlurredImageForChatBotWithId(int chatBotId, bool light);
    // Marks a file or folder as kept out of device backups; false when the item does not exist.
    static bool addSkipBackupAttributeToItemAtURL(const QString &path);
    static QString getCachePathForFile(const QString &name);
    // Writes the image as PNG, atomically; false on failure.
    static bool saveImage(const QImage &image, const QString &path);
    static bool saveImageToCache(const QImage &image, const QString &name);
    // The view's bounds drawn at the screen scale; a null image when it cannot be drawn.
    static QImage getScreenshotOfView(const kit::View *view);

    // ---- Names by device ----
    static QString getNibByDevice(const QString &name);
    static QString getNibByDevice(const QString &name, bool havingPhone4);
    static QString getImageByDevice(const QString &name);

    // ---- Backgrounds, push token ----
    static QString getLessonBackgroundNameForCategory(int category);
    static QString getVocabularyBackgroundNameForCategory(int category);
    static QString getCategoryBackgroundNameForCategory(int category);
    // Lower-case hexadecimal, two digits per byte; null for empty data.
    static QString getStringFromDeviceTokenData(const QByteArray &data);

    // ---- Analytics "Bug" events ----
    // A guard against a state that should not occur returns quietly and reports it as the event
    // "Bug: <class>: <operation>". The reporter is the object whose operation found the state: an
    // object names its own dynamic class (a subclass names itself, not the class that declares
    // the operation), or a class operation passes its class's name.
    class Reporter
    {
    public:
        template <class T>
            requires std::is_polymorphic_v<T>
        Reporter(const T *object)
            : className_(object ? dynamicClassName(typeid(*object)) : QStringLiteral("nil"))
        {
        }
        Reporter(const QString &className) : className_(className) {}
        Reporter(QLatin1String className) : className_(className) {}
        Reporter(const char *className) : className_(QString::fromUtf8(className)) {}
        const QString &className() const { return className_; }

    private:
        static QString dynamicClassName(const std::type_info &type);
        QString className_;
    };
    static QString getFlurryEventNameFromMethod(const QString &method, const Reporter &reporter);
    static void logFlurryEventFromMethod(const QString &method, const Reporter &reporter);
    static void logFlurryEventFromMethod(const QString &method, const Reporter &reporter, const QVariantMap &params);
    // {"position": position}; callers number the guards of one operation from 1.
    static void logFlurryEventFromMethod(const QString &method, const Reporter &reporter, int position);
    // An index outside an array: {"index", "array" (the elements joined with ","; null without
    // an array), "count", "position"}. Without a position, position 1.
    static void logFlurryEventFromMethod(const QString &method, const Reporter &reporter, qint64 index,
                                         const std::optional<QVariantList> &array);
    static void logFlurryEventFromMethod(const QString &method, const Reporter &reporter, qint64 index,
                                         const std::optional<QVariantList> &array, int position);

    // ---- Quick actions and search index ----
    // The home-screen quick actions: the daily lesson, then the last played category when one was
    // played (and still has a name in the mother language). Main thread.
    static void updateApplicationShortcutItems();
    // "lastPlayedCategory" from the user defaults; 0 when none was played (or after a reset).
    static int getLastPlayedCategoryId();
    // Stores the id (0 resets it), writes the user defaults and refreshes the quick actions.
    static void saveLastPlayedCategoryWithId(int categoryId);
    // Indexes the app and every category of the mother language in one call, replacing the items
    // of the same identifiers. Safe on a background queue (only texts and content queries);
    // rebuilds run one at a time, so the last one started is the one that stays.
    static void updateSpotlightSearchIndex();
    static kit::SearchableItemAttributeSet getSearchableItemAttributeSetForApplication();
    // Titled with the category's name in the mother language (empty for an unknown category);
    // keywords: its names in the other target languages, "Zentra" and "category". With
    // `forActivity` it carries the item's identifier ("category-<id>") for a user activity.
    static kit::SearchableItemAttributeSet getSearchableItemAttributeSetForCategoryWithId(qint64 categoryId, bool forActivity);
    // The one query of a category's names in the given languages, without the mother language
    // (and languages outside the table): their selects joined by "UNION"; null when none is left.
    static QString getCategoryNamesQuery(qint64 categoryId, const QList<qint64> &languageIds, qint64 motherLanguageId);

    // ---- Periodic lesson tables (0 daily, any other type weekly) ----
    static QString getNameForPeriodicLessonType(int type); // "daily", "weekly", null otherwise
    static QString getPeriodicLessonTableNameForType(int type);
    static QString getPeriodicLessonQuizTableNameForType(int type);
    static QString getPeriodicQuizTableNameForType(int type);
    static QString getPeriodicLessonsCompletedTableNameForType(int type);
    static int getPeriodicLessonScreenSourceForType(int type);
    // The type of the periodic lesson being played (the lesson engine's state; 0 until it says).
    static int getCurrentPeriodicLessonType();
    static void setCurrentPeriodicLessonTypeProvider(std::function<int()> provider);
    static QString getCurrentPeriodicLessonTableName() { return getPeriodicLessonTableNameForType(getCurrentPeriodicLessonType()); }
    static QString getCurrentPeriodicLessonQuizTableName() { return getPeriodicLessonQuizTableNameForType(getCurrentPeriodicLessonType()); }
    static QString getCurrentPeriodicQuizTableName() { return getPeriodicQuizTableNameForType(getCurrentPeriodicLessonType()); }
    static QString getCurrentPeriodicLessonsCompletedTableName()
    {
        return getPeriodicLessonsCompletedTableNameForType(getCurrentPeriodicLessonType());
    }
    // The key ("date") of the periodic lesson of the type stored now: the first row of its lesson
    // table; null when none is stored.
    static QString latestDateStringForLessonWithType(int type);
    // The server's id of the stored periodic lesson of the type; 0 when none is stored.
    static int getPeriodicLessonDatabaseIdWithType(int type);

    // ---- User-database table helpers ----
    // Table and column names must be the code's own constants: they cannot be bound.
    static bool tableExists(const QString &table);
    static bool table(const QString &table, const QString &hasColumn);
    // 0 "INTEGER", 1 "REAL", 2 "TEXT", 3 and 4 "NUMERIC", else null.
    static QString getNameForColumnType(int type);
    static bool addColumn(const QString &column, const QString &table, int type);
    // A null default writes "DEFAULT NULL".
    static bool addColumn(const QString &column, const QString &table, int type, bool isNullable, bool hasDefaultValue,
                          const QString &defaultValue);
    static QString addColumnStatement(const QString &column, const QString &table, int type, bool isNullable,
                                      bool hasDefaultValue, const QString &defaultValue);

    // ---- Difficulty names ----
    // "beginner" for 0 and 1, "intermediate" for 2, "advanced" for 3, null otherwise.
    static QString getEnglishDifficultyLevelName(int level);
    // "SETTING_BEGINNER" for 0 and 1, "SETTING_INTERMEDIATE" for 2, "SETTING_ADVANCED" for 3.
    static QString getKeyForDifficultyLevelName(int level);
    // That key's text in the mother language (null for other levels).
    static QString getDifficultyLevelName(int level);

    // ---- Notification permission ----
    // 0 not shown yet, 1 accepted, 2 declined.
    static int getNotificationsAlertStateFor(const QString &key);
    static int getCustomNotificationsAlertState();   // "cNAS"
    static int getStandardNotificationsAlertState(); // "sNAS"
    // The system allows the app's alerts.
    static bool isNotificationsEnabled();
    static bool shouldRequestNotificationsPermissions();
    // The system prompt; when granted, also registers for pushed notifications.
    static void showStandardNotificationsAlert();

    // The app's own alert before the system prompt: texts already localised; the presenter calls
    // `tapped` with true for the accept (cancel) button and false for the deny button.
    struct NotificationsAlert
    {
        QString title;
        QString message;
        QString acceptButton;
        QString denyButton;
    };
    using NotificationsAlertPresenter = std::function<void(const NotificationsAlert &alert, std::function<void(bool accepted)> tapped)>;
    // What the permission flow needs of other subsystems; the start-up fills it.
    struct NotificationsServices
    {
        NotificationsAlertPresenter presentAlert;             // unset: the alert is only logged, no tap comes
        std::function<int()> standardAlertState;              // unset: getStandardNotificationsAlertState()
        std::function<void(int state)> setCustomAlertState;   // the installation analytics' custom alert state
        std::function<void()> saveInstallationAnalytics;      // after any tap
    };
    static void setNotificationsServices(NotificationsServices services);

    // Asks with the app's alert first (see NotificationsServices); `completion` may be null.
    static void showNotificationsRequestAlertIn(std::function<void(bool enabled)> completion);

    // ---- Daily reminder ----
    // Each setter writes the user defaults to storage at once.
    static void setLocalNotificationsEnabled(bool enabled);
    // The stored choice; when none is stored, whether no permission request is pending.
    static bool isLocalNotificationsEnabled();
    static void setLocalNotificationsScheduled(bool scheduled);
    static bool isLocalNotificationsScheduled();
    // The first fire date of the reminder; on first use a random evening time is drawn and stored.
    static QDateTime getLocalNotificationsTime();
    // Stores the time's hour and minute and a day offset of 0.
    static void setLocalNotificationsTime(const QDateTime &time);
    static void setLocalNotificationsDayOffset(int offset);
    static void scheduleLocalNotifications();
    static void scheduleLocalNotificationsAtDate(const QDateTime &date);
    static void removeLocalNotifications();
    // The random source of Util's draws (the first reminder time, the brain-map dot of new
    // words): a whole number in [0, bound). Null restores the system's generator.
    static void setRandomSource(std::function<int(int bound)> source);
    // A draw from that source, in [0, bound); 0 for a bound below 1.
    static int getRandomNumberBelow(int bound);

    // ---- Learned words (defined with the progress code, src/progress/) ----
    // The store itself never calls these: its migrations reach them through
    // MigrationManager::Services. A text resource item is a row with "word_id", "category_id",
    // "mother_text", "target_text" and "english_text" (content tables of the mother, the target
    // language and English); items without an English text drop out. Screen sources: 0 lesson,
    // 1 first-run tutorial, 2 daily lesson, 3 weekly lesson, 4 conversation, 5 vocabulary.

    // What the learned words need of the screens above them; the start-up fills it.
    struct LearnedWordsServices
    {
        std::function<bool()> isTutorialIntro;           // the first-run tutorial lesson runs; unset: no
        std::function<QList<QVariantMap>()> tutorialIntroItems; // its quiz items ("word_id", "other_word_list"); unset: none
    };
    static void setLearnedWordsServices(LearnedWordsServices services);

    static SQLRows getTextResourcesFromTutorialIntro();
    static SQLRows getTextResourcesFromLesson(int lesson, int targetLanguage);
    // The stored daily (type 0) or weekly (type 1) lesson of that key (user database).
    static SQLRows getTextResourcesFromPeriodicLessonWithDate(const QString &date, int targetLanguage, int type);
    // The daily lesson of that key shipped in the content database; no value without one.
    static std::optional<SQLRows> getStaticTextResourcesFromDailyLesson(const QString &date, int targetLanguage);
    // The conversation's lines, or one line; the conversation stands in "category_id".
    static SQLRows getTextResourcesFromConversation(int conversation, int targetLanguage);
    static SQLRows getTextResourcesFromConversationItemId(int conversationItem, int targetLanguage);
    static SQLRows getTextResourcesFromVocabulary(int vocabulary, int targetLanguage);
    // One item in the current languages.
    static SQLRows getTextResourcesFromWordId(int wordId, int categoryId);
    // The word ids of quiz rows or items, in order without repeats: each one's "word_id", then the
    // ids of its "other_word_list" (split at ","). Anything that is not a whole number is dropped.
    static QList<qint64> combineWordAndOtherWordsIds(const SQLRows &quizRows);
    static QList<qint64> combineWordAndOtherWordsIds(const QList<QVariantMap> &quizItems);

    // The adders record a unit's items as learned and place them on the brain map. Each returns
    // {"wordIds", "areaIndex", "dotIndex", "addedLearnedWordsCount", "addedLearnedPhrasesCount",
    // "totalLearnedWordsCount", "totalLearnedPhrasesCount"}, or no value when it had no unit to
    // add. A unit's writes and its "text_resources_computed" mark are one step: when a write fails
    // none of them is kept and the result counts nothing as added and no dot.
    static std::optional<QVariantMap> addLearnedTextResourcesFromTutorialIntro();
    static std::optional<QVariantMap> addLearnedTextResourcesFromLesson(int lesson, int targetLanguage);
    // The periodic lesson of the type stored now, in the current target language (the id is not used).
    static std::optional<QVariantMap> addLearnedTextResourcesFromPeriodicLessonWithId(int periodicLessonId, int type);
    // The stored lesson of the key or else the shipped daily lesson of that key; neither: no value,
    // nothing added or marked.
    static std::optional<QVariantMap> addLearnedTextResourcesFromPeriodicLessonWithDate(const QString &date, int targetLanguage, int type);
    static std::optional<QVariantMap> addLearnedTextResourcesFromConversation(int conversation, int conversationItem, int targetLanguage);
    static std::optional<QVariantMap> addLearnedTextResourcesFromVocabulary(int vocabulary, int targetLanguage);
    static std::optional<QVariantMap> addLearnedTextResourcesFromScreen(int screenSource, int categoryId, int wordId);
    // The common step of the adders (it writes; the caller holds the step together).
    static QVariantMap addLearnedTextResources(const SQLRows &items, int screenSource, int targetLanguage, int sourceId);
    // Places one item in a dot unless that area has it already; {"areaIndex", "dotIndex"} of the
    // new row, of the word's one row when it is placed already, or no value.
    static std::optional<QVariantMap> addWordToBrainMap(int wordId, int area, int dotIndex, int targetLanguage, int categoryId,
                                                        int unitId);
    // Whether a finished lesson, a recorded conversation line or a finished vocabulary of the
    // language still waits for its items to be added.
    static bool isTextResourcesNotComputedInTargetLanguage(int targetLanguage);
    // The catch-up: adds the items of every finished unit of the language still unmarked, in one
    // transaction. One runs at a time: a call while another runs returns false at once and does
    // nothing; false too when the transaction cannot begin or commit.
    static bool addLearnedTextResourcesForTargetLanguage(int targetLanguage);
};
