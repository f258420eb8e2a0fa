#pragma once

// The unit review on a copy of the built sample course (so that a test may add lessons or take
// rows away) and a migrated user database, with category 2's pictures and audio unpacked where a
// finished download leaves them. Three lessons of our own sit beside the sample's:
// - 9001: picture quizzes only (types 0, 7, 9, 6) over food words, one of them the sentence
//   5255 "I don't eat meat." / "Ich esse kein Fleisch.", whose verb is in both texts;
// - 9002: one picture quiz whose alternatives hold the verb sentence 5255, an empty part and an
//   id without resource;
// - 9003: one phrase only, a unit too short to fill the list.

#include "server/ServerTestSupport.h"
#include "support/CourseIds.h"
#include "support/LogCapture.h"
#include "support/Screenshots.h"

#include "AppServices.h"
#include "kit/BuildConfig.h"
#include "shell/ControllerManager.h"
#include "store/ArchiveExtractor.h"
#include "store/MultiLang.h"
#include "store/PhraseItem.h"
#include "store/Util.h"
#include "store/VerbItem.h"
#include "store/ZivSQLiteHelper.h"
#include "store/schema/LanguageTable.h"
#include "store/schema/SQLite.h"
#include "vocabulary/LearningUnitReviewPhraseTableViewCell.h"
#include "vocabulary/LearningUnitReviewVerbTableViewCell.h"
#include "vocabulary/LearningUnitReviewViewController.h"
#include "vocabulary/WordCloudView.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Device.h"
#include "kit/scrolling/TableView.h"
#include "kit/testing/Driver.h"
#include "kit/views/Window.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace reviewtest {

using Device = kit::Device::Class;
using courseids::kCafe;
using courseids::kFood;
constexpr int kPictureLesson = 9001;
constexpr int kAlternativesLesson = 9002;
constexpr int kShortLesson = 9003;
// "I don't eat meat." and the block of "to eat".
constexpr int kEatSentence = 5255;
constexpr int kEatBlock = 1978;

template <class Item>
QList<int> idsOf(const QList<std::shared_ptr<Item>> &items)
{
    QList<int> ids;
    for (const auto &item : items)
        ids << item->wordId();
    return ids;
}

class ReviewTest : public servertest::ServerTest
{
protected:
    bool onSampleCourse() const override { return true; }

    void SetUp() override
    {
        appResources_ = kit::AppPaths::resourceDirectories();
        const QString own = kit::AppPaths::dataDirectory() + QStringLiteral("/sample-course");
        QDir().mkpath(own);
        for (const QString &name : {ZivSQLiteHelper::contentDatabaseFileName(), ZivSQLiteHelper::userDatabaseFileName()}) {
            const QString built = kit::AppPaths::pathForResource(name);
            ASSERT_FALSE(built.isEmpty()) << "build the course first";
            ASSERT_TRUE(QFile::copy(built, own + QLatin1Char('/') + name));
        }
        kit::AppPaths::setResourceDirectories(QStringList{own} + appResources_);
        writeOwnLessons();
        servertest::ServerTest::SetUp();
        AppServices::install();
        savedDevice_ = kit::Device::current();
    }
    void TearDown() override
    {
        close();
        kit::Device::setCurrent(savedDevice_);
        servertest::ServerTest::TearDown();
        kit::AppPaths::setResourceDirectories(appResources_);
    }

    static void addLesson(int lesson, int firstQuiz, const QList<std::tuple<int, int, QString>> &quizzes)
    {
        QList<SQLStatement> statements{{QStringLiteral("INSERT INTO lesson (id, category_id, name) VALUES (?, ?, ?)"), {lesson, kFood, QStringLiteral("own")}}};
        int quiz = firstQuiz;
        for (const auto &[type, word, others] : quizzes) {
            statements << SQLStatement{QStringLiteral("INSERT INTO quiz (id, word_id, quiz_type, other_word_list, b) VALUES (?, ?, ?, ?, 0)"),
                                       {quiz, word, type, others.isNull() ? QVariant() : QVariant(others)}};
            statements << SQLStatement{QStringLiteral("INSERT INTO lesson_quiz (lesson_id, quiz_id) VALUES (?, ?)"), {lesson, quiz}};
            ++quiz;
        }
        storetest::changeContent(statements);
    }

    static void writeOwnLessons()
    {
        addLesson(kPictureLesson, 90010,
                  {{0, 5201, QStringLiteral("5202,5203")}, {7, 5204, QStringLiteral("5205")}, {9, kEatSentence, QString()},
                   {6, 5206, QStringLiteral("5201")}});
        addLesson(kAlternativesLesson, 90020, {{0, 5201, QStringLiteral("5255,,99999, 5202")}});
        addLesson(kShortLesson, 90030, {{1, 5253, QString()}});
    }

    // The category's archive unpacked as a finished download leaves it.
    static void unpackCategory(int category)
    {
        const QString archive = QStringLiteral(ZENTRA_SERVER_FILES "/resources/resources_%1_%2.zip")
                                    .arg(MultiLang::getTargetLanguageShortDesc())
                                    .arg(category);
        ASSERT_TRUE(ArchiveExtractor::extractArchive(archive, Util::downloadableContentPathFor(QStringLiteral("Downloads"))).succeeded())
            << qPrintable(archive);
    }

    // The review presented without animation over a plain root, after it has appeared and its
    // cloud has zoomed in.
    LearningUnitReviewViewController *open(int type, int unitId, int category = kFood, Device device = Device::Phone)
    {
        close();
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        root_ = std::make_shared<kit::ViewController>();
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        screen_ = std::make_shared<LearningUnitReviewViewController>();
        screen_->setCategoryId(category);
        screen_->setLearningUnitType(type);
        screen_->setLearningUnitId(unitId);
        root_->presentViewController(screen_, false);
        clock_.advance(1);
        return screen_.get();
    }

    // The screen, its root and the window go, in that order.
    void close()
    {
        screen_.reset();
        root_.reset();
        window_.reset();
        clock_.advance(1);
    }

    kit::TableView *list() const { return screen_->tableViewReviewItems(); }

    // The visible row of that section showing the item, or nullptr.
    template <class Cell>
    Cell *rowFor(int section, int wordId) const
    {
        for (kit::TableViewCell *cell : list()->visibleCells()) {
            const auto path = list()->indexPathForCell(cell);
            auto *row = qobject_cast<Cell *>(cell);
            if (!row || !path || path->section != section)
                continue;
            if constexpr (std::is_same_v<Cell, LearningUnitReviewVerbTableViewCell>) {
                if (row->verbItem() && row->verbItem()->wordId() == wordId)
                    return row;
            } else if (row->phraseItem() && row->phraseItem()->wordId() == wordId) {
                return row;
            }
        }
        return nullptr;
    }

    // Scrolls the list so that the section's first row is at the list's top.
    void scrollToSection(int section)
    {
        list()->scrollToRowAtIndexPath(kit::IndexPath{section, 0}, kit::TableView::ScrollPosition::Top, false);
        clock_.advance(0);
    }

    QStringList appResources_;
    Device savedDevice_ = Device::Phone;
    std::unique_ptr<kit::Window> window_;
    std::shared_ptr<kit::ViewController> root_;
    std::shared_ptr<LearningUnitReviewViewController> screen_;
};

} // namespace reviewtest
