#pragma once

// The conversation screen on the built sample course (conversation 5 of the café, six lines), opened
// as the category page opens it: the attempt's log of unit type 5 current, time counting under
// source 4, the screen presented. A guest on the local server receives the logs. The microphone
// plays a spoken line in; time runs on the virtual clock.

#include "server/LocalServerTest.h"
#include "support/Alerts.h"
#include "support/CourseIds.h"
#include "support/MediaFixtures.h"
#include "support/Screenshots.h"
#include "support/SpokenAudio.h"

#include "AppServices.h"
#include "conversations/ConversationCardViewController.h"
#include "conversations/ConversationControlsViewController.h"
#include "conversations/ConversationViewController.h"
#include "conversations/records/ConversationItemRecorded.h"
#include "progress/LearningUnitLog.h"
#include "server/TimeSpentManager.h"
#include "shell/ControllerManager.h"
#include "speech/AudioMng.h"
#include "store/ArchiveExtractor.h"
#include "store/CoachMark.h"
#include "store/MultiLang.h"
#include "store/PreferencesManager.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "store/schema/LanguageTable.h"

#include "kit/BuildConfig.h"
#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/media/AudioSession.h"
#include "kit/speech/MicrophoneInput.h"
#include "kit/screens/AlertView.h"
#include "kit/testing/Driver.h"
#include "kit/views/Window.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace screentest {

using Device = kit::Device::Class;
using courseids::kCafe;
inline constexpr int kConversation = courseids::kCafe;
constexpr int kLines = 6;
// The sentences of conversation 5, in line order.
constexpr int kSentences[kLines] = {8103, 10044, 9177, 10223, 10224, 9361};

class ScreenTest : public servertest::LocalServerTest
{
protected:
    bool onSampleCourse() const override { return true; }
    void SetUp() override
    {
        servertest::LocalServerTest::SetUp();
        AppServices::install();
        savedDevice_ = kit::Device::current();
        MultiLang::setMotherLanguage(LanguageTable::kEnglish);
        MultiLang::setTargetLanguage(LanguageTable::kGerman);
        kit::UserDefaults::standard().removeObjectForKey(QStringLiteral("isBackgroundMusicOn"));
        registerGuest();
    }
    void TearDown() override
    {
        dismissAlerts();
        kit::AudioSession::shared().setRecordPermission(kit::AudioSession::RecordPermission::Granted);
        kit::MicrophoneInput::setTestInputFile(QString());
        // Let a conversion still running end before its files go.
        settleOn(clock_, [this] { return !screen_ || !screen_->isConverting(); });
        screen_.reset();
        root_.reset();
        driver_.reset();
        window_.reset();
        clock_.advance(1);
        AudioMng::sharedInstance().stopAudio();
        AudioMng::sharedInstance().stopBackgroundAudio();
        ControllerManager::sharedManager().setCurrentLearningUnitLog(nullptr);
        ControllerManager::sharedManager().setIsTutorialIntro(false);
        ControllerManager::sharedManager().setIsTutorialIntroSkipped(false);
        ControllerManager::sharedManager().resetControllers();
        kit::UserDefaults::standard().removeObjectForKey(QStringLiteral("isBackgroundMusicOn"));
        kit::Device::setCurrent(savedDevice_);
        servertest::LocalServerTest::TearDown();
    }


    // The four hints done, but those still to show.
    static void setHintsDone(const QList<int> &pending)
    {
        for (int id = ConversationViewController::kRecordCoachMark; id <= ConversationViewController::kPlayAllControlCoachMark; ++id) {
            CoachMark mark = CoachMark::getCoachMarkById(id);
            mark.setDone(!pending.contains(id));
            mark.saveObject();
        }
    }

    static ConversationItemRecorded lineRecord(int index, int conversation = kConversation)
    {
        const SQLRows lines = MultiLang::getItemsOfConversation(conversation);
        ConversationItemRecorded record;
        record.setTargetLanguage(int(MultiLang::getTargetLanguage()));
        record.setConversationId(conversation);
        record.setConversationItemId(lines.at(index).value(QStringLiteral("id")).toInt());
        record.setWordId(lines.at(index).value(QStringLiteral("sentence_id")).toInt());
        return record;
    }

    // A real MP3 of a short tone where a recorded line keeps it.
    void writeRecording(const ConversationItemRecorded &record, double seconds = 1.0)
    {
        const QString path = record.getFilePath();
        QFile::remove(path);
        ASSERT_FALSE(MediaFixtures::makeTone(path, seconds).isNull());
    }

    // The first `storedRows` lines have a row, the first `recordedFiles` an MP3.
    void prepareLines(int recordedFiles, int storedRows)
    {
        for (int i = 0; i < std::max(recordedFiles, storedRows); ++i) {
            ConversationItemRecorded record = lineRecord(i);
            if (i < storedRows) {
                ASSERT_TRUE(record.saveObject());
            }
            if (i < recordedFiles)
                writeRecording(record);
        }
    }

    // The café's archive unpacked as a finished download leaves it: the lines' audio, the
    // background picture and sound.
    static void unpackCafe()
    {
        const QString archive = QStringLiteral(ZENTRA_SERVER_FILES "/resources/resources_%1_%2.zip")
                                    .arg(MultiLang::getTargetLanguageShortDesc())
                                    .arg(kCafe);
        ASSERT_TRUE(ArchiveExtractor::extractArchive(archive, Util::downloadableContentPathFor(QStringLiteral("Downloads"))).succeeded())
            << qPrintable(archive);
    }

    // As the category page opens it; the hints are done but the pending ones.
    void open(int recordedFiles = 0, int storedRows = 0, Device device = Device::Phone, int conversationIndex = 1,
              const QList<int> &pendingHints = {}, int conversation = kConversation)
    {
        kit::Device::setCurrent(device);
        setHintsDone(pendingHints);
        unpackCafe();
        prepareLines(recordedFiles, storedRows);
        window_ = std::make_unique<kit::Window>(device);
        root_ = std::make_shared<kit::ViewController>();
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        log_ = std::make_shared<LearningUnitLog>();
        log_->setTargetLanguage(int(MultiLang::getTargetLanguage()));
        log_->setUnitType(5);
        log_->setUnitId(QString::number(conversation));
        log_->setDifficultyLevel(1);
        log_->saveObject();
        ControllerManager::sharedManager().setCurrentLearningUnitLog(log_);
        TimeSpentManager &time = TimeSpentManager::sharedTimeSpentManager();
        time.setCategoryId(kCafe);
        time.setScreenSource(4);
        time.start();
        screen_ = std::make_shared<ConversationViewController>();
        if (conversationIndex > 0)
            screen_->setConversationIndex(conversationIndex);
        screen_->setCategoryLessonId(kCafe, conversation, true);
        root_->presentViewController(screen_, false);
        driver_ = std::make_unique<kit::testing::Driver>(*window_);
        // The current card has grown and played its line.
        clock_.advance(1.5);
    }

    ConversationCardViewController *card(int index) const { return screen_->getConversationCardViewControllerAtIndex(index); }
    ConversationControlsViewController *controls() const { return screen_->conversationControlsViewController(); }
    QPointF centerOf(kit::View *view) const { return driver_->centerOf(view); }
    // What the sound player plays now, by file name; empty when nothing.
    static QString playing()
    {
        AudioMng &audio = AudioMng::sharedInstance();
        kit::AudioPlayer *player = audio.getAudioPlayer();
        return player && audio.isPlayingAudio() ? QFileInfo(player->path()).fileName() : QString();
    }

    // Holds the record button for `seconds` while the microphone says `wav`, then lets the
    // conversion finish.
    void hold(double seconds, const QString &wav = QString())
    {
        if (!wav.isEmpty())
            kit::MicrophoneInput::setTestInputFile(wav);
        const QPointF at = centerOf(controls()->buttonRecord());
        driver_->touchDown(at);
        // Short presses in one step, so that their length is exact.
        advance(clock_, seconds, seconds <= 1 ? seconds : 0.1);
        driver_->touchUp(at);
        clock_.advance(0);
        ASSERT_TRUE(settleOn(clock_, [this] { return !screen_->isConverting(); }));
    }

    QString spokenLine()
    {
        if (spoken_.isEmpty())
            spoken_ = testsupport::speakToWav(QStringLiteral("Ein Kaffee, bitte."), QStringLiteral("line.wav"));
        EXPECT_FALSE(spoken_.isNull()) << "espeak-ng";
        return spoken_;
    }

    static int storedRows()
    {
        return ConversationItemRecorded::getConversationItemRecordedCountByLanguage(int(MultiLang::getTargetLanguage()), kConversation);
    }

    // The learning-unit logs the server received, as "<unit type> <unit id> <done>".
    QStringList sentLogs()
    {
        QStringList logs;
        for (const QJsonObject &log : LocalServerTest::sentLogs())
            logs << QStringLiteral("%1 %2 %3")
                        .arg(log.value(QStringLiteral("unit_type")).toInt())
                        .arg(log.value(QStringLiteral("unit_id")).toString())
                        .arg(log.value(QStringLiteral("done")).toVariant().toBool() ? 1 : 0);
        return logs;
    }

    std::unique_ptr<kit::Window> window_;
    std::shared_ptr<kit::ViewController> root_;
    std::shared_ptr<ConversationViewController> screen_;
    std::unique_ptr<kit::testing::Driver> driver_;
    std::shared_ptr<LearningUnitLog> log_;
    Device savedDevice_ = Device::Phone;
    QString spoken_;
};

} // namespace screentest
