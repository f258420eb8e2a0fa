// The vocabulary quiz on vocabularies the sample course does not have: empty, a single word, words
// without their rows. Each test edits a copy of the course's content database that the app then
// finds first.
#include "VocabularyQuizTestSupport.h"

#include "kit/services/Analytics.h"
#include "store/schema/SQLite.h"

#include <QTemporaryDir>

using namespace quiztest;

namespace {

class EditedCourse : public QuizTest
{
protected:
    // Statements run on the copy before the databases open.
    virtual QStringList edits() const = 0;

    void SetUp() override
    {
        ASSERT_TRUE(copy_.isValid());
        const QString original = kit::AppPaths::pathForResource(ZivSQLiteHelper::contentDatabaseFileName());
        ASSERT_FALSE(original.isEmpty()) << "build the course first";
        const QString edited = copy_.filePath(ZivSQLiteHelper::contentDatabaseFileName());
        ASSERT_TRUE(QFile::copy(original, edited));
        QFile(edited).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        {
            sqlite::Database db;
            ASSERT_TRUE(db.open(edited, QByteArray(ZivSQLiteHelper::kPassphrase))) << qPrintable(db.error());
            for (const QString &edit : edits())
                ASSERT_TRUE(db.run({edit, {}})) << qPrintable(db.error());
        }
        directories_ = kit::AppPaths::resourceDirectories();
        kit::AppPaths::setResourceDirectories(QStringList{copy_.path()} + directories_);
        QuizTest::SetUp();
    }
    void TearDown() override
    {
        QuizTest::TearDown();
        kit::AppPaths::setResourceDirectories(directories_);
    }

    static QStringList events()
    {
        QStringList names;
        for (const auto &call : kit::Analytics::shared().callsNamed(QStringLiteral("logEvent")))
            names << call.arguments.value(0).toString();
        return names;
    }

    QTemporaryDir copy_;
    QStringList directories_;
};

class EmptyVocabulary : public EditedCourse
{
protected:
    QStringList edits() const override { return {QStringLiteral("DELETE FROM vocabulary WHERE category_id = 2")}; }
};

TEST_F(EmptyVocabulary, ShowsNoCardReportsTheBugAndStillQuits)
{
    open();
    EXPECT_TRUE(quiz_->allCards().isEmpty());
    EXPECT_EQ(quiz_->currentCardView(), nullptr);
    EXPECT_TRUE(events().contains(QStringLiteral("Bug: VocabularyViewController: viewDidLoad"))) << events().join(" | ").toStdString();
    // Nothing to answer: a stray exit changes nothing.
    quiz_->checkUserAnswer(true);
    clock_.advance(3);
    EXPECT_EQ(ControllerManager::sharedManager().currentLivesCount(), 5);
    EXPECT_EQ(quiz_->presentedViewController(), nullptr);

    kit::testing::Driver(*window_).tap(quiz_->quitBtn());
    ASSERT_EQ(kit::AlertView::visibleAlerts().size(), 1u);
    kit::testing::Driver(*window_).tap(kit::AlertView::visibleAlerts().front()->buttonView(1));
    clock_.advance(1);
    EXPECT_EQ(root_->presentedViewController(), nullptr);
    EXPECT_TRUE(log_->finished());
}

class OneWordVocabulary : public EditedCourse
{
protected:
    QStringList edits() const override { return {QStringLiteral("DELETE FROM vocabulary WHERE category_id = 2 AND word_id <> 5201")}; }
};

// No other word can be the wrong answer: the draw gives up after ten rejections and keeps the last.
TEST_F(OneWordVocabulary, TheWrongWordDrawEndsAndTheWordCanBeLearnt)
{
    open();
    ASSERT_EQ(quiz_->allAnswers().size(), 1);
    EXPECT_EQ(current().value(VocabularyViewController::kRandWrongWordId).toInt(), 5201);
    answer(true);
    ASSERT_EQ(quiz_->allAnswers().size(), 1);
    EXPECT_TRUE(current().value(VocabularyViewController::kReverse).toBool());
    answer(true);
    ASSERT_NE(completeScreen(), nullptr);
    EXPECT_EQ(completeScreen()->plusScore(), 13);
}

class MissingWordRows : public EditedCourse
{
protected:
    // "apple" has no German row, "banana" no English one.
    QStringList edits() const override
    {
        return {QStringLiteral("DELETE FROM word_sentence_de WHERE id = 5201"), QStringLiteral("DELETE FROM word_sentence_en WHERE id = 5202")};
    }
};

TEST_F(MissingWordRows, LeaveTheirLabelsEmptyAndCountAsDifferentTexts)
{
    open();
    auto text = [](KSCardView *card, int tag) { return qobject_cast<kit::Label *>(card->viewWithTag(tag))->text(); };
    for (int i = 0; i < quiz_->allAnswers().size(); ++i) {
        const QVariantMap record = quiz_->allAnswers().at(i);
        KSCardView *card = quiz_->allCards().at(i);
        const int word = record.value(VocabularyViewController::kTargetWordId).toInt();
        const int rightTag = record.value(VocabularyViewController::kIsTopCorrectAnswer).toBool() ? 100 : 102;
        if (word == 5201) {
            EXPECT_EQ(text(card, 101), QStringLiteral("apple"));
            EXPECT_TRUE(text(card, rightTag).isEmpty());
        }
        if (word == 5202) {
            EXPECT_TRUE(text(card, 101).isEmpty());
            EXPECT_EQ(text(card, rightTag), QStringLiteral("die Banane"));
        }
        // A missing text never equals the other word's, so the two may be each other's wrong word.
        EXPECT_NE(record.value(VocabularyViewController::kRandWrongWordId).toInt(), word);
    }
}

} // namespace
