/*
 * Gives a word cloud test its surroundings: a fixture with a freshly migrated store, forty known
 * words, a window and a virtual clock, and a host that plays both brain map and chrome. SetUp
 * writes the words before the store is opened, then migrates, sets the languages and puts up a
 * window. makeCloud builds a cloud in that window and wires it to the host and the delegate. Tests
 * steer the cloud through the host's flags, advance the clock to run its timers and animations,
 * and read back what host and delegate have recorded.
 */
#pragma once

// A word cloud in a phone window on a migrated user database and a content database of our own
// words, with a stand-in for the brain map and its chrome that records what the cloud tells them.

#include "store/StoreTestSupport.h"

#include "support/MediaFixtures.h"

#include "kit/foundation/Device.h"
#include "kit/foundation/Timer.h"
#include "kit/images/ImageView.h"
#include "kit/services/MotionManager.h"
#include "kit/testing/VirtualClock.h"
#include "kit/text/Label.h"
#include "kit/views/Window.h"
#include "store/MultiLang.h"
#include "store/schema/LanguageTable.h"
#include "store/schema/SQLite.h"
#include "toolkit/bars/AudioProgressView.h"
#include "toolkit/controls/LanguageToggleButton.h"
#include "vocabulary/WordButton.h"
#include "vocabulary/WordCloudBrainMap.h"
#include "vocabulary/WordCloudView.h"
#include "vocabulary/WordCloudViewDelegate.h"

#include <functional>
#include <memory>
#include <optional>

namespace wordcloudtest {

// The brain map and its chrome as the cloud sees them.
class CloudHost : public WordCloudBrainMap, public WordCloudChrome
{
public:
    bool entranceEnabled = false;
    bool entranceAnimating = false;
    bool zoomedIn = true;
    int source = 5;
    AudioProgressView *audio = nullptr;
    LanguageToggleButton *toggle = nullptr;
    // Pairs of count and maximum in the order the cloud reported them, so a test can check the
    // sequence and not just the last value.
    QList<std::pair<int, int>> totals;

    bool wordButtonsEntranceAnimationEnabled() const override { return entranceEnabled; }
    bool isWordButtonsEntranceAnimating() const override { return entranceAnimating; }
    void setIsWordButtonsEntranceAnimating(bool animating) override { entranceAnimating = animating; }
    bool isWordCloudZoomedIn() const override { return zoomedIn; }
    bool isInLessonComplete() const override { return false; }
    int screenSource() const override { return source; }
    // The host is its own chrome. The getter is const but hands out a chrome that can be changed,
    // hence the const_cast.
    WordCloudChrome *wordCloudBackgroundView() const override { return const_cast<CloudHost *>(this); }
    void updateTotalWordsWithCount(int count, int maximum) override { totals.append({count, maximum}); }
    AudioProgressView *viewAudioProgress() const override { return audio; }
    LanguageToggleButton *languageToggleButton() const override { return toggle; }
};

class CountingDelegate : public WordCloudViewDelegate
{
public:
    // A count and not a flag, so that a second call for the same entrance is noticed.
    int finished = 0;
    void wordButtonsEntranceAnimationDidFinish() override { ++finished; }
};

// Words 201-240: "word N" / "Wort N" / "wort-N", audio "N.wav"; 204 and 214 are both "dog"; 210
// is a long phrase.
class WordCloudTest : public storetest::StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // The app's own pictures stay reachable behind the test's databases.
        kit::AppPaths::setResourceDirectories(QStringList{resources_} + savedResources_);
        writeContent();
        openBoth();
        MigrationRunner::setAppVersion(QStringLiteral("5.6"));
        MigrationManager::sharedManager().runMigrations();
        MultiLang::setMotherLanguage(LanguageTable::kEnglish);
        MultiLang::setTargetLanguage(LanguageTable::kGerman);
        // The gyroscope state is static and outlives a test, so it is reset here and in TearDown;
        // a test that wants a gyroscope turns it on before makeCloud.
        kit::MotionManager::setGyroAvailableForTesting(false);
        kit::MotionManager::setRotationRateForTesting(std::nullopt);
        showWindow(kit::Device::Class::Phone);
    }
    void TearDown() override
    {
        // The cloud is given pointers to host_ and delegate_, members that are destroyed before
        // window_. Closing the window here lets the views go first; the clock then runs a second
        // for what is still pending.
        window_.reset();
        clock_.advance(1);
        kit::MotionManager::setGyroAvailableForTesting(false);
        kit::MotionManager::setRotationRateForTesting(std::nullopt);
        kit::Device::setCurrent(kit::Device::Class::Phone);
        StoreTest::TearDown();
    }

    void showWindow(kit::Device::Class device)
    {
        kit::Device::setCurrent(device);
        window_.reset();
        window_ = std::make_unique<kit::Window>(device);
        // container_ and host_.audio point to views of this window, so they are made anew together
        // with it.
        container_ = new kit::View(window_->bounds());
        container_->setBackgroundColor(QColor(0x12, 0x1a, 0x3a));
        window_->setRootView(container_);
        window_->makeKeyAndVisible();
        host_.audio = new AudioProgressView(QRectF(0, 0, 0, 3));
        container_->addSubview(host_.audio);
        host_.toggle = nullptr;
    }

    // Leaves out 214, whose text "dog" repeats 204, so the cloud shows as many words as were asked
    // for: 14 gives 201 to 213 and 215. The content ends at 240, so count may be at most 39.
    static QList<int> firstIds(int count)
    {
        QList<int> ids;
        for (int id = 201; ids.size() < count; ++id)
            if (id != 214)
                ids << id;
        return ids;
    }

    // A 300-point cloud on the brain map stand-in, built and shown; `setUp` runs before build.
    WordCloudView *makeCloud(const std::optional<QList<int>> &ids, const std::function<void(WordCloudView *)> &setUp = {})
    {
        auto *cloud = new WordCloudView(QRectF(10, 100, 300, 300));
        cloud->setDelegate(&delegate_);
        cloud->setBrainMapView(&host_);
        cloud->setCategoryId(9);
        cloud->setArea(2);
        cloud->setLearnedTextResourcesIds(ids);
        if (setUp)
            setUp(cloud);
        cloud->build();
        container_->addSubview(cloud);
        cloud->zoomInAnimated(false);
        return cloud;
    }

    // Lets a test write makeCloud({201, 202}); a cloud without a list of ids is asked for with
    // std::nullopt through the other overload.
    WordCloudView *makeCloud(std::initializer_list<int> ids, const std::function<void(WordCloudView *)> &setUp = {})
    {
        return makeCloud(std::optional<QList<int>>(QList<int>(ids)), setUp);
    }

    // The ASSERT macros return from the function on failure, so it must return void. It inserts
    // rows and creates no tables, so those have to be in the file already.
    void writeContent()
    {
        sqlite::Database db;
        ASSERT_TRUE(db.open(resources_ + QStringLiteral("/appDataCrypt.sqlite"), QByteArray(ZivSQLiteHelper::kPassphrase))) << qPrintable(db.error());
        for (int id = 201; id <= 240; ++id) {
            QString en = QStringLiteral("word %1").arg(id);
            QString de = QStringLiteral("Wort %1").arg(id);
            QString phonetic = QStringLiteral("wort-%1").arg(id);
            if (id == 204 || id == 214) {
                en = QStringLiteral("dog");
                de = QStringLiteral("der Hund");
                phonetic = QStringLiteral("der-hund");
            } else if (id == 210) {
                en = QStringLiteral("the big red apple tree");
                de = QStringLiteral("der große rote Apfelbaum");
                phonetic = QStringLiteral("der-grosse-rote-apfelbaum");
            }
            ASSERT_TRUE(db.run({QStringLiteral("INSERT INTO word_sentence_en (id, text) VALUES (?, ?)"), {id, en}})) << qPrintable(db.error());
            ASSERT_TRUE(db.run({QStringLiteral("INSERT INTO word_sentence_de (id, text, phonetic) VALUES (?, ?, ?)"), {id, de, phonetic}}))
                << qPrintable(db.error());
            ASSERT_TRUE(db.run({QStringLiteral("INSERT INTO word_sentence_resource (id, audio, image) VALUES (?, ?, '')"),
                                {id, QStringLiteral("%1.wav").arg(id)}}))
                << qPrintable(db.error());
        }
    }

    kit::testing::VirtualClock clock_{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
    std::unique_ptr<kit::Window> window_;
    kit::View *container_ = nullptr;
    CloudHost host_;
    CountingDelegate delegate_;
};

} // namespace wordcloudtest
