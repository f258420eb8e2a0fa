// The brain map and its dots: each dot's glow from its recorded words, the map's layout and
// lookups, the brain picture downloaded from the local server (failures, hostile archives, the
// frame loop and what stops it), the slider preview, the zoom geometry, and the chrome around the
// word cloud in the statistics tab and the result screens.

#include "CompletionTestSupport.h"
#include "support/Deadline.h"
#include "support/DevServerFixture.h"
#include "support/Screenshots.h"

#include "devserver/ZipVariants.h"
#include "progress/BrainMapDotButton.h"
#include "progress/views/BrainMapView.h"
#include "progress/views/ProgressLabelsView.h"
#include "progress/views/ProgressSlider.h"
#include "progress/views/WordCloudBackgroundView.h"
#include "server/ServerAddresses.h"
#include "server/UserManager.h"
#include "shell/ControllerManager.h"
#include "store/ArchiveExtractor.h"
#include "store/Util.h"
#include "toolkit/text/StringIOUtilities.h"
#include "vocabulary/WordCloudView.h"
#include "vocabulary/WordCloudViewDelegate.h"

#include "kit/BuildConfig.h"
#include "kit/animation/AnimationEngine.h"
#include "kit/images/ImageView.h"
#include "kit/layers/Layer.h"
#include "kit/testing/VirtualClock.h"
#include "kit/views/Window.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <set>

using namespace progresstest;
using Device = kit::Device::Class;

namespace {

// Frame n of the test picture is a 4 x 4 square whose red channel is 5n, so a shown frame names
// itself.
QByteArray framePng(int number)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    // The highest frame, 47, gives a red of 235, which still fits the channel's 255, and PNG is
    // lossless, so the number survives the trip through the archive.
    image.fill(QColor(5 * number, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Packs the numbered test frames as 01.png to 47.png, the same two-digit names installFrames
// writes. A failure to write the archive comes back as an empty array, which brainContent turns
// into its own failure.
QByteArray brainArchive()
{
    QList<devserver::zipvariants::Entry> entries;
    for (int n = 1; n <= BrainMapView::kFramesCount; ++n)
        entries.append({QStringLiteral("%1.png").arg(n, 2, 10, QLatin1Char('0')).toLatin1(), framePng(n)});
    QString error;
    return devserver::zipvariants::writeEntries(entries, &error).value_or(QByteArray());
}

// The local server's content with 47-frame brain archives.
QString brainContent(const QString &dir)
{
    // The general server content is written first, then the two brain archives, phone and pad, are
    // put in its assets folder with identical bytes. A failure at either stage returns an empty
    // string instead of the directory.
    if (DevServerFixture::writeContent(dir).isEmpty())
        return {};
    const QByteArray archive = brainArchive();
    for (const char *name : {"brain_map_1.zip", "brain_map_ipad_1.zip"}) {
        QFile file(dir + QStringLiteral("/resources-ios/v1/assets/") + QLatin1String(name));
        // The emptiness check comes first so that no file is opened for an archive that could not
        // be built; a short write counts as a failure too.
        if (archive.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(archive) != archive.size())
            return {};
    }
    return dir;
}

// The frame a picture view shows: 1 to 47, or 0 for none.
int shownFrame(const kit::ImageView *view)
{
    if (!view || view->image().isNull())
        return 0;
    // Undoes framePng's colouring: a red of 15 gives 15 / 5 = 3. Rounding absorbs a small colour
    // deviation from rendering or decoding.
    return qRound(view->image().pixels().pixelColor(0, 0).red() / 5.0);
}

// What the picture's download left in the documents folder (the frames' folder, the archive, an
// unpacking folder), relative, sorted.
QStringList documentsEntries()
{
    const QString root = IOUtilities::stringForDocumentsFolder();
    QStringList found;
    // The iterator has no Subdirectories flag, so it lists the top level alone: the frames' folder
    // counts as one entry, not as its 47 files.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        if (name.startsWith(QLatin1String("BrainMapGIF")) || name.startsWith(QLatin1String("brain_map")))
            found << name;
    }
    // QDirIterator promises no order, so the names are sorted to make comparisons with a fixed
    // list stable.
    found.sort();
    return found;
}

// Gives each test a local server with brain archives, a virtual clock that moves only on request
// or while settling, and a window created on first use. Tests put rows into brain_map_dot before
// building a map, because the dots read their words when they load.
class BrainMap : public CompletionStore
{
protected:
    // The server's options are computed from content_, so content_ has to stay declared before
    // server_: members are initialised in declaration order, and the directory must exist when
    // brainContent fills it.
    BrainMap()
        : server_(devserver::Options{.memory = true, .contentDir = brainContent(content_.path())})
    {
    }

    void SetUp() override
    {
        CompletionStore::SetUp();
        ASSERT_TRUE(server_.started());
        ServerAddresses::setServerOverride(QUrl(server_.baseUrl()));
        Util::setInternetConnectionActive(true);
    }
    void TearDown() override
    {
        // The window goes first, taking its maps with it while the server and the clock still
        // exist. The random source, server override and current device are shared by the whole
        // process, so they are put back for the next test.
        window_.reset();
        Util::setRandomSource(nullptr);
        ServerAddresses::resetServerOverride();
        kit::Device::setCurrent(Device::Phone);
        CompletionStore::TearDown();
    }

    static void addWords(int area, int dot, int count, int language = LanguageTable::kGerman)
    {
        // The counter is static and runs on across calls and tests, so two calls for the same dot
        // add up instead of repeating word ids. The ids are made up; tests that need words from
        // the course use addCourseWords.
        static int nextWord = 5000;
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
                {QStringLiteral("INSERT INTO brain_map_dot (target_language_id, area_index, dot_index, word_id) VALUES (?, ?, ?, ?)"),
                 {language, area, dot, nextWord++}}));
    }

    // The first `count` words of the course, placed in one dot.
    static void addCourseWords(int area, int dot, int count)
    {
        const SQLRows words = ZivSQLiteHelper::readFromDBForUser(
            false, SQLStatement{QStringLiteral("SELECT id FROM word_sentence_de ORDER BY id LIMIT ?"), {count}});
        // Stops early when the course has fewer words than asked for, since the dot would
        // otherwise be filled with a smaller number than the test counts on.
        ASSERT_EQ(words.size(), count);
        for (const SQLRow &word : words)
            ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
                {QStringLiteral("INSERT INTO brain_map_dot (target_language_id, area_index, dot_index, word_id, category_id) VALUES (?, ?, ?, ?, 1)"),
                 {LanguageTable::kGerman, area, dot, word.value(QStringLiteral("id"))}}));
    }

    // Creates the window on the first call and returns the same root afterwards, ignoring the
    // device argument. A test that wants another device must therefore reset window_ first. The
    // current device is set before the window so that code asking for it during construction sees
    // the right one.
    kit::View *root(Device device = Device::Phone)
    {
        if (!window_) {
            kit::Device::setCurrent(device);
            window_ = std::make_unique<kit::Window>(device);
            window_->setRootView(new kit::View(QRectF(QPointF(), kit::Device::screenSize(device))));
        }
        return window_->rootView();
    }

    // A map on the window, its dots loaded.
    BrainMapView *map(Device device = Device::Phone)
    {
        kit::View *parent = root(device);
        // The size depends on the current device, which root() has just set; calling it later
        // would lay out a pad map at phone size. The visible first dot is the sign that loading is
        // over. The check is an EXPECT because ASSERT cannot be used in a function that returns a
        // value.
        BrainMapView *brain = BrainMapView::viewWithSize(kit::Device::isPad() ? QSizeF(650, 450) : QSizeF(320, 270));
        brain->setParentView(parent);
        parent->addSubview(brain);
        EXPECT_TRUE(settleOn(clock_, [&] { return !brain->getFirstDotButton()->isHidden(); }));
        return brain;
    }

    // Waits until the map shows frame n (reads run on background threads).
    bool showsFrame(BrainMapView *brain, int n)
    {
        return settleOn(clock_, [&] { return shownFrame(brain->brainMapGIFImageView()) == n; });
    }

    // The frames' folder written directly, as a finished earlier download leaves it.
    static void installFrames(const QList<int> &skip = {})
    {
        const QString folder = BrainMapView::brainMapGIFFolderPath();
        ASSERT_TRUE(QDir().mkpath(folder));
        for (int n = 1; n <= BrainMapView::kFramesCount; ++n) {
            // A skipped number leaves a gap in the folder, which imitates an incomplete set of
            // frames without renumbering the others.
            if (skip.contains(n))
                continue;
            QFile file(QStringLiteral("%1/%2.png").arg(folder).arg(n, 2, 10, QLatin1Char('0')));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(framePng(n));
        }
    }

    // The path as the server sees it, used as the key for setting a fault; it is not a path on
    // disk.
    QString assetPath(const char *name) const { return QStringLiteral("/resources-ios/v1/assets/") + QLatin1String(name); }

    kit::testing::VirtualClock clock_{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
    QTemporaryDir content_;
    DevServerFixture server_;
    std::unique_ptr<kit::Window> window_;
};

// ---- Dots ----

struct DotSizeCase
{
    const char *name;
    int area;
    int words;
    // The expected glow width in points; 0 stands for a dot with no words, which must also refuse
    // touches.
    float size;
};

class DotSizes : public BrainMap, public ::testing::WithParamInterface<DotSizeCase>
{
};

TEST_P(DotSizes, GlowFollowsTheRecordedWordsAndTouchesFollowTheGlow)
{
    const DotSizeCase &row = GetParam();
    addWords(row.area, 2, row.words);
    addWords(row.area, 2, 40, LanguageTable::kSpanish); // another language never counts
    // The dot is asked for at 17, yet its frame is expected to be 30 x 30 in all cases, with the
    // glow centred at 15, 15. Only the glow changes with the number of words.
    BrainMapDotButton *dot = BrainMapDotButton::dotWithSize(17);
    root()->addSubview(dot);
    dot->setArea(row.area);
    dot->setIndex(2);
    dot->load();
    // The dot stops being hidden once its count has been read, and this holds for a dot without
    // words too, so the wait also works for the NoWords row.
    ASSERT_TRUE(settleOn(clock_, [&] { return !dot->isHidden(); }));

    EXPECT_NEAR(dot->initialSize(), row.size, 0.01);
    EXPECT_NEAR(dot->glowImageView()->bounds().width(), row.size, 0.01);
    EXPECT_EQ(dot->glowImageView()->center(), QPointF(15, 15));
    EXPECT_EQ(dot->frame().size(), QSizeF(30, 30));
    EXPECT_EQ(dot->isUserInteractionEnabled(), row.size > 0);
    EXPECT_TRUE(dot->glowImageView()->layer()->animationForKey(QStringLiteral("size")));

    // A preview size never gives an empty dot touches.
    dot->setDotSize(30);
    // An empty dot can look full during a slider preview, but its touches depend on the recorded
    // words and not on the size shown.
    EXPECT_EQ(dot->isUserInteractionEnabled(), row.size > 0);
}

// The expected widths follow 10 + 20 * words / full, capped at 30, with full at 30 words in area
// 0, 50 in area 2 and 25 in area 3. One conversation word gives 10 + 20 / 25 = 10.8; 31 would give
// 34.8 and are cut to 30. No words give 0, not the base of 10.
INSTANTIATE_TEST_SUITE_P(Dots, DotSizes,
                         ::testing::Values(DotSizeCase{"LessonsOneWord", 0, 1, 10 + 20.0f / 30}, DotSizeCase{"ConversationsOneWord", 3, 1, 10.8f},
                                           DotSizeCase{"ConversationsFull", 3, 25, 30}, DotSizeCase{"ConversationsOverfull", 3, 31, 30},
                                           DotSizeCase{"VocabularyHalf", 2, 25, 20}, DotSizeCase{"NoWords", 1, 0, 0}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(BrainMap, DotAtPositionIsCentredOnThePointWithADrawnGlow)
{
    // The source returns the highest value a draw can have, which makes the random glow
    // predictable: the largest size, 30. TearDown removes it again.
    Util::setRandomSource([](int bound) { return bound - 1; });
    std::unique_ptr<BrainMapDotButton> dot(BrainMapDotButton::dotAtPosition(QPointF(100, 40)));
    EXPECT_EQ(dot->center(), QPointF(100, 40));
    EXPECT_FLOAT_EQ(dot->initialSize(), 30);
    EXPECT_TRUE(dot->isHidden());
}

// ---- Layout and lookups ----

TEST_F(BrainMap, EveryAreaHoldsItsDotsAtTheirCentres)
{
    BrainMapView *brain = map();
    // The areas hold 13 + 10 + 6 + 14 = 43 dots; the slider tests count on the same total.
    const int counts[] = {13, 10, 6, 14};
    for (int area = 0; area < 4; ++area) {
        const QList<BrainMapDotButton *> dots = brain->dotButtonsInArea(area);
        ASSERT_EQ(dots.size(), counts[area]);
        const QList<QPointF> centres = BrainMapView::dotCentersInArea(area, false);
        for (int i = 0; i < dots.size(); ++i) {
            EXPECT_EQ(dots[i]->area(), area);
            EXPECT_EQ(dots[i]->index(), i);
            EXPECT_EQ(dots[i]->center(), centres[i]);
        }
    }
    // Checks the pad layout through the last dot of the last area. value() returns a default point
    // if the list is too short, so a missing dot fails the comparison instead of reading past the
    // end.
    EXPECT_EQ(BrainMapView::dotCentersInArea(3, true).value(13), QPointF(491, 197));
}

// A map of another size than its layout's keeps the layout's proportions: the dots scaled to fit,
// centred, so a map made shorter to fit a screen keeps every dot on it.
TEST_F(BrainMap, AMapOfAnotherSizeScalesItsDotsToFitCentred)
{
    // The scale is the smaller of the two side ratios against 320 x 270. For 375 x 216 these are
    // about 1.17 and 0.8, so 0.8 wins, the layout is 256 wide, and the leftover 119 points are
    // split into 59.5 on each side. For 320 x 540 the width limits the scale to 1 and 135 points
    // stay free above and below.
    const struct
    {
        QSizeF size;
        double scale;
        QPointF origin;
    } cases[] = {{QSizeF(320, 270), 1, QPointF(0, 0)},
                 {QSizeF(160, 135), 0.5, QPointF(0, 0)},
                 {QSizeF(375, 216), 0.8, QPointF((375 - 256) / 2.0, 0)},
                 {QSizeF(320, 540), 1, QPointF(0, 135)}};
    for (const auto &c : cases) {
        // Built without a window or a parent: the dots are placed on construction, so nothing has
        // to load, and the unique_ptr frees the map.
        std::unique_ptr<BrainMapView> brain(BrainMapView::viewWithSize(c.size));
        EXPECT_EQ(brain->layoutRect(), QRectF(c.origin, QSizeF(320, 270) * c.scale)) << c.size.width() << "x" << c.size.height();
        for (int area = 0; area < 4; ++area) {
            const QList<QPointF> centres = BrainMapView::dotCentersInArea(area, false);
            const QList<BrainMapDotButton *> dots = brain->dotButtonsInArea(area);
            ASSERT_EQ(dots.size(), centres.size());
            for (int i = 0; i < dots.size(); ++i) {
                EXPECT_EQ(dots[i]->center(), c.origin + centres[i] * c.scale) << area << "/" << i;
                EXPECT_TRUE(brain->bounds().contains(dots[i]->center())) << area << "/" << i;
            }
        }
    }
}

TEST_F(BrainMap, DotLookupAnswersNothingOutsideTheLists)
{
    BrainMapView *brain = map();
    const struct
    {
        // Area 2 has 6 dots, so index 6 is the first one past its end, while 13 is still the last
        // valid index in area 3. Negative values and area 4 must give null, not an access outside
        // the lists.
        int area, index;
        bool found;
    } cases[] = {{0, 0, true}, {3, 13, true}, {0, -1, false}, {2, 6, false}, {4, 0, false}, {-1, 0, false}};
    for (const auto &c : cases)
        EXPECT_EQ(brain->getDotButtonInArea(c.area, c.index) != nullptr, c.found) << c.area << "/" << c.index;
    EXPECT_EQ(brain->getFirstDotButton(), brain->getDotButtonInArea(0, 0));
}

// ---- The brain picture ----

TEST_F(BrainMap, FirstVisitWithoutTheServerShowsDotsOnlyAndALaterOneDownloadsAndPlays)
{
    const QUrl live(server_.baseUrl());
    // Points the app at a local port where no server is expected, so the download fails while the
    // connection flag set in SetUp still says the network is there. The real address was saved
    // above for the second half.
    ServerAddresses::setServerOverride(QUrl(QStringLiteral("http://127.0.0.1:1")));
    BrainMapView *offline = map();
    ASSERT_TRUE(settleOn(clock_, [&] { return offline->pictureStatus() == BrainMapView::PictureStatus::Failed; }));
    EXPECT_EQ(offline->brainMapGIFImageView(), nullptr);
    EXPECT_FALSE(offline->getFirstDotButton()->isHidden());
    EXPECT_TRUE(documentsEntries().isEmpty()) << documentsEntries().join(QLatin1Char(' ')).toStdString();

    // The second map joins the same window while the first is still there. The last check of the
    // test uses this: a map that has failed stays failed, even after another one has downloaded
    // the frames.
    ServerAddresses::setServerOverride(live);
    BrainMapView *online = map();
    ASSERT_TRUE(showsFrame(online, 1));
    EXPECT_EQ(online->pictureStatus(), BrainMapView::PictureStatus::Playing);
    EXPECT_EQ(online->brainMapGIFImageView()->alpha(), 0.5);
    // The first subview is the lowest in the stack, so the picture lies behind the dots and does
    // not cover them.
    EXPECT_EQ(online->subviews().front(), online->brainMapGIFImageView());
    // The frames' folder alone remains: the archive and the unpacking folder are gone.
    EXPECT_EQ(documentsEntries(), QStringList{QStringLiteral("BrainMapGIF")});
    EXPECT_EQ(QDir(BrainMapView::brainMapGIFFolderPath()).entryList(QDir::Files).size(), BrainMapView::kFramesCount);
    EXPECT_TRUE(kit::AppPaths::excludedFromBackup().contains(QFileInfo(BrainMapView::brainMapGIFFolderPath()).absoluteFilePath()));
    EXPECT_EQ(offline->pictureStatus(), BrainMapView::PictureStatus::Failed);
}

TEST_F(BrainMap, FramesStepEveryFortyMillisecondsThenPauseFourSecondsEmpty)
{
    installFrames();
    // The read counter belongs to the class and keeps counting across tests, so only the
    // difference from here on says anything about this map.
    const int readsBefore = BrainMapView::brainMapGIFFramesRead();
    BrainMapView *brain = map();
    ASSERT_TRUE(showsFrame(brain, 1));
    for (int n = 2; n <= BrainMapView::kFramesCount; ++n) {
        // The 39 ms step shows that the old frame stays, and the last millisecond brings the next
        // one, which pins the interval to 40 ms from both sides.
        clock_.advance(0.039);
        ASSERT_EQ(shownFrame(brain->brainMapGIFImageView()), n - 1);
        clock_.advance(0.001);
        ASSERT_TRUE(showsFrame(brain, n)) << "frame " << n;
    }
    // Frame 47 keeps its own 40 ms before the picture empties. The pause is then tested at 3.999 s
    // and at exactly 4 s, and the read count in between shows that each frame was read once and
    // that the pause reads nothing.
    clock_.advance(0.04);
    EXPECT_EQ(shownFrame(brain->brainMapGIFImageView()), 0);
    clock_.advance(3.999);
    EXPECT_EQ(shownFrame(brain->brainMapGIFImageView()), 0);
    EXPECT_EQ(BrainMapView::brainMapGIFFramesRead() - readsBefore, BrainMapView::kFramesCount);
    clock_.advance(0.001);
    EXPECT_TRUE(showsFrame(brain, 1));
}

// The brain stays on the map whenever no frame shows: before the first, through the pause between
// the loops, and on the small phone, which plays none.
TEST_F(BrainMap, TheStillBrainShowsWheneverNoFrameDoes)
{
    installFrames();
    BrainMapView *brain = map();
    kit::ImageView *still = brain->brainStillImageView();
    ASSERT_TRUE(still);
    EXPECT_FALSE(still->image().isNull());
    // Both pictures share one opacity, so switching between the still brain and a frame does not
    // make the map jump in brightness.
    EXPECT_EQ(still->alpha(), brain->brainMapGIFImageView()->alpha());
    ASSERT_TRUE(showsFrame(brain, 1));
    EXPECT_TRUE(still->isHidden());
    // Goes through the whole loop because the still picture has to stay hidden at each change of
    // frame, not just at the first one.
    for (int n = 2; n <= BrainMapView::kFramesCount; ++n) {
        clock_.advance(0.04);
        ASSERT_TRUE(showsFrame(brain, n)) << "frame " << n;
        ASSERT_TRUE(still->isHidden()) << "frame " << n;
    }
    clock_.advance(0.04);
    EXPECT_EQ(shownFrame(brain->brainMapGIFImageView()), 0);
    EXPECT_FALSE(still->isHidden()) << "the pause";
    clock_.advance(4);
    ASSERT_TRUE(showsFrame(brain, 1));
    EXPECT_TRUE(still->isHidden());
    brain->sendMemoryWarning();
    EXPECT_FALSE(still->isHidden()) << "the frames dropped";

    // Destroys the first map along with its window, so brain must not be used below. The frames
    // are still installed, which means the missing picture on the small phone is due to the device
    // and not to an empty folder.
    window_.reset();
    BrainMapView *small = map(Device::Phone4);
    EXPECT_FALSE(BrainMapView::deviceShowsBrainMapGIF());
    EXPECT_EQ(small->brainMapGIFImageView(), nullptr);
    ASSERT_TRUE(small->brainStillImageView());
    EXPECT_FALSE(small->brainStillImageView()->isHidden());
    EXPECT_FALSE(small->brainStillImageView()->image().isNull());
}

TEST_F(BrainMap, AMissingFrameShowsNothingAndTheLoopGoesOn)
{
    installFrames({3});
    const int readsBefore = BrainMapView::brainMapGIFFramesRead();
    BrainMapView *brain = map();
    ASSERT_TRUE(showsFrame(brain, 1));
    clock_.advance(0.04);
    ASSERT_TRUE(showsFrame(brain, 2));
    clock_.advance(0.04);
    // Waits for both signs: the third read shows that the loop tried the missing frame, since a
    // failed read counts too, and the empty picture shows that frame 2 did not stay up in its
    // place.
    ASSERT_TRUE(settleOn(clock_, [&] { return BrainMapView::brainMapGIFFramesRead() - readsBefore == 3 && shownFrame(brain->brainMapGIFImageView()) == 0; }));
    clock_.advance(0.04);
    EXPECT_TRUE(showsFrame(brain, 4));
}

struct StopCase
{
    const char *name;
    // Takes the map pointer by reference and ends the map's animation in one particular way; one
    // of the cases deletes the map altogether.
    std::function<void(BrainMapView *&)> stop;
};

class FrameLoopStops : public BrainMap, public ::testing::WithParamInterface<StopCase>
{
};

TEST_P(FrameLoopStops, NoFrameIsReadAfterwards)
{
    installFrames();
    BrainMapView *brain = map();
    // Becomes null by itself when the map is deleted, so the checks after the stop can tell the
    // Destruction case from those in which the map lives on.
    QPointer<BrainMapView> guard(brain);
    ASSERT_TRUE(showsFrame(brain, 1));
    clock_.advance(0.04);
    ASSERT_TRUE(showsFrame(brain, 2));
    // Taken once frame 2 is shown, so its read is already included and a later increase can only
    // come from a loop that was not stopped.
    const int reads = BrainMapView::brainMapGIFFramesRead();
    GetParam().stop(brain);
    // Whatever was scheduled for the map is gone from the clock: stepping it reads nothing more.
    clock_.advance(10);
    clock_.advance(0);
    // A full loop takes 47 * 0.04 + 4 = 5.88 s, so the ten seconds stepped above would have
    // covered a pause and a restart as well as the next frames.
    EXPECT_EQ(BrainMapView::brainMapGIFFramesRead(), reads);
    if (guard) {
        EXPECT_EQ(guard->brainMapGIFImageView(), nullptr);
    }
    delete guard.data(); // one taken off its superview is nobody's
}

INSTANTIATE_TEST_SUITE_P(
    BrainMap, FrameLoopStops,
    ::testing::Values(StopCase{"Reset", [](BrainMapView *&b) { b->resetView(); }},
                      StopCase{"Removal", [](BrainMapView *&b) { b->removeFromSuperview(); }},
                      StopCase{"Destruction", [](BrainMapView *&b) { delete b; }},
                      StopCase{"MemoryWarning", [](BrainMapView *&b) { b->sendMemoryWarning(); }}),
    [](const auto &row) { return std::string(row.param.name); });

struct ArchiveFaultCase
{
    const char *name;
    // The name under which the local server knows the fault, passed to setFault unchanged.
    const char *fault;
};

class ArchiveFaults : public BrainMap, public ::testing::WithParamInterface<ArchiveFaultCase>
{
};

TEST_P(ArchiveFaults, LeaveNoFolderNoLeftoversAndTheNextMapRetries)
{
    // The fault is set with a count of 1 and is expected to be used up by the first map's
    // download; the second map needs a good answer to the same request. The phone archive is the
    // one affected, since these maps are built for the phone.
    ASSERT_TRUE(server_.server().setFault(assetPath("brain_map_1.zip"), QLatin1String(GetParam().fault), 1));
    BrainMapView *first = map();
    ASSERT_TRUE(settleOn(clock_, [&] { return first->pictureStatus() == BrainMapView::PictureStatus::Failed; }));
    EXPECT_TRUE(documentsEntries().isEmpty()) << documentsEntries().join(QLatin1Char(' ')).toStdString();
    // These two places are outside the documents folder, one by an absolute path and one by
    // climbing to the parent. Neither may hold a file after unpacking, in addition to the
    // documents folder itself being clean of leftovers.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/zentra-zip-slip/absolute.txt")));
    EXPECT_FALSE(QFileInfo::exists(IOUtilities::stringForDocumentsFolder() + QStringLiteral("/../outside.txt")));
    EXPECT_FALSE(first->getFirstDotButton()->isHidden());

    // A failure must not be remembered for later maps: a new one starts its own download and gets
    // as far as playing.
    BrainMapView *second = map();
    EXPECT_TRUE(showsFrame(second, 1));
}

INSTANTIATE_TEST_SUITE_P(BrainMap, ArchiveFaults,
                         ::testing::Values(ArchiveFaultCase{"ZipSlip", "zip-slip"}, ArchiveFaultCase{"Truncated", "truncated-archive"},
                                           ArchiveFaultCase{"ServerError", "status-500"}, ArchiveFaultCase{"EmptyBody", "empty-body"}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(BrainMap, ThePictureShowsOnPhonesAndPadsButNeverOnTheSmallPhone)
{
    installFrames();
    const struct
    {
        Device device;
        bool picture;
    } cases[] = {{Device::Phone, true}, {Device::Pad, true}, {Device::Phone4, false}};
    for (const auto &c : cases) {
        // Without the reset, root() would keep the first window and ignore the new device, and all
        // three rows would test the phone.
        window_.reset();
        BrainMapView *brain = map(c.device);
        EXPECT_EQ(brain->brainMapGIFImageView() != nullptr, c.picture) << kit::Device::name(c.device).toStdString();
    }
    // Without the folder the small phone does not even ask for the archive.
    QDir(BrainMapView::brainMapGIFFolderPath()).removeRecursively();
    window_.reset();
    BrainMapView *small = map(Device::Phone4);
    // Absent differs from Failed: it means that no download was tried, whereas Failed is what a
    // map reports after an attempt went wrong.
    EXPECT_EQ(small->pictureStatus(), BrainMapView::PictureStatus::Absent);
}

// ---- Slider preview ----

class SliderPreview : public BrainMap
{
protected:
    void SetUp() override
    {
        BrainMap::SetUp();
        // The words are recorded before the map is built because the dots read them on loading. By
        // the sizes tested above, dot 0 of area 0 gets 10 + 20 * 15 / 30 = 20 and dot 1 of area 3
        // gets 10.8; the other 41 dots stay at 0.
        addWords(0, 0, 15);
        addWords(3, 1, 1);
        brain_ = map();
        slider_ = new ProgressSlider(QRectF(20, 400, 300, 40));
        rings_ = ProgressLabelsView::view();
        root()->addSubview(slider_);
        root()->addSubview(rings_);
        brain_->setParentLessonsProgressSlider(slider_);
        brain_->setParentProgressLabelsView(rings_);
        brain_->createWordCloud();
    }
    // Imitates a finger: setting the value is followed by the control event, through which the map
    // learns of the change.
    void drag(double value)
    {
        slider_->setValue(value);
        slider_->sendActionsForControlEvents(kit::Control::ValueChanged);
    }
    std::vector<double> glows() const
    {
        std::vector<double> sizes;
        for (int area = 0; area < 4; ++area)
            for (BrainMapDotButton *dot : brain_->dotButtonsInArea(area))
                sizes.push_back(dot->glowImageView()->layer()->presentation().bounds.width());
        return sizes;
    }
    // Walks the areas and dots in the same order as glows(), so the two lists can be compared
    // directly and index 1 means dot 1 of area 0 in both.
    std::vector<double> recorded() const
    {
        std::vector<double> sizes;
        for (int area = 0; area < 4; ++area)
            for (BrainMapDotButton *dot : brain_->dotButtonsInArea(area))
                sizes.push_back(dot->initialSize());
        return sizes;
    }

    BrainMapView *brain_ = nullptr;
    ProgressSlider *slider_ = nullptr;
    ProgressLabelsView *rings_ = nullptr;
};

TEST_F(SliderPreview, BelowTheRecordedProgressSnapsBack)
{
    slider_->setInitialProgress(0.4f);
    drag(0.2);
    EXPECT_FLOAT_EQ(slider_->value(), 0.4);
    EXPECT_EQ(glows(), recorded());
}

TEST_F(SliderPreview, FullSliderShowsEveryDotFullAndReleaseReturnsInSixTenths)
{
    slider_->setInitialProgress(0.4f);
    // The preview counts from the recorded progress: (0.7 - 0.4) / (1 - 0.4) = 0.5. The first dot
    // goes from 20 to 25, halfway to the full 30.
    drag(0.7);
    // Halfway to full: each glow halfway between its recorded size and 30.
    EXPECT_NEAR(brain_->getDotButtonInArea(0, 0)->glowImageView()->bounds().width(), (recorded()[0] + 30) / 2, 0.01);
    drag(1);
    // All 43 dots reach 30, including those without a single recorded word.
    EXPECT_EQ(glows(), std::vector<double>(43, 30));

    slider_->sendActionsForControlEvents(kit::Control::TouchUpInside);
    clock_.advance(0.3);
    const std::vector<double> midway = glows();
    // Dot 1 of area 0 has no words, so it returns from 30 to 0. A value strictly between them at
    // 0.3 s proves that the return is animated, and the second half must then end it at exactly
    // the recorded sizes.
    EXPECT_LT(midway[1], 30);
    EXPECT_GT(midway[1], 0);
    clock_.advance(0.3);
    EXPECT_EQ(glows(), recorded());
}

TEST_F(SliderPreview, RecordedProgressOfOneLeavesNothingToPreview)
{
    // The span between recorded progress and the end of the slider is zero here, so there is no
    // fraction to work out; the dots must keep their recorded sizes.
    slider_->setInitialProgress(1);
    drag(1);
    EXPECT_EQ(glows(), recorded());
}

TEST_F(SliderPreview, ResetLetsGoOfTheSliderAndHidesTheDots)
{
    brain_->resetView();
    // With a recorded progress of 0, a drag to 1 would fill all the dots if the map still
    // listened, so unchanged glows show that the reset cut the connection.
    slider_->setInitialProgress(0);
    drag(1);
    EXPECT_EQ(glows(), recorded());
    EXPECT_TRUE(brain_->getFirstDotButton()->isHidden());
}

// ---- Zoom geometry ----

struct CloudFrameCase
{
    const char *name;
    Device device;
    bool entrance;
    bool lessonComplete;
    QRectF frame;
};

class CloudFrames : public BrainMap, public ::testing::WithParamInterface<CloudFrameCase>
{
};

TEST_P(CloudFrames, SquareFollowsTheDeviceAndTheHost)
{
    const CloudFrameCase &row = GetParam();
    kit::Device::setCurrent(row.device);
    // The map has the same size in each row, so differences between the expected frames come from
    // the screen, the entrance and the host alone.
    std::unique_ptr<BrainMapView> brain(BrainMapView::viewWithSize(QSizeF(300, 200)));
    brain->setWordButtonsEntranceAnimationEnabled(row.entrance);
    brain->setIsInLessonComplete(row.lessonComplete);
    EXPECT_EQ(brain->wordCloudFrameInSize(kit::Device::screenSize(row.device)), row.frame);
}

// On the phone, 375 x 667, the side is 375 - 50 = 325. With the entrance the top is 667 - 325 - 50
// - 64 = 228; on a result screen without it, 120 replaces 64 and gives 172. In the statistics the
// square is centred and then raised by 20, which gives 151.
INSTANTIATE_TEST_SUITE_P(
    BrainMap, CloudFrames,
    ::testing::Values(
        // Pad with the entrance: margin 100, side W - 100, top H - side - 140.
        CloudFrameCase{"PadEntrance", Device::Pad, true, true, QRectF(50, 1024 - 668 - 140, 668, 668)},
        CloudFrameCase{"PhoneEntrance", Device::Phone, true, true, QRectF(25, 667 - 325 - 50 - 64, 325, 325)},
        CloudFrameCase{"SmallPhoneEntrance", Device::Phone4, true, true, QRectF(25, 480 - 270 - 50 - 28, 270, 270)},
        CloudFrameCase{"PhoneResultWithoutEntrance", Device::Phone, false, true, QRectF(25, 667 - 325 - 50 - 120, 325, 325)},
        CloudFrameCase{"PhoneStatistics", Device::Phone, false, false, QRectF(25, (667 - 325) / 2.0 - 20, 325, 325)},
        CloudFrameCase{"SmallPhoneStatistics", Device::Phone4, false, false, QRectF(25, (480 - 270) / 2.0 - 10, 270, 270)}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- The chrome ----

class Chrome : public BrainMap
{
protected:
    // Builds the background by itself, without a zoom: the flags and the screen source are set
    // before the cloud is created, and the view is then shown by hand. In these tests the entrance
    // and the result screen always go together.
    WordCloudBackgroundView *chrome(bool resultScreen, int screenSource = 0)
    {
        brain_ = map();
        brain_->setWordButtonsEntranceAnimationEnabled(resultScreen);
        brain_->setIsInLessonComplete(resultScreen);
        brain_->setScreenSource(screenSource);
        brain_->createWordCloud();
        WordCloudBackgroundView *view = brain_->wordCloudBackgroundViewObject();
        view->buildWithImage(kit::Image::named(QStringLiteral("green_glow")));
        view->setHidden(false);
        view->setAlpha(1);
        return view;
    }
    // The grid rows (0 to 2) that hold decorative dots.
    static std::set<int> dotRows(WordCloudBackgroundView *view)
    {
        // Takes 49 points off the height and splits the rest into three rows: on the phone (667 -
        // 49) / 3 = 206 points each. A dot centred at y = 500 falls into row 2, since the division
        // is cut to a whole number.
        const double rowHeight = (view->bounds().height() - 49) / 3;
        std::set<int> rows;
        for (kit::View *dot : view->viewDotsWrapper()->subviews())
            rows.insert(int(dot->center().y() / rowHeight));
        return rows;
    }
    BrainMapView *brain_ = nullptr;
};

TEST_F(Chrome, StatisticsHasAnEmptyHeaderACloseButtonAndDotsAboveAndBelow)
{
    WordCloudBackgroundView *view = chrome(false);
    EXPECT_EQ(view->frame(), root()->frame());
    EXPECT_EQ(view->viewHeader()->frame(), QRectF(0, 0, 375, 44));
    EXPECT_EQ(view->labelTitle(), nullptr);
    EXPECT_EQ(view->labelTotalWords(), nullptr);
    ASSERT_TRUE(view->buttonClose());
    EXPECT_EQ(view->buttonClose()->frame(), QRectF(0, 0, 50, 44));
    EXPECT_EQ(view->buttonContinue(), nullptr);
    EXPECT_EQ(view->viewDotsWrapper()->subviews().size(), 24u);
    // The middle row stays free of dots in the statistics, where the cloud's square is centred.
    EXPECT_EQ(dotRows(view), (std::set<int>{0, 2}));
    EXPECT_EQ(view->viewAudioProgress()->frame(), QRectF(0, 43, 0, 1));
    // A rebuild replaces header and dots instead of piling them up.
    view->buildWithImage(kit::Image::named(QStringLiteral("green_glow")));
    EXPECT_EQ(view->viewDotsWrapper()->subviews().size(), 24u);
    int headers = 0;
    // The header is recognised by its frame, and each match adds 1; a second build that left the
    // old header in place would give 2.
    for (kit::View *child : view->subviews())
        headers += child->frame() == QRectF(0, 0, 375, 44);
    EXPECT_EQ(headers, 1);
    window_->renderImage().save(screenshotPath(QStringLiteral("brain_chrome_statistics_phone")));
}

TEST_F(Chrome, ResultScreenTitlesTotalsDotsAndContinueOnTheHost)
{
    const struct
    {
        int source;
        // Source 5 has a title of its own, while 0 and 4 share the lesson title.
        const char *title;
    } cases[] = {{5, "VOCABULARY_COMPLETED"}, {0, "LESSON_COMPLETED"}, {4, "LESSON_COMPLETED"}};
    for (const auto &c : cases) {
        window_.reset();
        WordCloudBackgroundView *view = chrome(true, c.source);
        ASSERT_TRUE(view->labelTitle());
        EXPECT_EQ(view->labelTitle()->text(), MultiLang::localizedStringForKey(QLatin1String(c.title)));
        EXPECT_EQ(view->viewHeader()->frame().height(), 140);
        EXPECT_EQ(dotRows(view), (std::set<int>{1, 2}));
        ASSERT_TRUE(view->buttonContinue());
        // The button is a child of the host and not of the background, so it can be placed in
        // front of the cloud, which is also added to the host.
        EXPECT_EQ(view->buttonContinue()->superview(), root());
        EXPECT_EQ(view->buttonClose(), nullptr);
    }
    WordCloudBackgroundView *view = brain_->wordCloudBackgroundViewObject();
    // Puts another view on top first; otherwise the button might already be last, and bringing it
    // to the front would prove nothing.
    root()->addSubview(new kit::View(QRectF(0, 0, 10, 10)));
    view->bringContinueButtonToFront();
    EXPECT_EQ(root()->subviews().back(), view->buttonContinue());

    view->updateTotalWordsWithCount(3, 12);
    clock_.advance(0.3);
    const QString expected = MultiLang::localizedStringForKey(QStringLiteral("STATISTICS_TOTAL")) + QStringLiteral(" 3/12 ")
                             + MultiLang::localizedStringForKey(QStringLiteral("STATISTICS_PHRASES"));
    EXPECT_EQ(view->labelTotalWords()->text(), expected);
    window_->renderImage().save(screenshotPath(QStringLiteral("brain_chrome_result_phone")));
}

TEST_F(Chrome, PhoneticToggleOnlyForLanguagesWithAPhoneticSpelling)
{
    EXPECT_EQ(chrome(false)->buttonPhoneticToggle(), nullptr);

    window_.reset();
    MultiLang::setTargetLanguage(10);
    WordCloudBackgroundView *view = chrome(false);
    ASSERT_TRUE(view->buttonPhoneticToggle());
    EXPECT_EQ(view->buttonPhoneticToggle()->frame().size(), QSizeF(60, 40));
    // The test does not assume a starting value for the setting; it compares with the opposite of
    // whatever was set before the tap.
    const bool before = ControllerManager::isPhonetic();
    view->onPhoneticToggleTap();
    EXPECT_EQ(ControllerManager::isPhonetic(), !before);
    EXPECT_EQ(view->buttonPhoneticToggle()->isSelected(), !before);
}

TEST_F(Chrome, ADotCellTooSmallGetsNoRandomOffset)
{
    // The highest draw would move a dot visibly off the grid if an offset were applied, so dots on
    // exact grid positions show that none was used.
    Util::setRandomSource([](int bound) { return bound - 1; });
    kit::View *parent = root();
    std::unique_ptr<BrainMapView> brain(BrainMapView::viewWithSize(QSizeF(300, 200)));
    brain->setParentView(parent);
    // 40 points wide: columns of 10; 76 high: cells of 3.
    std::unique_ptr<WordCloudBackgroundView> view(WordCloudBackgroundView::viewWithFrame(QRectF(0, 0, 40, 76)));
    view->setBrainMapView(brain.get());
    view->addBackgroundDotsWithImage(kit::Image());
    for (kit::View *dot : view->viewDotsWrapper()->subviews()) {
        // Taking 5 off the centre gives the corner of the dot's cell, which must be a whole
        // multiple of 10 across and of 3 down.
        const double x = dot->center().x() - 5;
        const double y = dot->center().y() - 5;
        EXPECT_DOUBLE_EQ(std::fmod(x, 10), 0);
        EXPECT_DOUBLE_EQ(std::fmod(y, 3), 0);
    }
}

// ---- Zoom into a dot and back ----

class CloudDelegate : public WordCloudViewDelegate
{
public:
    void wordButtonsEntranceAnimationDidFinish() override { ++finished; }
    // Counts the reports instead of storing a flag, so a second one for the same zoom would be
    // noticed.
    int finished = 0;
};

class Zoom : public BrainMap
{
protected:
    // The dive's frames (a full-screen host scaled forty times while it fades) take the offscreen
    // renderer seconds each; these tests look at where the zoom ends, not at its frames.
    void SetUp() override
    {
        BrainMap::SetUp();
        kit::AnimationEngine::setJumpToEnd(true);
    }
    void TearDown() override
    {
        // The setting applies to the whole animation engine, so leaving it on would make later
        // tests skip the animations they measure.
        kit::AnimationEngine::setJumpToEnd(false);
        BrainMap::TearDown();
    }

    // A host like the statistics tab: a header and a content view holding the map.
    BrainMapView *host(bool resultScreen, Device device = Device::Phone)
    {
        kit::View *parent = root(device);
        parent->setBackgroundColor(QColor(20, 30, 60));
        content_ = new kit::View(parent->bounds());
        header_ = new kit::View(QRectF(0, 0, parent->bounds().width(), 64));
        parent->addSubview(content_);
        // The header is added after the content and therefore lies above it, as a sibling:
        // enlarging the content during the zoom does not enlarge the header, which is faded
        // instead.
        parent->addSubview(header_);
        brain_ = BrainMapView::viewWithSize(QSizeF(320, 270));
        brain_->setFrame(QRectF(20, 150, 320, 270));
        content_->addSubview(brain_);
        EXPECT_TRUE(settleOn(clock_, [&] { return !brain_->getFirstDotButton()->isHidden(); }));
        brain_->setParentView(parent);
        brain_->setParentContentView(content_);
        brain_->setParentHeaderView(header_);
        // The delegate is a member of the fixture, and TearDown destroys the window before the
        // members go, so the map does not outlive it.
        brain_->setWordCloudViewDelegate(&delegate_);
        brain_->setWordButtonsEntranceAnimationEnabled(resultScreen);
        brain_->setIsInLessonComplete(resultScreen);
        brain_->setIsFromStatistics(!resultScreen);
        brain_->createWordCloud();
        return brain_;
    }

    // These three belong to the current window's view tree and are left dangling when window_ is
    // reset; host() must run again before they are used.
    kit::View *content_ = nullptr;
    kit::View *header_ = nullptr;
    BrainMapView *brain_ = nullptr;
    CloudDelegate delegate_;
};

TEST_F(Zoom, DivesIntoTheDotWithTheChromeAndComesBackOut)
{
    useAppResources();
    // Uses words from the course, so that the opened cloud has real entries to show in the saved
    // picture.
    addCourseWords(0, 0, 12);
    BrainMapView *brain = host(false);
    BrainMapDotButton *dot = brain->getFirstDotButton();
    brain->zoomWordCloudInFromDotButton(dot);

    // Checked before the clock moves: the cloud, its links to map and dot, and the zoomed state
    // must be in place as soon as the call returns, not when the animation ends.
    ASSERT_TRUE(brain->wordCloudView());
    EXPECT_TRUE(brain->isWordCloudZoomedIn());
    EXPECT_EQ(brain->zoomedInBrainMapDotButton(), dot);
    // The cloud sits on the root, outside the content view, which grows forty times; inside it the
    // cloud would be enlarged along with the map.
    EXPECT_EQ(brain->wordCloudView()->superview(), root());
    EXPECT_EQ(brain->wordCloudView()->frame(), brain->wordCloudFrameInSize(root()->bounds().size()));
    EXPECT_EQ(brain->wordCloudView()->brainMapView(), static_cast<WordCloudBrainMap *>(brain));
    EXPECT_EQ(brain->wordCloudView()->dotButton(), dot);
    EXPECT_FALSE(brain->wordCloudBackgroundViewObject()->isHidden());
    // Clipping is off during the dive so that the enlarged content may draw beyond its bounds; it
    // must be on again after the way out.
    EXPECT_FALSE(content_->clipsToBounds());

    clock_.advance(BrainMapView::kZoomDuration);
    EXPECT_DOUBLE_EQ(brain->wordCloudBackgroundViewObject()->layer()->presentation().opacity, 1);
    EXPECT_DOUBLE_EQ(brain->alpha(), 0);
    EXPECT_DOUBLE_EQ(header_->alpha(), 0);
    EXPECT_DOUBLE_EQ(content_->layer()->transform().m11(), 40);
    window_->renderImage().save(screenshotPath(QStringLiteral("brain_zoomed_statistics_phone")));

    brain->zoomWordCloudOut();
    // The state changes at once, while the cloud view is expected to be gone only when the way
    // back is over.
    EXPECT_FALSE(brain->isWordCloudZoomedIn());
    clock_.advance(BrainMapView::kZoomDuration);
    clock_.advance(0);
    EXPECT_EQ(brain->wordCloudView(), nullptr);
    EXPECT_TRUE(brain->wordCloudBackgroundViewObject()->isHidden());
    EXPECT_EQ(content_->layer()->transform(), QTransform());
    EXPECT_TRUE(content_->clipsToBounds());
    EXPECT_DOUBLE_EQ(brain->alpha(), 1);
    // One report for the complete trip in and out, although this host does not use the entrance
    // animation.
    EXPECT_EQ(delegate_.finished, 1);
}

TEST_F(Zoom, ResultScreenOpensWithTheContinueButtonInFrontOfTheCloud)
{
    addWords(2, 1, 8);
    kit::Device::setCurrent(Device::Pad);
    BrainMapView *brain = host(true, Device::Pad);
    // The source is set after host() has created the background but before the zoom, so it is in
    // place when the result screen opens.
    brain->setScreenSource(5);
    brain->zoomWordCloudInFromDotButton(brain->getDotButtonInArea(2, 1));
    ASSERT_TRUE(brain->wordCloudView());
    // Pad with the entrance: margin 100, side W - 100, top H - side - 140.
    EXPECT_EQ(brain->wordCloudView()->frame(), QRectF(50, 1024 - 668 - 140, 668, 668));
    WordCloudBackgroundView *chrome = brain->wordCloudBackgroundViewObject();
    ASSERT_TRUE(chrome->buttonContinue());
    // The last subview is the topmost one: the cloud is added to the same root, and would cover
    // the button and take its touches if it came later.
    EXPECT_EQ(root()->subviews().back(), chrome->buttonContinue());
    clock_.advance(BrainMapView::kZoomDuration);
    window_->renderImage().save(screenshotPath(QStringLiteral("brain_zoomed_result_pad")));

    // Continue leaves, whatever the words are doing.
    chrome->buttonContinue()->sendActionsForControlEvents(kit::Control::TouchUpInside);
    EXPECT_FALSE(brain->isWordCloudZoomedIn());
    clock_.advance(BrainMapView::kZoomDuration);
    clock_.advance(0);
    EXPECT_EQ(brain->wordCloudView(), nullptr);
    EXPECT_EQ(delegate_.finished, 1);
}

TEST_F(Zoom, ClosingWhileAWordAnimatesWaitsInStatisticsOnly)
{
    for (bool resultScreen : {false, true}) {
        window_.reset();
        // The words are added again in the second pass, so the dot has 5 words in the statistics
        // and 10 on the result screen. Both are enough to open a cloud, and the count plays no
        // other part here.
        addWords(0, 0, 5);
        BrainMapView *brain = host(resultScreen);
        brain->zoomWordCloudInFromDotButton(brain->getFirstDotButton());
        WordCloudView *cloud = brain->wordCloudView();
        ASSERT_TRUE(cloud);
        clock_.advance(BrainMapView::kZoomDuration);
        cloud->setIsWordAnimating(true);
        brain->zoomWordCloudOut();
        // In the statistics a request to close during a word's animation leaves the cloud open; on
        // the result screen it closes regardless, so the user can always continue.
        EXPECT_EQ(brain->isWordCloudZoomedIn(), !resultScreen) << (resultScreen ? "result screen" : "statistics");
    }
}

TEST_F(BrainMap, MapWithFramesAndDotsOfSeveralSizes)
{
    useAppResources();
    // Spreads the glows over the range: 30 words in area 0 give the full 30 points, 3 give 12, 40
    // in area 2 give 26, and 8 in area 3 give 16.4. The remaining dots have no words.
    addWords(0, 0, 30);
    addWords(0, 4, 3);
    addWords(1, 2, 12);
    addWords(2, 1, 40);
    addWords(3, 5, 8);
    for (Device device : {Device::Phone, Device::Phone4, Device::Pad}) {
        window_.reset();
        // The course build's own frames for the device, as a finished download leaves them.
        const QString folder = BrainMapView::brainMapGIFFolderPath();
        // Phone and pad have different archives, so the folder is emptied before unpacking; frames
        // from the previous device would otherwise be mixed in or reused.
        QDir(folder).removeRecursively();
        const QString archive = QStringLiteral(ZENTRA_SERVER_FILES "/resources-ios/v1/assets/%1")
                                    .arg(device == Device::Pad ? QStringLiteral("brain_map_ipad_1.zip") : QStringLiteral("brain_map_1.zip"));
        ASSERT_TRUE(ArchiveExtractor::extractArchive(archive, folder).succeeded()) << qPrintable(archive);
        BrainMapView *brain = map(device);
        root()->setBackgroundColor(QColor(30, 40, 70));
        // The small phone plays no frames, so waiting for one would never succeed; its picture is
        // taken with the still brain.
        if (device != Device::Phone4) {
            // Half-way through the brain's animation.
            ASSERT_TRUE(settleOn(clock_, [&] { return brain->brainMapGIFImageView() && !brain->brainMapGIFImageView()->image().isNull(); }));
            for (int n = 0; n < 24; ++n) {
                // These frames carry no number in their colour, so a change is recognised by the
                // image's cache key, which differs between separately loaded images. Waiting after
                // each step keeps the background read from falling behind the clock; 24 steps from
                // the first frame lead to about the 25th of 47.
                const qint64 shown = brain->brainMapGIFImageView()->image().pixels().cacheKey();
                clock_.advance(BrainMapView::kFrameInterval);
                ASSERT_TRUE(settleOn(clock_, [&] { return brain->brainMapGIFImageView()->image().pixels().cacheKey() != shown; }));
            }
        }
        window_->renderImage().save(screenshotPath(QStringLiteral("brain_map_%1").arg(kit::Device::name(device))));
        // Ends the frame loop before the next pass deletes the folder it reads from.
        brain->resetView();
    }
}

} // namespace
