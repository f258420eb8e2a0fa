#pragma once

// The vocabulary quiz on the built sample course, a migrated user database with a guest account on
// the local server, in a window of the device asked for. The quiz is opened as its starters open
// it (log of unit type 4 current, started count, time counting under source 5). Draws come from a
// fixed generator, so every run deals the same cards.

#include "server/LocalServerTest.h"
#include "support/Alerts.h"
#include "support/CourseIds.h"
#include "support/Screenshots.h"

#include "AppServices.h"
#include "lesson/MainLessonCompleteViewController.h"
#include "lesson/LessonFailViewController.h"
#include "progress/GameScore.h"
#include "progress/LearningUnitLog.h"
#include "server/TimeSpentManager.h"
#include "shell/ControllerManager.h"
#include "shell/PresentedViewControllerDelegate.h"
#include "speech/AudioMng.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/schema/LanguageTable.h"
#include "toolkit/foundation/ArrayIOUtilities.h"
#include "vocabulary/KSCardView.h"
#include "vocabulary/quiz/VocabularyViewController.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/images/ImageView.h"
#include "kit/screens/AlertView.h"
#include "kit/testing/Driver.h"
#include "kit/text/Label.h"
#include "kit/views/Window.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace quiztest {

using Device = kit::Device::Class;
// Category 2 of the sample course: 14 words (5201-5214).
using courseids::kFood;
constexpr int kFoodWords = 14;
// A driver's tap lets this much time pass after the release, which is when the card is answered.
constexpr double kAfterRelease = 0.05;

struct DelegateProbe : PresentedViewControllerDelegate
{
    void viewWillDismissWithState(qint32 state) override { states << state; }
    QList<qint32> states;
};

class QuizTest : public servertest::LocalServerTest
{
protected:
    bool onSampleCourse() const override { return true; }
    void SetUp() override
    {
        servertest::LocalServerTest::SetUp();
        AppServices::install();
        savedDevice_ = kit::Device::current();
        // A small linear generator: the same deal every run, different draws within one.
        IOUtilities::setRandomSource([this](qsizetype bound) {
            seed_ = seed_ * 1103515245u + 12345u;
            return qsizetype((seed_ >> 16) % quint32(bound));
        });
        kit::UserDefaults::standard().removeObjectForKey(QStringLiteral("phonetic"));
        registerGuest();
    }
    void TearDown() override
    {
        dismissAlerts();
        quiz_.reset();
        root_.reset();
        window_.reset();
        clock_.advance(1);
        IOUtilities::setRandomSource({});
        ControllerManager::sharedManager().setCurrentLearningUnitLog(nullptr);
        ControllerManager::sharedManager().resetControllers();
        Util::setInternetConnectionActive(false);
        kit::UserDefaults::standard().removeObjectForKey(QStringLiteral("phonetic"));
        MultiLang::setTargetLanguage(LanguageTable::kGerman);
        kit::Device::setCurrent(savedDevice_);
        servertest::LocalServerTest::TearDown();
    }


    // The category's background picture where a downloaded category keeps it.
    static void installBackground(int category)
    {
        const QString source = kit::AppPaths::pathForResource(QStringLiteral("dialogue_background_1.jpg"));
        ASSERT_FALSE(source.isEmpty());
        const QString folder = MultiLang::getIAPDownloadableResourcePath(category) + QStringLiteral("/images");
        QDir().mkpath(folder);
        const QString target = folder + QStringLiteral("/") + Util::getVocabularyBackgroundNameForCategory(category);
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(source, target));
    }

    // As a starter does: presented (without animation), started, its attempt current, counted.
    void open(int category = kFood, Device device = Device::Phone, int vocabularyIndex = 1)
    {
        kit::Device::setCurrent(device);
        installBackground(category);
        window_ = std::make_unique<kit::Window>(device);
        root_ = std::make_shared<kit::ViewController>();
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        quiz_ = std::make_shared<VocabularyViewController>();
        quiz_->setVocabularyIndex(vocabularyIndex);
        quiz_->setCategoryLessonId(category, category, true);
        quiz_->setDelegate(&probe_);
        root_->presentViewController(quiz_, false);
        GameScore::setVocabularyStarted(category);
        log_ = std::make_shared<LearningUnitLog>();
        log_->setTargetLanguage(int(MultiLang::getTargetLanguage()));
        log_->setUnitType(4);
        log_->setUnitId(QString::number(category));
        log_->setDifficultyLevel(1);
        log_->saveObject();
        ControllerManager::sharedManager().setCurrentLearningUnitLog(log_);
        TimeSpentManager &time = TimeSpentManager::sharedTimeSpentManager();
        time.setCategoryId(category);
        time.setScreenSource(5);
        time.start();
        // The first card has come in.
        clock_.advance(0.6);
    }

    QVariantMap current() const { return quiz_->allAnswers().isEmpty() ? QVariantMap() : quiz_->allAnswers().first(); }
    bool currentTopIsRight() const { return current().value(VocabularyViewController::kIsTopCorrectAnswer).toBool(); }

    // A real tap on the upper or lower part of the card on screen.
    void throwCard(bool top)
    {
        KSCardView *card = quiz_->currentCardView();
        ASSERT_NE(card, nullptr);
        const QRectF frame = card->convertRect(card->bounds(), nullptr);
        const QPointF point(frame.center().x() - frame.width() / 4, top ? frame.top() + 12 : frame.bottom() - 12);
        kit::testing::Driver(*window_).tap(point);
    }
    // Answers the card on screen and lets the next one come in.
    void answer(bool right)
    {
        throwCard(right == currentTopIsRight());
        clock_.advance((right ? VocabularyViewController::kRightPause : VocabularyViewController::kWrongPause) + 0.6);
    }

    LessonFailViewController *failScreen() const
    {
        for (const auto &child : quiz_->childViewControllers())
            if (auto *fail = dynamic_cast<LessonFailViewController *>(child.get()))
                return fail;
        return nullptr;
    }
    MainLessonCompleteViewController *completeScreen() const
    {
        return dynamic_cast<MainLessonCompleteViewController *>(quiz_->presentedViewController());
    }
    // The image a star view shows, by name.
    static QString starName(const kit::ImageView *star)
    {
        for (const QString name : {"star_on", "star_off", "star_on_2_thirds", "star_on_1_third"})
            if (star->image().pixels() == kit::Image::named(Util::getImageByDevice(name)).pixels())
                return name;
        return QStringLiteral("?");
    }
    QStringList starNames() const
    {
        QStringList names;
        for (const kit::ImageView *star : quiz_->livesImageViews())
            names << starName(star);
        return names;
    }
    // A flag of a sent log, whether the server's form has it as a boolean or a number.
    static bool flag(const QJsonObject &form, const char *key) { return form.value(QLatin1String(key)).toVariant().toBool(); }
    static int userInt(const QString &sql, const QVariantList &values = {})
    {
        const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(true, SQLStatement{sql, values});
        return rows.isEmpty() ? -1 : rows.first().value(QStringLiteral("n")).toInt();
    }

    quint32 seed_ = 7;
    Device savedDevice_ = Device::Phone;
    std::unique_ptr<kit::Window> window_;
    std::shared_ptr<kit::ViewController> root_;
    std::shared_ptr<VocabularyViewController> quiz_;
    std::shared_ptr<LearningUnitLog> log_;
    DelegateProbe probe_;
};

} // namespace quiztest
