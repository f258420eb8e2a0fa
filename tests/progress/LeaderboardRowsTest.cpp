// Leaderboard rows built from stored players and countries the local server ranked: the rank
// layout of the learner's own row, the small language flags, country rows, the score captions,
// the pictures; and the level ring's fraction and timing. Screenshots of a list of rows.
#include "LeaderboardTestSupport.h"
#include "support/Devices.h"
#include "support/Screenshots.h"

#include "progress/CountryInfo.h"
#include "progress/profile/LeaderboardXPProgressView.h"
#include "progress/views/LeaderboardTableViewCell.h"
#include "toolkit/controls/ImageViewKVXUtilities.h"
#include "toolkit/graphics/ImageIOUtilities.h"

#include "kit/controls/CircularProgressLabel.h"
#include "kit/images/ImageView.h"
#include "kit/layers/Layer.h"
#include "kit/text/Label.h"
#include "kit/views/Window.h"

#include "devserver/AccountBook.h"

#include <QBuffer>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using leaderboardtest::filterOf;
using LanguageTable::kKorean;
using Device = kit::Device::Class;

namespace {

// The list's table kinds: 0 friends, 1 country, 2 global, 3 countries.
enum TableKind { Friends = 0, Country = 1, Global = 2, Countries = 3 };

// A row configured the way the list configures it, in the same order.
void configure(LeaderboardTableViewCell &cell, const LeaderboardEntry &entry, TableKind kind, int leaderboardType, int row = 0)
{
    // Two lines stay in force for countries; the branch for players sets one line again further
    // down.
    cell.setUserNameLabelNumberOfLines(2);
    if (kind == Countries) {
        // 1 is a country row and 0 a player row. Type 2, the learner's own row, is not passed
        // here: the cell takes it on when it gets an entry that is the learner's.
        cell.setType(1);
    } else {
        // The country list passes this condition and the next one, so it loses both the country
        // flag and the strip. The global list loses the strip, and the friends list keeps both.
        if (kind == Country)
            cell.hideImageViewCountryFlag();
        if (kind != Friends)
            cell.hideLearningLittleFlags();
        cell.setUserNameLabelNumberOfLines(1);
        cell.setType(0);
        std::optional<LeaderboardUser> player = LeaderboardUser::getObjectById(entry.leaderboardPlayerId());
        if (player) {
            // The progress rows are not part of the loaded player, so they have to be read before
            // they are handed on.
            player->loadProgress();
            cell.setLittleFlagsFromProgresses(player->progresses());
        }
    }
    // The stripe comes before the entry, because setting the learner's entry replaces this
    // background with its own. In the other order the stripe would cover it. The leaderboard type
    // also goes first, as the caption behind the score depends on it.
    cell.setBackgroundColor(row % 2 == 0 ? QColor(255, 255, 255, 15) : QColor(Qt::transparent));
    cell.setLeaderboardType(leaderboardType);
    cell.setLeaderboardEntry(entry);
}

// The uploaded test picture is plain red.
bool isRed(const QImage &image)
{
    // Looks at the middle pixel with wide limits instead of an exact colour, since JPEG
    // compression and scaling shift the values a little from the filled 200, 40, 40.
    const QColor centre = image.pixelColor(image.rect().center());
    return centre.red() > 150 && centre.green() < 100 && centre.blue() < 100;
}

// Not saved: the flags need no more than the language.
LeaderboardUserProgress progressIn(int language)
{
    LeaderboardUserProgress progress;
    progress.setTargetLanguage(language);
    return progress;
}

class LeaderboardRows : public leaderboardtest::LeaderboardFixture
{
protected:
    // The learner's row and another player's of the country's points leaderboard.
    void loadPlayers()
    {
        // The learner has to be registered before the list is loaded, or the list would hold no
        // row of their own.
        registerLearner();
        entries_ = load(filterOf(0, 0, 1, LanguageTable::kKorean));
        for (const LeaderboardEntry &entry : std::as_const(entries_))
            (entry.isPlayerMe() ? mine_ : other_) = entry;
        // An id of 0 is that of an entry that was not stored, so these two checks show that both
        // members were really filled.
        ASSERT_GT(mine_.objectId(), 0) << "the learner is always listed";
        ASSERT_GT(other_.objectId(), 0);
    }

    QList<LeaderboardEntry> entries_;
    LeaderboardEntry mine_;
    LeaderboardEntry other_;
};

// A rank on one device and where it must put the parts of the row. Positions are left edges within
// the cell.
struct RankRow
{
    const char *name;
    Device device;
    bool own;
    int rank;
    double pictureLeft;
    double indexLeft;
    double flagOverlap; // how far the country flag reaches left of the picture
};

class RankLayout : public LeaderboardRows, public ::testing::WithParamInterface<RankRow>
{
};

TEST_P(RankLayout, OnlyTheLearnersOwnRowWidensForAFiveDigitRank)
{
    const RankRow &row = GetParam();
    // Set before the cell is made, because its measures differ between phone and pad.
    kit::Device::setCurrent(row.device);
    loadPlayers();
    LeaderboardEntry entry = row.own ? mine_ : other_;
    // Changed in the copy alone. The stored entry keeps the rank the server gave, so no player
    // needs to be ranked that low.
    entry.setRank(row.rank);
    LeaderboardTableViewCell cell(QStringLiteral("LeaderboardCell"));
    // Laid out as in the friends list, the one kind that leaves the country flag visible.
    configure(cell, entry, Friends, 0);

    EXPECT_EQ(cell.type(), row.own ? 2 : 0);
    EXPECT_EQ(cell.labelIndex()->text(), QString::number(row.rank));
    const QRectF picture = cell.imageViewUserPicture()->frame();
    EXPECT_EQ(picture.left(), row.pictureLeft);
    EXPECT_EQ(cell.labelIndex()->frame().left(), row.indexLeft);
    // The name has to move along with the picture, keeping a gap of 10.
    EXPECT_EQ(cell.labelUserName()->frame().left(), picture.right() + 10);
    // Measured from the picture's left edge: the wide phone layout gives 35 - 8 = 27 and the wide
    // pad layout 70 - 11 = 59.
    EXPECT_EQ(cell.imageViewUserCountryFlag()->frame().left(), row.pictureLeft - row.flagOverlap);
    EXPECT_EQ(cell.backgroundColor(), row.own ? QColor(0, 0, 0, 51) : QColor(255, 255, 255, 15)) << "the own row overrides the stripe";
}

// Two things are needed for the wide layout, five digits and the own row, and the rows drop one of
// them at a time. On the phone the picture then moves from 25 to 35 and the rank from 0 to 5; on
// the pad the picture moves from 50 to 70.
INSTANTIATE_TEST_SUITE_P(Rows, RankLayout,
                         ::testing::Values(RankRow{"own_12345_phone", Device::Phone, true, 12345, 35, 5, 8},
                                           RankRow{"other_12345_phone", Device::Phone, false, 12345, 25, 0, 8},
                                           RankRow{"own_9999_phone", Device::Phone, true, 9999, 25, 0, 8},
                                           RankRow{"own_12345_pad", Device::Pad, true, 12345, 70, 5, 11},
                                           RankRow{"other_12345_pad", Device::Pad, false, 12345, 50, 0, 11}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(LeaderboardRows, ARowReusedForAnotherPlayerGoesBackToTheStandardRankLayout)
{
    loadPlayers();
    LeaderboardTableViewCell cell;
    LeaderboardEntry mine = mine_;
    mine.setRank(12345);
    configure(cell, mine, Friends, 0);
    // The row must really have been widened first, or the return to the standard layout below
    // would prove nothing.
    ASSERT_EQ(cell.imageViewUserPicture()->frame().left(), 35);

    LeaderboardEntry other = other_;
    other.setRank(12346);
    // The same cell again without prepareForReuse(), so configuring it has to undo the wide layout
    // by itself. The rank still has five digits, which leaves the change of player as the reason.
    // Row 1 is an odd one and therefore has no stripe.
    configure(cell, other, Friends, 0, 1);
    EXPECT_EQ(cell.type(), 0);
    EXPECT_EQ(cell.imageViewUserPicture()->frame().left(), 25);
    EXPECT_EQ(cell.labelIndex()->frame().left(), 0);
    EXPECT_EQ(cell.backgroundColor(), QColor(Qt::transparent));
}

struct FlagsRow
{
    const char *name;
    Device device;
    // Relative, because the number of flag views may differ between devices.
    int extra; // languages beyond the number of flag views (negative: fewer)
};

class SmallFlags : public LeaderboardRows, public ::testing::WithParamInterface<FlagsRow>
{
};

TEST_P(SmallFlags, ShowAsManyLanguagesAsFitFromTheRightAndNoneForAReusedRowWithoutScores)
{
    kit::Device::setCurrent(GetParam().device);
    loadPlayers();
    LeaderboardTableViewCell cell;
    const QList<kit::ImageView *> &views = cell.littleFlagImageViews();
    // With four views, even the row that asks for two fewer still has two languages to show.
    ASSERT_GE(views.size(), 4);
    for (int i = 1; i < views.size(); ++i)
        EXPECT_LT(views[i]->frame().right(), views[i - 1]->frame().left()) << "the first is the rightmost, one gap apart";
    const double margin = kit::Device::isPad() ? 20 : 10;
    EXPECT_EQ(cell.viewLearningLittleFlags()->frame().right(), cell.frame().width() - margin);
    EXPECT_EQ(views.first()->frame().width(), kit::Device::isPad() ? 12 : 8);

    // Six languages taken in turn: the seventh progress starts again with 14, so the count may be
    // larger than this list.
    const QList<int> languages{14, 2, 5, 4, 1, 3};
    QList<LeaderboardUserProgress> progresses;
    const int count = int(views.size()) + GetParam().extra;
    for (int i = 0; i < count; ++i)
        progresses << progressIn(languages[i % languages.size()]);
    cell.setLittleFlagsFromProgresses(progresses);
    const int shown = std::min<int>(count, int(views.size()));
    for (int i = 0; i < views.size(); ++i) {
        // With four views and an extra of -2, two languages come in: views 0 and 1 show a flag, 2
        // and 3 are hidden. With an extra of 3 the count is seven, and the last three languages
        // are left out.
        EXPECT_EQ(views[i]->isHidden(), i >= shown) << i;
        if (i < shown) {
            // The expected flag is scaled to the view in the same way, as the comparison is
            // between finished pictures.
            const kit::Image flag = kit::Image::named(Util::getInfoForLanguage(languages[i % languages.size()])->countryFlagImageName);
            EXPECT_EQ(views[i]->image(), IOUtilities::getImageScaledToSize(flag, views[i]->bounds().size())) << i;
        }
    }

    // The same row for a player whose scores are not stored.
    cell.prepareForReuse();
    configure(cell, mine_, Friends, 0);
    for (const kit::ImageView *view : views)
        EXPECT_TRUE(view->isHidden());
    // An empty list given directly must leave the views hidden as well.
    cell.setLittleFlagsFromProgresses({});
    for (const kit::ImageView *view : views)
        EXPECT_TRUE(view->isHidden());
}

INSTANTIATE_TEST_SUITE_P(Rows, SmallFlags,
                         ::testing::Values(FlagsRow{"more_languages_than_flags_phone", Device::Phone, 3},
                                           FlagsRow{"more_languages_than_flags_phone4", Device::Phone4, 1},
                                           FlagsRow{"more_languages_than_flags_pad", Device::Pad, 2},
                                           FlagsRow{"fewer_languages_than_flags", Device::Phone, -2}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(LeaderboardRows, AStoredPlayersLanguagesFillTheStripInTheOrderRead)
{
    loadPlayers();
    std::optional<LeaderboardUser> player = LeaderboardUser::getObjectById(other_.leaderboardPlayerId());
    ASSERT_TRUE(player);
    player->loadProgress();
    // Without a language the loop below would find nothing but hidden flags and pass for a strip
    // that was not filled.
    ASSERT_FALSE(player->progresses().isEmpty()) << "a seeded player learns at least one language";
    LeaderboardTableViewCell cell;
    configure(cell, other_, Friends, 0);
    const QList<kit::ImageView *> &views = cell.littleFlagImageViews();
    for (int i = 0; i < views.size(); ++i)
        EXPECT_EQ(views[i]->isHidden(), i >= player->progresses().size()) << i;
    EXPECT_FALSE(cell.viewLearningLittleFlags()->isHidden());

    // The strip is hidden as a whole here, so the state of the single flags does not matter.
    LeaderboardTableViewCell global;
    configure(global, other_, Global, 0);
    EXPECT_TRUE(global.viewLearningLittleFlags()->isHidden()) << "the global list shows no strip";
}

// The parameter tells whether the row is the learner's own country.
class CountryRow : public LeaderboardRows, public ::testing::WithParamInterface<bool>
{
};

TEST_P(CountryRow, ShowsItsFlagAsTheRoundedPictureWithoutStripOrSecondFlag)
{
    const bool own = GetParam();
    registerLearner();
    const QList<LeaderboardEntry> countries = load(filterOf(1, 0, 2, LanguageTable::kKorean));
    // Takes the first country whose "me" flag equals the parameter, so one search serves both
    // cases.
    const auto found = std::find_if(countries.begin(), countries.end(), [own](const LeaderboardEntry &entry) { return entry.isPlayerMe() == own; });
    ASSERT_NE(found, countries.end()) << "the learner's country and others are ranked";
    const LeaderboardEntry &entry = *found;
    LeaderboardTableViewCell cell;
    configure(cell, entry, Countries, 0);

    CountryInfo country;
    country.setCode(entry.getPlayerCountryCode());
    // A country without a picture would give the comparison below nothing to compare.
    ASSERT_FALSE(country.getFlagImage().isNull());
    // The own country turns from type 1 into type 2, just as the learner's row turns from 0 into
    // 2. The checks that follow hold for both, so the own type must not bring back the look of a
    // player row.
    EXPECT_EQ(cell.type(), own ? 2 : 1);
    kit::ImageView *picture = cell.imageViewUserPicture();
    EXPECT_EQ(picture->frame().height(), 36 - 10);
    EXPECT_EQ(picture->frame().center().y(), cell.frame().height() / 2);
    EXPECT_EQ(picture->image(), IOUtilities::getImageScaledToSize(country.getFlagImage(), picture->bounds().size()));
    EXPECT_EQ(picture->layer()->cornerRadius(), 4) << "a flag, not a face: rounded corners, also for the learner's country";
    // Both are made transparent and not hidden, unlike the strip of the global list.
    EXPECT_EQ(cell.viewLearningLittleFlags()->alpha(), 0);
    EXPECT_EQ(cell.imageViewUserCountryFlag()->alpha(), 0);
    EXPECT_EQ(cell.labelUserName()->text(), country.getLocalizedName());
    // The two lines set at the start of configure() survive, as the country branch does not touch
    // them.
    EXPECT_EQ(cell.labelUserName()->numberOfLines(), 2);
    EXPECT_EQ(cell.index(), entry.rank());
}

INSTANTIATE_TEST_SUITE_P(Rows, CountryRow, ::testing::Values(false, true),
                         [](const auto &row) { return std::string(row.param ? "learners_country" : "another_country"); });

// A score, the mother language to read it in and the words expected behind it. The captions are
// UTF-8, so they are converted explicitly when compared.
struct CaptionRow
{
    const char *name;
    int leaderboardType;
    int score;
    int mother;
    const char *caption; // what follows the number
};

class ScoreCaption : public LeaderboardRows, public ::testing::WithParamInterface<CaptionRow>
{
};

// The caption after the number names the leaderboard's kind, in the form the number takes in the
// mother language ("1 día seguido", "2 días seguidos").
TEST_P(ScoreCaption, FollowsTheNumberInTheLeaderboardsKind)
{
    const CaptionRow &row = GetParam();
    loadPlayers();
    // Changed after the lists are loaded but before the cell exists, so the texts are made in this
    // language.
    MultiLang::setMotherLanguage(row.mother);
    LeaderboardEntry entry = other_;
    entry.setScore(row.score);
    LeaderboardTableViewCell cell;
    configure(cell, entry, Friends, row.leaderboardType);
    // The number in the interface language's digits.
    EXPECT_EQ(cell.labelUserScore()->text(), MultiLang::localizedNumber(row.score) + QLatin1Char(' ') + QString::fromUtf8(row.caption));
    // The cell also keeps the plain number, free of the digits and separators of the language.
    EXPECT_EQ(cell.userScore(), row.score);
}

// Zero takes the plural in English, "0 points", and one the singular. Arabic has a separate form
// for two, which a choice between one and many could not give. German and Spanish change more than
// one word or its ending.
INSTANTIATE_TEST_SUITE_P(Rows, ScoreCaption,
                         ::testing::Values(CaptionRow{"points", 0, 1234, LanguageTable::kEnglish, "points"},
                                           CaptionRow{"streak", 1, 17, LanguageTable::kEnglish, "day streak"},
                                           CaptionRow{"no_points_yet", 0, 0, LanguageTable::kEnglish, "points"},
                                           CaptionRow{"one_point", 0, 1, LanguageTable::kEnglish, "point"},
                                           CaptionRow{"spanish_one_day", 1, 1, LanguageTable::kSpanish, "día seguido"},
                                           CaptionRow{"spanish_two_days", 1, 2, LanguageTable::kSpanish, "días seguidos"},
                                           CaptionRow{"german_one_day", 1, 1, LanguageTable::kGerman, "Tag in Folge"},
                                           CaptionRow{"arabic_two_days", 1, 2, LanguageTable::kArabic, "يومان متتاليان"}),
                         [](const auto &row) { return std::string(row.param.name); });

// A guest has no name: the own row still reads as the learner's, in the mother language.
TEST_F(LeaderboardRows, TheLearnersOwnRowWithoutANameSaysYou)
{
    loadPlayers();
    // The name may consist of blanks, which count as no name here.
    ASSERT_TRUE(mine_.getPlayerName().trimmed().isEmpty()) << "the guest learner has no name";
    ASSERT_FALSE(other_.getPlayerName().isEmpty());
    const std::pair<int, const char *> words[] = {{LanguageTable::kEnglish, "You"}, {LanguageTable::kSpanish, "Tú"}};
    for (const auto &[mother, you] : words) {
        MultiLang::setMotherLanguage(mother);
        // A new cell for each language, so no text is left over from the one before.
        LeaderboardTableViewCell own;
        configure(own, mine_, Friends, 0);
        EXPECT_EQ(own.labelUserName()->text(), QString::fromUtf8(you));
    }
    LeaderboardTableViewCell other;
    // The interface is still in Spanish at this point, the last language of the loop.
    configure(other, other_, Friends, 0);
    EXPECT_EQ(other.labelUserName()->text(), other_.getPlayerName()) << "another player keeps the name";
}

TEST_F(LeaderboardRows, APlayersPictureReplacesThePlaceholderButNotInARowReusedMeanwhile)
{
    loadPlayers();
    // The other player uploaded a picture; the stored row says so.
    std::optional<LeaderboardUser> player = LeaderboardUser::getObjectById(other_.leaderboardPlayerId());
    ASSERT_TRUE(player);
    // The server stores pictures under its account number, which the client does not keep, so it
    // is looked up by the id both sides share. Without a match the value converts to 0 and the
    // check below stops the test.
    const qint64 account = server().store().value(QStringLiteral("SELECT id FROM account WHERE muid = ?"), {player->zentraUserId()}).toLongLong();
    ASSERT_GT(account, 0);
    QImage face(64, 64, QImage::Format_RGB32);
    face.fill(QColor(200, 40, 40));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    ASSERT_TRUE(face.save(&buffer, "JPG"));
    // Put straight into the server's store. The local player needs the flag below as well, since
    // the cell reads the stored row.
    devserver::AccountBook(server().store()).setPicture(account, jpeg);
    player->setHasPicture(true);
    ASSERT_TRUE(player->saveObject());
    // The picture that a player row shows until a real one has arrived.
    const kit::Image placeholder = kit::Image::named(KVXUtilities::getImageNameForPlaceholderWithType(1));
    ASSERT_FALSE(placeholder.isNull());

    LeaderboardTableViewCell cell;
    configure(cell, other_, Friends, 0);
    // Checked before the clock moves or waiting work runs, so the row must not stay empty while
    // the picture loads.
    EXPECT_EQ(cell.imageViewUserPicture()->image(), placeholder) << "the placeholder at once";
    EXPECT_EQ(cell.imageUserPicture(), placeholder.pixels());
    ASSERT_TRUE(settleOn(clock_, [&] { return !(cell.imageViewUserPicture()->image() == placeholder); }));
    // The cell keeps the picture twice, as plain pixels and in its view, and the two must change
    // together.
    EXPECT_EQ(cell.imageUserPicture(), cell.imageViewUserPicture()->image().pixels());
    EXPECT_TRUE(isRed(cell.imageUserPicture()));

    // Reused at once for the learner (no picture): the first player's picture arrives late and
    // must not become the learner's.
    LeaderboardTableViewCell reused;
    configure(reused, other_, Friends, 0);
    // No wait between the two calls: the first player's picture is still on its way when the row
    // changes hands.
    configure(reused, mine_, Friends, 0);
    // Gives the late picture the time to arrive. Without this the check below would pass simply
    // because nothing had come yet.
    ASSERT_TRUE(waitForPendingWork(clock_));
    const QImage shown = reused.imageViewUserPicture()->image().pixels();
    EXPECT_EQ(reused.imageUserPicture(), shown);
    EXPECT_FALSE(isRed(shown)) << "the learner shows the placeholder";
}

// A score between the threshold of the level reached and that of the next one. A next of -1 means
// that there is no higher level.
struct FractionRow
{
    const char *name;
    int score;
    int current;
    int next;
    double fraction;
};

class RingFraction : public ::testing::TestWithParam<FractionRow>
{
};

TEST_P(RingFraction, IsTheShareOfTheWayToTheNextLevelWithinZeroAndOne)
{
    const FractionRow &row = GetParam();
    // Called on the class, as the calculation needs no view.
    EXPECT_DOUBLE_EQ(LeaderboardXPProgressView::progressFraction(row.score, row.current, row.next), row.fraction);
}

// The share is the points since the level began over the width of the level: (500 - 400) / (900 -
// 400) = 0.2. 1500 points would give 2.2 and are cut to 1; 300 would give -0.2 and are raised to
// 0. Without a next level, or with two equal thresholds, the result is 0, so there is no division
// by an empty width.
INSTANTIATE_TEST_SUITE_P(Rows, RingFraction,
                         ::testing::Values(FractionRow{"on_a_threshold", 400, 400, 900, 0},
                                           FractionRow{"a_fifth_of_the_way", 500, 400, 900, 0.2},
                                           FractionRow{"just_short_of_the_next", 899, 400, 900, 499.0 / 500},
                                           FractionRow{"on_the_next_threshold", 900, 400, 900, 1},
                                           FractionRow{"beyond_the_next_threshold", 1500, 400, 900, 1},
                                           FractionRow{"beyond_the_top_level", 250000, 200000, -1, 0},
                                           FractionRow{"below_the_level_reached", 300, 400, 900, 0},
                                           FractionRow{"thresholds_equal", 500, 400, 400, 0},
                                           FractionRow{"no_points_on_level_one", 0, 0, 100, 0},
                                           // A new learner has no level yet: no threshold (-1) below level 1's 0 points.
                                           FractionRow{"no_level_yet_and_no_points", 0, -1, 0, 0}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(LeaderboardRing, AnimatesQuadraticallyAfterItsDelay)
{
    kit::testing::VirtualClock clock;
    LeaderboardXPProgressView ring(QRectF(0, 0, 60, 60));
    // Half the side length, which makes the square view a circle.
    EXPECT_EQ(ring.layer()->cornerRadius(), 30);
    EXPECT_EQ(ring.progress()->frame(), QRectF(0, 0, 60, 60));
    ring.setLevelText(QStringLiteral("7"));
    EXPECT_EQ(ring.progress()->text(), "7");
    // The target, the duration and the delay: the ring fills to 0.8 within 0.6 seconds, starting
    // 0.2 seconds from now.
    ring.setProgress(0.8, 0.6, 0.2);
    // The times are added to each other: first the delay, then four quarters of the 0.6 seconds.
    // The curve speeds up and slows down again: after a quarter it has done 2 * 0.25 * 0.25 =
    // 0.125 of the way, after half 0.5 and after three quarters 1 - 0.125 = 0.875. Towards 0.8
    // this gives 0.1, 0.4, 0.7 and 0.8.
    struct RingStep { double at; double value; } steps[] = {{0.2, 0}, {0.15, 0.8 * 0.125}, {0.15, 0.8 * 0.5}, {0.15, 0.8 * 0.875}, {0.15, 0.8}};
    for (const RingStep &step : steps) {
        clock.advance(step.at);
        // The small tolerance absorbs the rounding of the added times.
        EXPECT_NEAR(ring.progress()->progress(), step.value, 1e-9);
    }
}

class RowLooks : public LeaderboardRows, public ::testing::WithParamInterface<ScreenCase>
{
};

TEST_P(RowLooks, AListOfPlayersCountriesAndStreaks)
{
    const Device device = GetParam().device;
    kit::Device::setCurrent(device);
    loadPlayers();
    // The lists loaded below and the cells built after them belong to one mother language per
    // picture.
    MultiLang::setMotherLanguage(GetParam().mother);
    const QList<LeaderboardEntry> countries = load(filterOf(1, 0, 2, LanguageTable::kKorean));
    const QList<LeaderboardEntry> streaks = load(filterOf(0, 1, 1, LanguageTable::kKorean));
    ASSERT_FALSE(countries.isEmpty());
    ASSERT_FALSE(streaks.isEmpty());

    kit::Window window(device);
    auto *host = new kit::View(window.bounds());
    host->setBackgroundColor(QColor(24, 44, 66));
    window.setRootView(host);
    window.makeKeyAndVisible();
    double y = 20;
    int row = 0;
    // Places a row under the previous one. Both y and the row number are captured by reference and
    // move on with each call, so the stripes alternate across the different kinds of rows.
    auto add = [&](const LeaderboardEntry &entry, TableKind kind, int type) {
        auto *cell = new LeaderboardTableViewCell(QStringLiteral("LeaderboardCell"));
        // The width is set before the row is configured, so its parts are filled at the size they
        // are shown in.
        cell->setFrame(QRectF(0, y, window.bounds().width(), LeaderboardTableViewCell::rowHeight()));
        configure(*cell, entry, kind, type, row++);
        host->addSubview(cell);
        y += cell->frame().height();
    };
    // At most five players; a shorter list is shown whole.
    for (int i = 0; i < std::min<int>(5, int(entries_.size())); ++i)
        add(entries_[i], Friends, 0);
    // The learner once more with a five digit rank, to have the wide layout in the picture next to
    // the standard one.
    LeaderboardEntry far = mine_;
    far.setRank(12345);
    add(far, Friends, 0);
    add(countries.first(), Countries, 0);
    // Shown as the global list does it, without the strip, and with the streak caption.
    add(streaks.first(), Global, 1);
    // Pictures still loading have to arrive first, or the screenshot would depend on how fast they
    // come.
    EXPECT_TRUE(waitForPendingWork(clock_));
    clock_.advance(1);
    // The name of the case is part of the file name, which keeps the screenshots of different
    // cases apart.
    ASSERT_TRUE(window.renderImage().save(screenshotPath(QStringLiteral("leaderboard-rows-") + GetParam().name())));
}

INSTANTIATE_TEST_SUITE_P(Devices, RowLooks, ::testing::ValuesIn(screenCases()), screenCaseName);

} // namespace
