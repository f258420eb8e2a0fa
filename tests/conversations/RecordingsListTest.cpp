// The list of whole-conversation recordings kept from earlier versions: rows of the current target
// language, playback through the list, media keys, deleting with the files, sharing as a movie.

#include "server/ServerTestSupport.h"
#include "support/Alerts.h"
#include "support/Devices.h"
#include "support/LogCapture.h"
#include "support/Deadline.h"
#include "support/DevServerFixture.h"
#include "support/MediaFixtures.h"
#include "support/Screenshots.h"

#include "conversations/DialogueConversationCell.h"
#include "conversations/DialoguePlayConversationViewController.h"
#include "server/ServerAddresses.h"
#include "speech/AudioMng.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "store/schema/LanguageTable.h"

#include "kit/controls/Button.h"
#include "kit/controls/Slider.h"
#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Device.h"
#include "kit/images/ImageView.h"
#include "kit/media/MediaInfo.h"
#include "kit/screens/AlertView.h"
#include "kit/scrolling/TableView.h"
#include "kit/services/FacebookGraph.h"
#include "kit/services/NowPlayingInfoCenter.h"
#include "kit/services/RemoteControlCenter.h"
#include "kit/services/SocialLogin.h"
#include "kit/testing/Driver.h"
#include "kit/text/AutoScrollLabel.h"
#include "kit/text/Label.h"
#include "kit/views/Window.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

using Device = kit::Device::Class;

// Legacy rows: stored under the full path of an older app container; the files lie in today's
// documents folder under their names alone.
class RecordingsList : public servertest::ServerTest
{
protected:
    void SetUp() override
    {
        servertest::ServerTest::SetUp();
        useAppResources();
        savedDevice_ = kit::Device::current();
        documents_ = kit::AppPaths::documentsDirectory();
        // The folder must exist before addRecording() writes a tone into it, which happens before
        // the list is opened.
        QDir().mkpath(documents_);
        // The graph's record is shared by the whole process. Calls left from an earlier test would
        // spoil the checks that nothing was posted.
        kit::FacebookGraph::shared().clearRecord();
    }
    // Stops the sound and takes the list down before its window and the base fixture go, then puts
    // back the shared state the tests change.
    void TearDown() override
    {
        dismissAlerts();
        AudioMng::sharedInstance().stopAudio();
        // A test that left through the back button has already dismissed the list, so it no longer
        // has a presenter.
        if (list_ && list_->presentingViewController())
            list_->dismissViewController(false);
        list_.reset();
        root_.reset();
        window_.reset();
        // Lets work due within the next second run while the base fixture is still set up.
        clock_.advance(1);
        AudioMng::sharedInstance().setSoundPlayer_delegate(nullptr);
        Util::setInternetConnectionActive(false);
        kit::NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(std::nullopt);
        kit::Device::setCurrent(savedDevice_);
        // The sharing test resets this itself at its end, but a failed ASSERT leaves it early and
        // would keep the address of a server that is gone.
        ServerAddresses::resetServerOverride();
        servertest::ServerTest::TearDown();
    }

    // A row of dialogue_recorded and, unless `seconds` is 0, its recording.
    int addRecording(const QString &name, double seconds, int conversation = 1, int mode = 1, int language = LanguageTable::kGerman)
    {
        // With 0 seconds the row is stored without its file, which is how the tests get a missing
        // recording.
        if (seconds > 0) {
            EXPECT_FALSE(MediaFixtures::makeTone(documents_ + QLatin1Char('/') + name, seconds).isEmpty());
        }
        // Returns the new row's id. The stored folder is not today's, so the recording is found
        // only if the list keeps just the file name. The mode also serves as the last digit of the
        // day in the created time, so it must be a single digit.
        return int(ZivSQLiteHelper::executeInsert(SQLStatement{
            QStringLiteral("INSERT INTO dialogue_recorded (dialogue_id, recorded_audio, mode, created_time, target_language_id) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {conversation, QStringLiteral("/var/mobile/Containers/Data/Application/0A1B/Documents/") + name, mode,
             QStringLiteral("2015-06-0%1 10:30").arg(mode), language}}));
    }
    // Three recordings of 2, 3 and 4 seconds, the middle one of conversation 2.
    void addThree()
    {
        // The last number in each name is the row plus one, and Steps builds the expected file
        // name from that. The lengths differ, so the total time shown tells which recording is
        // loaded.
        addRecording(QStringLiteral("Cafe 2 1.m4a"), 2.0, 1, 1);
        addRecording(QStringLiteral("Cafe 2 2.m4a"), 3.0, 2, 2);
        addRecording(QStringLiteral("Cafe 2 3.m4a"), 4.0, 1, 3);
    }

    // Call it after the rows and files are in place, as the tests do; it creates and presents a
    // fresh list.
    void open(Device device = Device::Phone)
    {
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        root_ = std::make_shared<kit::ViewController>();
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        list_ = std::make_shared<DialoguePlayConversationViewController>();
        root_->presentViewController(list_, false);
        // Lays the table out at once, so that cell() finds the rows without waiting for a later
        // pass.
        list_->tblList()->layoutIfNeeded();
        clock_.advance(1); // the rows' first appearance
    }
    DialogueConversationCell *cell(int row) const { return list_->cellAtRow(row); }
    QString playing() const
    {
        // Gives the file name with its extension, or an empty string when there is no player or it
        // is paused.
        kit::AudioPlayer *player = AudioMng::sharedInstance().getAudioPlayer();
        return player && AudioMng::sharedInstance().isPlayingAudio() ? QFileInfo(player->path()).fileName() : QString();
    }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        // A row without a cell counts as not selected, so a row scrolled out of view would be
        // missing from the result.
        for (int i = 0; i < list_->recordIds().size(); ++i)
            if (cell(i) && cell(i)->isSelectedCell())
                rows << i;
        return rows;
    }
    void tapRow(int row)
    {
        kit::testing::Driver(*window_).tap(cell(row));
    }
    void pressKey(int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        // Delivered before the call returns, so the effect can be checked on the next line and the
        // event may live on the stack.
        QCoreApplication::sendEvent(window_.get(), &event);
    }
    void revealTrash(int row)
    {
        // The driver works in window coordinates, so the middle of the row is converted from the
        // cell's own. The drag goes 140 points to the left, and half a second lets the row come to
        // rest before the button is used.
        const QPointF centre = cell(row)->convertPoint(cell(row)->bounds().center(), nullptr);
        kit::testing::Driver(*window_).drag(centre, centre - QPointF(140, 0), 0.1, 5);
        clock_.advance(0.5);
    }
    // The busy overlay (a 45-point square) showing over the view.
    static bool busy(kit::View *view)
    {
        // Looks at direct subviews only and knows the overlay by its size, so another visible
        // 45-point square in the view would count too.
        for (kit::View *sub : view->subviews())
            if (sub->bounds().size() == QSizeF(45, 45) && !sub->isHidden())
                return true;
        return false;
    }

    QString documents_;
    Device savedDevice_ = Device::Phone;
    std::unique_ptr<kit::Window> window_;
    std::shared_ptr<kit::ViewController> root_;
    std::shared_ptr<DialoguePlayConversationViewController> list_;
};

// ---- Names -------------------------------------------------------------------------------------

struct NameCase
{
    // Becomes the last part of the test's name, so it is limited to letters, digits and
    // underscores and must be unique within its list.
    const char *name;
    const char *path;
    const char *shown;
};

// Needs no list, window or database, because the name comes from a static function of the path.
class RecordingNames : public ::testing::TestWithParam<NameCase> {};

// The folder and the extension go first, then each pair of numbers shrinks to its second.
// "/var/mobile/Documents/Cafe 15 2.m4a" becomes "Cafe 15 2" and then "Cafe 2". A name without such
// a pair stays as it is, and a path without a name gives an empty string.
TEST_P(RecordingNames, ANumberABlankAndANumberBecomeTheSecondNumber)
{
    // The cases are UTF-8 literals, and "Café Übung" compares correctly only when both sides are
    // decoded as such.
    EXPECT_EQ(DialogueConversationCell::getAudioRecordFileName(QString::fromUtf8(GetParam().path)), QString::fromUtf8(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RecordingNames,
    ::testing::Values(NameCase{"language_and_take", "/var/mobile/Documents/Cafe 15 2.m4a", "Cafe 2"},
                      NameCase{"no_folder", "Greetings 3 12.m4a", "Greetings 12"},
                      // Matches do not overlap: after "1 2" the " 3" has no number before it.
                      NameCase{"three_numbers", "a/Trip 1 2 3.m4a", "Trip 2 3"},
                      NameCase{"two_pairs", "Bar 4 5 and 6 7.m4a", "Bar 5 and 7"},
                      NameCase{"no_numbers", "/x/Café Übung.m4a", "Café Übung"},
                      NameCase{"only_slashes", "///", ""}, NameCase{"empty", "", ""}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- Rows --------------------------------------------------------------------------------------

TEST_F(RecordingsList, ListsTheTargetLanguagesRowsWithTheirFilesUnderTodaysDocuments)
{
    addThree();
    addRecording(QStringLiteral("Hola 4 1.m4a"), 1.0, 1, 4, 4); // another target language
    open();
    // Four rows are stored but the one in the other language must not be listed. The test stops
    // here on a wrong count, since the cells are dereferenced below.
    ASSERT_EQ(list_->recordIds().size(), 3);
    ASSERT_TRUE(cell(2));
    // The stored path names another folder; the cell joins the bare file name to today's documents
    // folder.
    EXPECT_EQ(cell(0)->getAudioRecordFilePath(), documents_ + QStringLiteral("/Cafe 2 1.m4a"));
    // "Cafe 2 2" is shown as "Cafe 2": the second number is kept, here equal to the first. Row 0
    // would read "Cafe 1".
    EXPECT_EQ(cell(1)->nameLabel()->text(), QStringLiteral("Cafe 2"));
    EXPECT_EQ(cell(1)->createTimeLabel()->text(), QStringLiteral("2015-06-02 10:30"));
    EXPECT_EQ(cell(1)->conversationId, 2);
    EXPECT_EQ(cell(2)->modeIconView()->image(), kit::Image::named(QStringLiteral("dialogue_mode3_normal.png")));
    EXPECT_TRUE(list_->btnPlay()->isEnabled());
    EXPECT_TRUE(selectedRows().isEmpty());
}

struct EmptyCase
{
    const char *name;
    // True removes the whole table, so the list's query has nothing to read; false leaves the
    // table with a row of another language.
    bool dropTable;
};

class EmptyRecordings : public RecordingsList, public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(EmptyRecordings, AnEmptyListWithEveryPlayerControlDisabled)
{
    if (GetParam().dropTable)
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("DROP TABLE dialogue_recorded")));
    else
        addRecording(QStringLiteral("Hola 4 1.m4a"), 0, 1, 1, 4); // only another language's
    open();
    EXPECT_EQ(list_->tblList()->numberOfRowsInSection(0), 0);
    // Back is left out of this loop and checked after it: the screen must stay possible to leave.
    for (kit::Control *control : std::initializer_list<kit::Control *>{list_->btnPlayAll(), list_->btnPlay(), list_->btnBackward(),
                                                                        list_->btnForward(), list_->slider()})
        EXPECT_FALSE(control->isEnabled());
    EXPECT_TRUE(list_->btnBack()->isEnabled());
    // Neither way in goes through an enabled button: the key reaches the window, and the handler
    // is called directly. With no rows both must leave the player silent.
    pressKey(Qt::Key_MediaNext);
    list_->onPlayClick(list_->btnPlay());
    EXPECT_TRUE(playing().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, EmptyRecordings,
                         ::testing::Values(EmptyCase{"no_rows_of_the_language", false}, EmptyCase{"no_legacy_table", true}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- Playback ----------------------------------------------------------------------------------

TEST_F(RecordingsList, PlayWithNothingSelectedPlaysTheFirstRowAndTellsTheNowPlayingDisplay)
{
    addThree();
    open();
    kit::testing::Driver(*window_).tap(list_->btnPlay());
    EXPECT_EQ(selectedRows(), QList<int>{0});
    EXPECT_EQ(playing(), QStringLiteral("Cafe 2 1.m4a"));
    EXPECT_TRUE(list_->btnPlay()->isSelected());
    // The total comes from the 2-second file of row 0; rows 1 and 2 would give 00:03 and 00:04.
    EXPECT_EQ(list_->durationAll()->text(), QStringLiteral("00:02"));
    EXPECT_EQ(list_->autoScrollLabel()->text(), QStringLiteral("Cafe 1"));
    EXPECT_EQ(cell(0)->modeIconView()->image(), kit::Image::named(QStringLiteral("dialogue_mode1_selected.png")));
    // The share text belongs to the selected row, so it shows in row 0 and stays hidden in row 1.
    EXPECT_FALSE(cell(0)->shareDescriptionLabel()->isHidden());
    EXPECT_TRUE(cell(1)->shareDescriptionLabel()->isHidden());
    const auto info = kit::NowPlayingInfoCenter::defaultCenter().nowPlayingInfo();
    // The information is optional and is dereferenced below, so the test stops if there is none.
    ASSERT_TRUE(info);
    EXPECT_EQ(info->value(QStringLiteral("artist")).toString(), QStringLiteral("Zentra"));
    EXPECT_EQ(info->value(QStringLiteral("title")).toString(), QStringLiteral("Cafe 1"));
}

TEST_F(RecordingsList, ElapsedTimeIsCountedByTheSecondTimerOnlyWhilePlaying)
{
    addThree();
    open();
    tapRow(2); // 4 s
    // Slightly more than two seconds, so that the tick due at 2 has surely run and the one at 3
    // has not.
    clock_.advance(2.05);
    EXPECT_EQ(list_->duration()->text(), QStringLiteral("00:02"));
    // The slider counts in whole seconds, like the label.
    EXPECT_EQ(list_->slider()->value(), 2);
    list_->onPlayClick(list_->btnPlay()); // pause
    // Three seconds pass while paused. If the timer still counted, the label would read 00:05
    // instead of staying at 00:02.
    clock_.advance(3);
    EXPECT_EQ(list_->duration()->text(), QStringLiteral("00:02"));
    list_->onPlayClick(list_->btnPlay()); // continue
    clock_.advance(1);
    EXPECT_EQ(list_->duration()->text(), QStringLiteral("00:03"));
}

TEST_F(RecordingsList, TheEndOfARecordingStartsTheNextAndTheLastLoopsToTheFirst)
{
    addThree();
    open();
    tapRow(1); // 3 s
    // Row 1 lasts 3 seconds, so the next recording is about 0.2 seconds in. That is why its slider
    // may be at most 1, where a count carried over would be at 3.
    clock_.advance(3.2);
    EXPECT_EQ(playing(), QStringLiteral("Cafe 2 3.m4a"));
    EXPECT_EQ(list_->playIndex(), 2);
    EXPECT_EQ(list_->durationAll()->text(), QStringLiteral("00:04"));
    EXPECT_LE(list_->slider()->value(), 1) << "a new recording starts its count afresh";
    // About 4.4 seconds into the 4-second last row, so the list has gone round to row 0, whose 2
    // seconds are not yet over.
    clock_.advance(4.2);
    EXPECT_EQ(playing(), QStringLiteral("Cafe 2 1.m4a"));
    EXPECT_EQ(selectedRows(), QList<int>{0});
}

// Each step from a playing row: which row plays after it.
struct StepCase
{
    const char *name;
    int from;
    // Gets the fixture as well as the list, because a media key is sent through the fixture's
    // window while a button handler is called on the list.
    std::function<void(RecordingsList &, DialoguePlayConversationViewController &)> step;
    int to;
};

class Steps : public RecordingsList, public ::testing::WithParamInterface<StepCase>
{
public:
    // pressKey() is protected, and the steps in the table are lambdas outside the class; this
    // public method lets them reach it. Their cast to Steps holds because the test passes itself.
    void press(int key) { pressKey(key); }
};

TEST_P(Steps, PlayTheRowTheyLeadTo)
{
    addThree();
    open();
    tapRow(GetParam().from);
    // Makes sure the starting row was really selected, so that a step which changes nothing cannot
    // pass for one that arrived.
    ASSERT_EQ(selectedRows(), QList<int>{GetParam().from});
    GetParam().step(*this, *list_);
    EXPECT_EQ(list_->playIndex(), GetParam().to);
    EXPECT_EQ(selectedRows(), QList<int>{GetParam().to});
    // File numbers start at 1 and rows at 0: going back from row 0 leads to row 2, which plays
    // "Cafe 2 3.m4a".
    EXPECT_EQ(playing(), QStringLiteral("Cafe 2 %1.m4a").arg(GetParam().to + 1));
}

// With three rows, next from 2 wraps to 0 and previous from 0 wraps to 2. Play-all starts at row 0
// even while row 1 is playing.
INSTANTIATE_TEST_SUITE_P(
    Buttons, Steps,
    ::testing::Values(
        StepCase{"next_on_last_plays_first", 2, [](RecordingsList &, DialoguePlayConversationViewController &l) { l.onForwardClick(); }, 0},
        StepCase{"next", 0, [](RecordingsList &, DialoguePlayConversationViewController &l) { l.onForwardClick(); }, 1},
        StepCase{"previous_on_first_plays_last", 0,
                 [](RecordingsList &, DialoguePlayConversationViewController &l) { l.onBackwardClick(); }, 2},
        StepCase{"media_key_previous_as_the_backward_button", 0,
                 [](RecordingsList &test, DialoguePlayConversationViewController &) { static_cast<Steps &>(test).press(Qt::Key_MediaPrevious); }, 2},
        StepCase{"media_key_next", 1,
                 [](RecordingsList &test, DialoguePlayConversationViewController &) { static_cast<Steps &>(test).press(Qt::Key_MediaNext); }, 2},
        StepCase{"play_all_from_the_middle", 1, [](RecordingsList &, DialoguePlayConversationViewController &l) { l.onPlayAllClick(); }, 0}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(RecordingsList, MediaPlayPausePausesAndContinuesLikeThePlayButton)
{
    addThree();
    open();
    tapRow(0);
    pressKey(Qt::Key_MediaTogglePlayPause);
    EXPECT_TRUE(playing().isEmpty());
    // The button's selected state stands for playing, so a pause by key must clear it just as a
    // tap would.
    EXPECT_FALSE(list_->btnPlay()->isSelected());
    pressKey(Qt::Key_MediaPlay);
    EXPECT_EQ(playing(), QStringLiteral("Cafe 2 1.m4a"));
    pressKey(Qt::Key_MediaStop); // does nothing
    EXPECT_EQ(playing(), QStringLiteral("Cafe 2 1.m4a"));
}

TEST_F(RecordingsList, ARowWhoseFileIsMissingPlaysNothing)
{
    addRecording(QStringLiteral("Cafe 2 1.m4a"), 2.0);
    // The row exists but its file does not, as 0 seconds makes no tone.
    addRecording(QStringLiteral("Gone 2 2.m4a"), 0);
    open();
    tapRow(0);
    // The index and the selection move on to the row without a file, but the player, its total
    // time and the title keep those of row 0. The selected row and the sounding one therefore
    // differ afterwards.
    list_->onForwardClick();
    EXPECT_EQ(list_->playIndex(), 1);
    EXPECT_EQ(selectedRows(), QList<int>{1});
    EXPECT_EQ(list_->durationAll()->text(), QStringLiteral("00:02")) << "the player was not set up for it";
    EXPECT_EQ(list_->autoScrollLabel()->text(), QStringLiteral("Cafe 1"));
    EXPECT_EQ(playing(), QStringLiteral("Cafe 2 1.m4a")) << "the previous recording plays on";
}

// ---- Deleting ----------------------------------------------------------------------------------

TEST_F(RecordingsList, DeletingThePlayingRowRemovesItsRowAndFilesAndLeavesThePlayerAlone)
{
    addThree();
    open();
    tapRow(1);
    const QString movie = documents_ + QStringLiteral("/Cafe 2 2.mov");
    // An empty file is enough, because only its removal is checked. The temporary QFile closes it
    // at the end of the statement.
    QFile(movie).open(QIODevice::WriteOnly); // a movie shared before
    revealTrash(1);
    ASSERT_TRUE(list_->tblList()->deleteButton());
    // Started after the trash button is revealed, so it gathers what is logged from the deletion
    // on.
    LogCapture log;
    kit::testing::Driver(*window_).tap(list_->tblList()->deleteButton());
    clock_.advance(0.5);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Successfully removed.")));
    EXPECT_EQ(list_->tblList()->numberOfRowsInSection(0), 2);
    // The database is read as well as the table view, since a row could vanish from the screen and
    // return at the next opening.
    EXPECT_EQ(ZivSQLiteHelper::readFromDBForUser(true, QStringLiteral("SELECT id FROM dialogue_recorded")).size(), 2);
    EXPECT_FALSE(QFile::exists(documents_ + QStringLiteral("/Cafe 2 2.m4a")));
    EXPECT_FALSE(QFile::exists(movie));
    EXPECT_TRUE(QFile::exists(documents_ + QStringLiteral("/Cafe 2 1.m4a")));
    // Row 1 was playing. Its file is gone from the folder, yet the player goes on with the sound
    // it has open, and its total time stays at 3 seconds.
    EXPECT_EQ(playing(), QStringLiteral("Cafe 2 2.m4a"));
    EXPECT_EQ(list_->durationAll()->text(), QStringLiteral("00:03"));
}

// ---- Sharing -----------------------------------------------------------------------------------

TEST_F(RecordingsList, SharingMakesAMovieOfThePictureAndTheSoundAndPostsItToTheLearnersVideos)
{
    // The graph is the local server; the learner is logged in to Facebook and may publish.
    DevServerFixture graph({.memory = true});
    ASSERT_TRUE(graph.started());
    // Set before anything is shared, so the post goes to the local server.
    ServerAddresses::setServerOverride(QUrl(graph.baseUrl()));
    // The identity and its token are stored on the server with the same values the account is
    // given below; the server can then tell whose post it receives.
    graph.server().store().run(QStringLiteral("INSERT INTO identity_token (provider, token, identity_id, email, name, expires_at) "
                                              "VALUES ('facebook', 'tok-rec', '777', '', 'Ada', 4000000000)"));
    kit::FacebookAccount::setCurrentAccessToken(kit::FacebookAccount::AccessToken{"tok-rec", {"publish_actions"}, "777"});
    kit::FacebookAccount::setCurrentProfile(kit::FacebookAccount::Profile{"777", "Ada"});
    // A length that is not a whole second, so a movie cut or padded to full seconds fails the
    // check of 2.3 within 0.15, which is 2.15 to 2.45.
    addRecording(QStringLiteral("Cafe 2 1.m4a"), 2.3);
    open();
    Util::setInternetConnectionActive(true);
    tapRow(0);
    clock_.advance(1);
    kit::testing::Driver(*window_).tap(cell(0)->getShareBtn());
    // The overlay must be up at once, before the worker has made the movie.
    EXPECT_TRUE(busy(cell(0)));
    const QString movie = documents_ + QStringLiteral("/Cafe 2 1.mov");
    // The movie is made on a worker; the clock stands still until it is.
    ASSERT_TRUE(advanceUntil(clock_, [] { return !kit::FacebookGraph::shared().calls().isEmpty(); }, 6, 0.01));
    // Picks out the posts by name, as the record may hold other calls. The first argument is the
    // edge, the second the parameters.
    const auto posts = kit::FacebookGraph::shared().callsNamed(QStringLiteral("post"));
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts.first().arguments.at(0).toString(), QStringLiteral("me/videos"));
    // Reads the finished file back, to show that it opens and holds both a picture track and a
    // sound track.
    const kit::MediaInfo info = kit::MediaInfo::probe(movie);
    ASSERT_TRUE(info.opened) << info.error.toStdString();
    EXPECT_TRUE(info.hasVideo);
    EXPECT_TRUE(info.hasAudio);
    EXPECT_NEAR(info.audioDuration, 2.3, 0.15);
    const QVariantMap parameters = posts.first().arguments.at(1).toMap();
    QFile file(movie);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes handed to the graph are those of the movie on disk, so the upload is complete at
    // this end; the size the server stored is compared further down.
    EXPECT_EQ(parameters.value(QStringLiteral("video.mov")).toByteArray(), file.readAll());
    EXPECT_TRUE(parameters.value(QStringLiteral("title")).toString().startsWith(QStringLiteral("Zentra ")));
    // The alert comes after the reply to the post, so the clock is run until it shows rather than
    // by a fixed time.
    ASSERT_TRUE(settleOn(clock_, [&] { return !kit::AlertView::visibleAlerts().empty(); }));
    clock_.advance(0.1);
    EXPECT_FALSE(busy(cell(0))) << "the post's end removes the overlay";
    ASSERT_EQ(kit::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(kit::AlertView::visibleAlerts().front()->message(), MultiLang::localizedStringForKey(QStringLiteral("IAP_PURCHASE_SUCCESS")));
    // The server's own record is checked too: one post, on the videos edge, with the file's full
    // size.
    const auto received = graph.server().store().query(QStringLiteral("SELECT edge, file_name, file_size FROM identity_post"));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first().value(QStringLiteral("edge")), QStringLiteral("videos"));
    EXPECT_EQ(received.first().value(QStringLiteral("file_name")), QStringLiteral("video.mov"));
    EXPECT_EQ(received.first().value(QStringLiteral("file_size")).toLongLong(), QFileInfo(movie).size());
    ServerAddresses::resetServerOverride();
}

TEST_F(RecordingsList, AConversationWithoutAPictureShowsTheShareErrorAndPostsNothing)
{
    addRecording(QStringLiteral("Cafe 2 1.m4a"), 1.0, 2); // conversation 2 is not in the content
    open();
    // Online, so the alert cannot be the one for a missing connection.
    Util::setInternetConnectionActive(true);
    kit::testing::Driver(*window_).tap(cell(0)->getShareBtn());
    clock_.advance(0.1);
    const auto alerts = kit::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front()->title(), MultiLang::localizedStringForKey(QStringLiteral("DIALOGUE_SHARE_ON_FACEBOOK")));
    EXPECT_EQ(alerts.front()->message(), MultiLang::localizedStringForKey(QStringLiteral("DIALOGUE_MESSAGE_ERROR")));
    EXPECT_FALSE(busy(cell(0)));
    // The missing picture ends the sharing early: no movie file is left behind and the graph is
    // not called.
    EXPECT_TRUE(kit::FacebookGraph::shared().calls().isEmpty());
    EXPECT_FALSE(QFile::exists(documents_ + QStringLiteral("/Cafe 2 1.mov")));
}

TEST_F(RecordingsList, AMovieThatCannotBeMadeShowsTheShareError)
{
    addRecording(QStringLiteral("Cafe 2 1.m4a"), 1.0);
    open();
    QFile recording(documents_ + QStringLiteral("/Cafe 2 1.m4a"));
    // The file is spoiled after the list has opened and is still there, so the failure comes from
    // making the movie and not from a missing recording.
    ASSERT_TRUE(recording.open(QIODevice::WriteOnly | QIODevice::Truncate));
    recording.write("not a sound");
    recording.close();
    kit::testing::Driver(*window_).tap(cell(0)->getShareBtn());
    // The failure comes from the same worker as a finished movie, so it has to be waited for
    // instead of being expected on the next line.
    ASSERT_TRUE(advanceUntil(clock_, [] { return !kit::AlertView::visibleAlerts().empty(); }, 6, 0.01));
    ASSERT_EQ(kit::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(kit::AlertView::visibleAlerts().front()->message(), MultiLang::localizedStringForKey(QStringLiteral("DIALOGUE_MESSAGE_ERROR")));
    clock_.advance(0.1);
    EXPECT_FALSE(busy(cell(0)));
    EXPECT_TRUE(kit::FacebookGraph::shared().calls().isEmpty());
}

struct RefusedPostCase
{
    const char *name;
    // The connection state set just before the call.
    bool online;
    const char *path; // under the documents folder; "" for no path
    // The key of the expected alert text, looked up in the current mother language when the test
    // runs.
    const char *messageKey;
};

class RefusedVideoPosts : public RecordingsList, public ::testing::WithParamInterface<RefusedPostCase> {};

TEST_P(RefusedVideoPosts, ShowTheirAlertPostNothingAndEndTheWait)
{
    // A plain file of that name would keep the folder from being created, so it is removed first.
    QFile(documents_ + QStringLiteral("/folder.mov")).remove();
    QDir().mkpath(documents_ + QStringLiteral("/folder.mov")); // a path that cannot be read as a file
    open(); // alerts show in the key window
    Util::setInternetConnectionActive(GetParam().online);
    // A view of the test's own, which the sharing call is not given. The wait must end on it all
    // the same when the post is refused.
    kit::View host(QRectF(0, 0, 100, 100));
    Util::showIndicator(&host);
    // An empty text has its terminator as first character and gives a null path; "gone.mov" gives
    // that name under the documents folder, where no such file exists.
    const QString path = *GetParam().path ? documents_ + QLatin1Char('/') + QString::fromUtf8(GetParam().path) : QString();
    bool posted = false;
    UserManager::sharedManager().shareVideoToFacebookFromViewController(nullptr, path, [&] { posted = true; });
    clock_.advance(0.1);
    EXPECT_FALSE(posted) << "the completion runs only after a post";
    EXPECT_FALSE(busy(&host));
    // Each case is turned away before the graph is called, unlike a post which fails on the way.
    EXPECT_TRUE(kit::FacebookGraph::shared().calls().isEmpty());
    ASSERT_EQ(kit::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(kit::AlertView::visibleAlerts().front()->message(), MultiLang::localizedStringForKey(QString::fromUtf8(GetParam().messageKey)));
}

// The offline case names a file that does not exist either, yet expects the connection message, so
// the connection has to be checked before the file.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedVideoPosts,
                         ::testing::Values(RefusedPostCase{"offline", false, "any.mov", "MESSAGE_NO_INTERNET_CONNECTION"},
                                           RefusedPostCase{"no_path", true, "", "DIALOGUE_MESSAGE_ERROR"},
                                           RefusedPostCase{"missing_file", true, "gone.mov", "DIALOGUE_MESSAGE_ERROR"},
                                           RefusedPostCase{"unreadable", true, "folder.mov", "DIALOGUE_MESSAGE_ERROR"}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(RecordingsList, AFailedPostShowsTheErrorAlert)
{
    const QString movie = documents_ + QStringLiteral("/take.mov");
    QFile file(movie);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("movie");
    file.close();
    open();
    Util::setInternetConnectionActive(true);
    kit::FacebookAccount::setCurrentAccessToken(kit::FacebookAccount::AccessToken{"tok-rec", {"publish_actions"}, "777"});
    // The token and the file are in order, so the call gets as far as the graph, which then
    // reports this error.
    kit::FacebookGraph::shared().failNextPostWithError(QStringLiteral("The upload was refused"));
    bool posted = false;
    UserManager::sharedManager().shareVideoToFacebookFromViewController(nullptr, movie, [&] { posted = true; });
    clock_.advance(0.1);
    EXPECT_FALSE(posted);
    ASSERT_EQ(kit::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(kit::AlertView::visibleAlerts().front()->message(), MultiLang::localizedStringForKey(QStringLiteral("DIALOGUE_MESSAGE_ERROR")));
    // The attempt is in the record even though it failed. This is the difference from the refused
    // posts, which leave no call.
    EXPECT_EQ(kit::FacebookGraph::shared().callsNamed(QStringLiteral("post")).size(), 1);
}

// ---- Leaving -----------------------------------------------------------------------------------

TEST_F(RecordingsList, BackStopsTheSoundAndGivesTheMediaKeysAndNowPlayingBack)
{
    addThree();
    open();
    tapRow(0);
    kit::testing::Driver(*window_).tap(list_->btnBack());
    clock_.advance(1);
    // The fixture still holds the list here, so the clean-up must come from leaving the screen and
    // cannot wait for its destructor.
    EXPECT_TRUE(playing().isEmpty());
    EXPECT_FALSE(kit::NowPlayingInfoCenter::defaultCenter().nowPlayingInfo());
    EXPECT_FALSE(kit::RemoteControlCenter::shared().isReceivingRemoteControlEvents());
    // The player is shared and outlives the screen; a delegate left set would point to a list that
    // is soon destroyed.
    EXPECT_EQ(AudioMng::sharedInstance().soundPlayer_delegate(), nullptr);
    EXPECT_EQ(root_->presentedViewController(), nullptr);
}

// ---- Looks -------------------------------------------------------------------------------------

class RecordingsListLooks : public RecordingsList, public ::testing::WithParamInterface<Device> {};

TEST_P(RecordingsListLooks, ASelectedRowAndARevealedTrashButton)
{
    addRecording(QStringLiteral("Cafe 2 1.m4a"), 2.0, 1, 1);
    // A long name, to show how the row and the title label deal with text wider than their space.
    // It is shown as "A long conversation at the train station 2".
    addRecording(QStringLiteral("A long conversation at the train station 2 2.m4a"), 3.0, 1, 2);
    addRecording(QStringLiteral("Hotel 2 3.m4a"), 1.0, 1, 3);
    addRecording(QStringLiteral("Market 2 4.m4a"), 1.0, 1, 4);
    open(GetParam());
    const QString name = kit::Device::name(GetParam());
    tapRow(1);
    // Two counted seconds into a 3-second recording, so the picture shows it still playing, with
    // the time and the slider moved on.
    clock_.advance(2.05);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("recordings-selected-") + name)));
    // Another row than the selected one, so the second picture shows the selection and the trash
    // button side by side.
    revealTrash(3);
    ASSERT_TRUE(list_->tblList()->deleteButton());
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("recordings-trash-") + name)));
}

INSTANTIATE_TEST_SUITE_P(Devices, RecordingsListLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
