// The recorded lines of a language grouped per conversation, as the server receives them.

#include "store/StoreTestSupport.h"

#include "conversations/records/ConversationItemRecorded.h"
#include "store/schema/SQLite.h"

#include <QJsonArray>

using namespace storetest;

namespace {

// The fixture's content has conversation 1 with lines 10, 11, 12 (sentences 1, 2, 4); here
// conversation 2 also says sentence 4 (line 20) and sentence 5 (line 21).
class RecordedLines : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        sqlite::Database content;
        ASSERT_TRUE(content.open(resources_ + QLatin1Char('/') + ZivSQLiteHelper::contentDatabaseFileName(),
                                 QByteArray(ZivSQLiteHelper::kPassphrase)));
        ASSERT_TRUE(content.exec(QStringLiteral("INSERT INTO dialogue_item VALUES (20, 2, 4), (21, 2, 5)")));
        content.close();
        openBoth();
        MigrationRunner::setAppVersion(QStringLiteral("5.6"));
        MigrationManager::sharedManager().runMigrations();
    }
    static void record(int language, int conversation, int item, int sentence)
    {
        ConversationItemRecorded line;
        line.setTargetLanguage(language);
        line.setConversationId(conversation);
        line.setConversationItemId(item);
        line.setWordId(sentence);
        ASSERT_TRUE(line.saveObject());
    }
    static QJsonObject group(int language, int conversation, QJsonArray items)
    {
        return {{"target_language_id", language}, {"dialogue_id", conversation}, {"items", items}};
    }
};

} // namespace

TEST_F(RecordedLines, GroupedUnderTheConversationEachLineWasRecordedIn)
{
    record(2, 1, 12, 4);
    record(2, 1, 10, 1);
    record(2, 1, 99, 77); // a sentence that is no line of the conversation
    record(2, 2, 21, 5);
    record(4, 1, 11, 2); // another language
    // Sentence 4 is also a line of conversation 2, but it was recorded in conversation 1 only.
    EXPECT_EQ(ConversationItemRecorded::getAllConversationItemsRecordedForLanguage(2),
              QList<QJsonObject>({group(2, 1, {1, 4}), group(2, 2, {5})}));
    EXPECT_EQ(ConversationItemRecorded::getAllConversationItemsRecordedForLanguage(4), QList<QJsonObject>({group(4, 1, {2})}));
}

TEST_F(RecordedLines, ASentenceRecordedInTwoConversationsIsListedUnderEachOnce)
{
    record(2, 2, 20, 4);
    record(2, 1, 12, 4);
    record(2, 1, 12, 4); // a twin row of the same line is still one item
    EXPECT_EQ(ConversationItemRecorded::getAllConversationItemsRecordedForLanguage(2),
              QList<QJsonObject>({group(2, 1, {4}), group(2, 2, {4})}));
}

TEST_F(RecordedLines, NothingRecordedGivesNoGroup)
{
    record(2, 3, 30, 77); // only a line the content does not know
    EXPECT_TRUE(ConversationItemRecorded::getAllConversationItemsRecordedForLanguage(2).isEmpty());
    EXPECT_TRUE(ConversationItemRecorded::getAllConversationItemsRecordedForLanguage(4).isEmpty());
    EXPECT_TRUE(ConversationItemRecorded::getAllConversationItemRecordedWordIdsForLanguage(4).isEmpty());
}

TEST_F(RecordedLines, LinesRecordedSinceAnUpgradeAreSentBesideTheCarriedOverOnes)
{
    // The older table ships with every user database and stays after its lines were carried over:
    // the lines recorded since must reach the server all the same.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
        QStringLiteral("INSERT INTO dialogue_complete (dialogue_id, sentence_id, language_id) VALUES (11, 2, 2)")));
    record(2, 1, 11, 2); // carried over
    record(2, 1, 10, 1); // recorded since
    EXPECT_EQ(ConversationItemRecorded::getAllConversationItemRecordedWordIdsForLanguage(2), QStringList({"2", "1"}));
    EXPECT_EQ(ConversationItemRecorded::getAllConversationItemsRecordedForLanguage(2), QList<QJsonObject>({group(2, 1, {1, 2})}));
}
