// The friends popup over a host screen, against the local server's seeded players: the search
// button from three characters, the result rows and the empty-result label, following from a row,
// a found person's profile, invitations by e-mail with the server's answers, what leaving a face
// empties, hiding, and the invitation link shared through Facebook; screenshots on every device
// class (set ZENTRA_SCREENSHOT_DIR to keep the PNGs).
#include "FriendsPopupTestSupport.h"
#include "support/Alerts.h"
#include "support/Devices.h"

#include "kit/services/URLOpener.h"
#include "toolkit/labels/DefaultLabel.h"

#include <QUrlQuery>

namespace friendstest {
namespace {

// ---- Searching -------------------------------------------------------------------------------------

struct QueryRow
{
    // The name becomes the end of the test's name, so it must be unique among the rows and hold
    // nothing but letters, digits and underscores.
    const char *name;
    const char *typed;
    bool searchable;
};

class SearchButton : public FriendsPopupTest, public ::testing::WithParamInterface<QueryRow>
{
};

// The button and the return key have to follow one rule. The row checks the button's state first,
// then presses return and counts what reached the server.
TEST_P(SearchButton, TurnsOnAtThreeCharactersAndTheReturnKeyFollowsIt)
{
    const QueryRow &row = GetParam();
    open();
    typeSearch(QString::fromUtf8(row.typed));
    // Typing alone has to bring up the search face; the test doesn't switch to it.
    EXPECT_EQ(popup_->currentPopupScreen(), Popup::SearchScreen);
    EXPECT_EQ(popup_->buttonSearch()->isEnabled(), row.searchable);
    EXPECT_DOUBLE_EQ(popup_->buttonSearch()->alpha(), row.searchable ? 1.0 : 0.5);

    // Pressed in the refused rows too: a disabled button must not leave the key as a way round the
    // limit.
    pressReturn(popup_->textFieldSearch());
    settleReplies();
    EXPECT_EQ(requestCount("user/friends/search"), row.searchable ? 1 : 0);
    // There is a body to look at just when something was sent. The text must arrive as it was
    // typed, under "input".
    if (row.searchable) {
        EXPECT_EQ(lastBody(QStringLiteral("user/friends/search")).value(QStringLiteral("input")).toString(), QString::fromUtf8(row.typed));
    }
}

// The Korean name has three characters but nine bytes in UTF-8, so its row together with the
// two-letter one fails if the limit is ever counted in bytes.
INSTANTIATE_TEST_SUITE_P(Rows, SearchButton,
                         ::testing::Values(QueryRow{"one_character", "L", false},
                                           QueryRow{"two_characters", "Le", false},
                                           QueryRow{"three_characters", "Len", true},
                                           QueryRow{"three_letters_of_another_script", "김서연", true},
                                           QueryRow{"a_whole_address", "seed-05@example.org", true}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(FriendsPopupTest, FoundPeopleFillTheRowsWithTheirNameFlagAndFollowButton)
{
    open();
    // Two letters stay under the limit, so this call leaves "Lu" in the field and sends nothing.
    searchFor(QStringLiteral("Lu"));
    EXPECT_EQ(requestCount("user/friends/search"), 0) << "two characters search nothing";
    // Typing adds to what the field holds, so the search goes out for "Luc", which both Luca and
    // Lucía match.
    typeSearch(QStringLiteral("c"));
    driver_->tap(popup_->buttonSearch());
    settleReplies();

    // By name: Luca Ricci (Italy), Lucía García (Spain).
    ASSERT_EQ(popup_->friends().size(), 2);
    // The countries tell the two people apart and so prove the order by name, without repeating
    // their accented names here.
    EXPECT_EQ(popup_->friends().at(0)->country(), "IT");
    EXPECT_EQ(popup_->friends().at(1)->country(), "ES");
    EXPECT_FALSE(popup_->isSearching());
    // The table must agree with friends(), since the loop below uses the same index for both.
    EXPECT_EQ(popup_->tableViewSearchResults()->numberOfRowsInSection(0), 2);
    EXPECT_DOUBLE_EQ(shown(popup_->tableViewSearchResults()), 1.0);
    EXPECT_TRUE(popup_->labelNoResults()->isHidden());
    for (int index = 0; index < 2; ++index) {
        // The cell is asserted before use because row() can give null, as it may when the table
        // has no such row.
        FriendTableViewCell *cell = row(index);
        ASSERT_TRUE(cell) << index;
        EXPECT_EQ(cell->friendModel(), popup_->friends().at(index)) << "the row shares the list's person";
        EXPECT_EQ(cell->labelName()->text(), popup_->friends().at(index)->name());
        EXPECT_FALSE(cell->imageViewCountryFlag()->image().isNull());
        EXPECT_FALSE(cell->imageViewProfilePicture()->image().isNull()) << "the placeholder";
        // Neither person is followed yet, so the button offers to follow, in green. After a
        // follow, both the title and the colour change.
        EXPECT_EQ(cell->buttonConnect()->currentTitle(), text("FRIENDS_LEADERBOARD_FOLLOW"));
        EXPECT_EQ(cell->buttonConnect()->backgroundColor(), QColor(57, 194, 80));
    }
    // The tint is 6 percent opaque: 0.06 * 255 = 15.3, rounded to an alpha of 15. Odd rows are
    // fully transparent.
    EXPECT_EQ(row(0)->backgroundColor().alpha(), qRound(0.06 * 255)) << "even rows tinted";
    EXPECT_EQ(row(1)->backgroundColor().alpha(), 0);
}

TEST_F(FriendsPopupTest, NoResultsShowTheLabelUntilTheNextEdit)
{
    open();
    searchFor(QStringLiteral("nobody by this name"));
    EXPECT_TRUE(popup_->friends().isEmpty());
    EXPECT_FALSE(popup_->labelNoResults()->isHidden());
    EXPECT_DOUBLE_EQ(shown(popup_->labelNoResults()), 1.0);
    // The label and the table take turns: while one is shown the other has faded out, and the
    // search for Lena below expects the reverse.
    EXPECT_DOUBLE_EQ(shown(popup_->tableViewSearchResults()), 0.0);

    // One more character is enough to take the label away, before another search is sent, because
    // it spoke of the previous text.
    typeSearch(QStringLiteral("!"));
    EXPECT_TRUE(popup_->labelNoResults()->isHidden());

    // A search that finds someone brings the table back.
    popup_->textFieldSearch()->setText(QString());
    // The field had to be emptied first. Typing appends, so the search would otherwise be for
    // "nobody by this name!Lena".
    typeSearch(QStringLiteral("Lena"));
    driver_->tap(popup_->buttonSearch());
    settleReplies();
    ASSERT_EQ(popup_->friends().size(), 1);
    EXPECT_TRUE(popup_->labelNoResults()->isHidden());
    EXPECT_DOUBLE_EQ(shown(popup_->tableViewSearchResults()), 1.0);
}

// The first tap starts a search, and the return key and a second tap come before its answer. Both
// must be ignored, or a late answer could overwrite a newer one.
TEST_F(FriendsPopupTest, OneSearchAtATime)
{
    open();
    typeSearch(QStringLiteral("seed"));
    driver_->tap(popup_->buttonSearch());
    // Still true here because answers are not handled until settleReplies().
    EXPECT_TRUE(popup_->isSearching());
    pressReturn(popup_->textFieldSearch());
    driver_->tap(popup_->buttonSearch());
    // Lets the answer in. The count is read after this, so a request that was sent late would be
    // seen too.
    settleReplies();
    EXPECT_EQ(requestCount("user/friends/search"), 1);
    EXPECT_FALSE(popup_->isSearching());
}

// ---- Following from a row ----------------------------------------------------------------------

TEST_F(FriendsPopupTest, ADoubleTapOnFollowSendsOneRequestAndTheButtonFlips)
{
    open();
    searchFor(QStringLiteral("Lena"));
    ASSERT_EQ(popup_->friends().size(), 1);
    FriendTableViewCell *cell = row(0);
    ASSERT_TRUE(cell);

    // Taps twice before an answer can arrive. The first tap starts the follow; the second meets a
    // button that is already busy.
    driver_->tap(cell->buttonConnect(), 2);
    EXPECT_TRUE(cell->isConnecting());
    EXPECT_DOUBLE_EQ(cell->buttonConnect()->alpha(), 0.5);
    settleReplies();
    // If the busy button let the second tap fall through to the row beneath, the row would ask for
    // Lena's profile. Neither a request nor a view may appear.
    EXPECT_TRUE(requestsTo(QStringLiteral("user/profiles/seed-01")).isEmpty()) << "the busy button is no row tap";
    EXPECT_TRUE(host_->profileViews().isEmpty());
    EXPECT_EQ(requestCount("user/friends/add"), 1);
    EXPECT_EQ(lastBody(QStringLiteral("user/friends/add")).value(QStringLiteral("muid")).toString(), "seed-01");
    EXPECT_FALSE(cell->isConnecting());
    EXPECT_DOUBLE_EQ(cell->buttonConnect()->alpha(), 1.0);
    EXPECT_TRUE(popup_->friends().first()->isFollowing());
    EXPECT_EQ(cell->buttonConnect()->currentTitle(), text("FRIENDS_LEADERBOARD_UNFOLLOW"));
    // Black at 20 percent: 0.2 * 255 gives an alpha of 51, which sets the button apart from the
    // green one that offers to follow.
    EXPECT_EQ(cell->buttonConnect()->backgroundColor(), QColor(0, 0, 0, qRound(0.2 * 255)));

    // The same button now removes, since what a tap does depends on whether the person is being
    // followed at the time.
    driver_->tap(cell->buttonConnect());
    settleReplies();
    EXPECT_EQ(requestCount("user/friends/remove"), 1);
    EXPECT_FALSE(popup_->friends().first()->isFollowing());
    EXPECT_EQ(cell->buttonConnect()->currentTitle(), text("FRIENDS_LEADERBOARD_FOLLOW"));
    // A null message means that no alert was shown, for the follow or for its removal.
    EXPECT_TRUE(alertMessage().isNull());
}

TEST_F(FriendsPopupTest, ARefusedFollowLeavesTheRowAsItWas)
{
    open();
    searchFor(QStringLiteral("Lena"));
    FriendTableViewCell *cell = row(0);
    ASSERT_TRUE(cell);
    // The server answers the next follow with a body that says success is false. The transport
    // itself works, so this covers a refusal and not a lost connection.
    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/user/friends/add"), QStringLiteral("reply"), 1,
                                  {{QStringLiteral("body"), QJsonObject{{QStringLiteral("success"), false}}}}));
    driver_->tap(cell->buttonConnect());
    settleReplies();
    EXPECT_EQ(alertMessage(), text("DIALOGUE_MESSAGE_ERROR"));
    // After a refusal the person, the title and the busy state must all be as before the tap, and
    // the button must be usable so that the learner can try again.
    EXPECT_FALSE(popup_->friends().first()->isFollowing());
    EXPECT_EQ(cell->buttonConnect()->currentTitle(), text("FRIENDS_LEADERBOARD_FOLLOW"));
    EXPECT_FALSE(cell->isConnecting());
    EXPECT_TRUE(cell->buttonConnect()->isEnabled());
}

TEST_F(FriendsPopupTest, AFollowAnswerReachesItsPersonAfterTheRowsChanged)
{
    open();
    searchFor(QStringLiteral("Lena"));
    ASSERT_EQ(popup_->friends().size(), 1);
    // Keeps a shared pointer of its own, because the next search replaces the popup's list and
    // Lena could then no longer be reached through it.
    const std::shared_ptr<Friend> lena = popup_->friends().first();
    // No settleReplies() follows here on purpose: the answer has to be outstanding while the rows
    // change.
    driver_->tap(row(0)->buttonConnect());

    // A new search replaces the rows while the follow is on its way; the row is reused.
    popup_->textFieldSearch()->setText(QString());
    // Matches inside a name and regardless of case, as in Giulia, Williams and Liam. Lena is not
    // among the four, so none of the new rows may show her follow.
    typeSearch(QStringLiteral("lia"));
    driver_->tap(popup_->buttonSearch());
    // Handles both outstanding answers, the follow and the second search.
    settleReplies();
    ASSERT_EQ(popup_->friends().size(), 4);
    // The answer belongs to the person it was asked for, not to whoever stands in that row by now.
    EXPECT_TRUE(lena->isFollowing());
    EXPECT_EQ(lastBody(QStringLiteral("user/friends/add")).value(QStringLiteral("muid")).toString(), "seed-01");
    // Looks at all four rows, because a reused cell could have kept the old title or the busy
    // state from Lena's tap.
    for (int index = 0; index < 4; ++index) {
        ASSERT_TRUE(row(index)) << index;
        EXPECT_FALSE(row(index)->friendModel()->isFollowing()) << index;
        EXPECT_EQ(row(index)->buttonConnect()->currentTitle(), text("FRIENDS_LEADERBOARD_FOLLOW")) << index;
        EXPECT_FALSE(row(index)->isConnecting()) << index;
    }
}

// ---- Without a connection ----------------------------------------------------------------------

struct OfflineRow
{
    const char *name;
    // Takes the base fixture because Offline is declared after this type. The rows cast back down
    // to reach the members that Offline opens up.
    std::function<void(FriendsPopupTest &)> act;
};

class Offline : public FriendsPopupTest, public ::testing::WithParamInterface<OfflineRow>
{
public:
    // Passes the running test itself, which is an Offline object, so the rows' static_cast to
    // Offline is valid.
    void act() { GetParam().act(*this); }
    // Public for the rows.
    using FriendsPopupTest::driver_;
    using FriendsPopupTest::popup_;
    using FriendsPopupTest::row;
    using FriendsPopupTest::typeInvite;
    using FriendsPopupTest::clock_;
};

TEST_P(Offline, NothingIsSentAndAnAlertSaysSo)
{
    open();
    // The search has to run while there is still a connection: the follow and profile rows need a
    // result row to tap.
    searchFor(QStringLiteral("Lena"));
    ASSERT_EQ(popup_->friends().size(), 1);
    // Drops the search's own request, so the empty list expected below speaks for the action
    // alone.
    server().clearReceivedRequests();
    Util::setInternetConnectionActive(false);

    act();
    settleReplies();
    EXPECT_EQ(alertMessage(), text("MESSAGE_NO_INTERNET_CONNECTION"));
    EXPECT_TRUE(server().receivedRequests().isEmpty());
    EXPECT_FALSE(popup_->isSearching());
    // An if and not an assertion, because the invite row goes back from the search face, which
    // empties the results, and then there is no cell to look at.
    if (FriendTableViewCell *cell = row(0)) {
        EXPECT_FALSE(cell->isConnecting());
        EXPECT_FALSE(cell->friendModel()->isFollowing());
    }
    EXPECT_TRUE(host_->profileViews().isEmpty());
}

// Covers the four ways to cause a request: a search, a follow, opening a profile and an
// invitation. A new action that talks to the server belongs here as well.
INSTANTIATE_TEST_SUITE_P(
    Rows, Offline,
    ::testing::Values(OfflineRow{"search", [](FriendsPopupTest &test) { static_cast<Offline &>(test).popup_->search(); }},
                      OfflineRow{"follow",
                                 [](FriendsPopupTest &test) {
                                     auto &o = static_cast<Offline &>(test);
                                     // A tap on the button follows, while a tap on the name in the
                                     // same row, as in the next case, opens the profile.
                                     o.driver_->tap(o.row(0)->buttonConnect());
                                 }},
                      OfflineRow{"profile",
                                 [](FriendsPopupTest &test) {
                                     auto &o = static_cast<Offline &>(test);
                                     o.driver_->tap(o.row(0)->labelName());
                                 }},
                      OfflineRow{"invite",
                                 [](FriendsPopupTest &test) {
                                     auto &o = static_cast<Offline &>(test);
                                     // The popup is on the search face at this point, so it has to
                                     // go back to the main face before the invitation can be
                                     // typed.
                                     o.popup_->onBackTap();
                                     // Goes a little past the end of the fade, so that the change
                                     // of face is complete before typing starts.
                                     o.clock_.advance(Popup::kFadeDuration + 0.01);
                                     o.typeInvite(QStringLiteral("friend@example.net"));
                                     o.driver_->tap(o.popup_->buttonInvite());
                                 }}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- A found person's profile ------------------------------------------------------------------

TEST_F(FriendsPopupTest, ARowOpensTheProfileOverTheHostAndItsCloseRemovesIt)
{
    open();
    searchFor(QStringLiteral("Lena"));
    // Taps the name and not the follow button, so the tap counts for the row as a whole.
    driver_->tap(row(0)->labelName());
    settleReplies();
    // The id in the path shows that the row asked for its own person, and the size that it asked
    // once.
    const QList<QJsonObject> asked = requestsTo(QStringLiteral("user/profiles/seed-01"));
    ASSERT_EQ(asked.size(), 1);

    ASSERT_EQ(host_->profileViews().size(), 1);
    ZentraUserProfileView *profile = host_->profileViews().first();
    // The popup and the host must speak of the same view, because hiding the popup later has to
    // remove it from the host.
    EXPECT_EQ(popup_->currentZentraUserProfileView(), profile);
    EXPECT_EQ(profile->zentraUser().zentraUserId(), "seed-01");
    EXPECT_FALSE(profile->zentraUser().isMe());
    // With the popup as its delegate, closing the profile can clear the popup's pointer, as the
    // end of this test expects.
    EXPECT_EQ(profile->delegate(), popup_.get());
    EXPECT_EQ(profile->leaderboardViewController(), nullptr) << "the popup reloads the host's list itself";
    EXPECT_DOUBLE_EQ(shown(profile), 1.0);
    EXPECT_EQ(host_->reloads, 0);

    // Another row tap replaces it.
    driver_->tap(row(0)->labelName());
    settleReplies();
    // Still one and not two: the earlier profile goes when the next one opens, so they don't pile
    // up over the host.
    ASSERT_EQ(host_->profileViews().size(), 1);
    // Read again because the earlier pointer belongs to the view that was replaced and may no
    // longer be valid.
    profile = host_->profileViews().first();
    EXPECT_EQ(popup_->currentZentraUserProfileView(), profile);

    profile->close();
    // Lets the closing finish before the host is asked what it still holds.
    clock_.advance(1);
    EXPECT_TRUE(host_->profileViews().isEmpty());
    EXPECT_EQ(popup_->currentZentraUserProfileView(), nullptr);
}

TEST_F(FriendsPopupTest, AProfileWithoutAReadableUserIsAnAlert)
{
    open();
    searchFor(QStringLiteral("Lena"));
    // The answer arrives and is proper JSON but has no user in it. The popup must notice this and
    // show an error rather than open an empty profile.
    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/user/profiles/seed-01"), QStringLiteral("reply"), 1,
                                  {{QStringLiteral("body"), QJsonObject{{QStringLiteral("other"), 1}}}}));
    driver_->tap(row(0)->labelName());
    settleReplies();
    EXPECT_EQ(alertMessage(), text("DIALOGUE_MESSAGE_ERROR"));
    EXPECT_TRUE(host_->profileViews().isEmpty());
}

// ---- Hiding ------------------------------------------------------------------------------------

TEST_F(FriendsPopupTest, HidingAsksTheHostToReloadFadesOutAndReturnsToTheMainFace)
{
    open();
    searchFor(QStringLiteral("Lena"));
    driver_->tap(row(0)->labelName());
    settleReplies();
    ASSERT_EQ(host_->profileViews().size(), 1);
    // Under the profile, the search field is still being edited.
    ASSERT_TRUE(popup_->textFieldSearch()->becomeFirstResponder());

    // Closing acts in two steps. Editing ends and the host reloads at once; the face, the profile
    // and the popup's own opacity are settled when the fade is over.
    popup_->onCloseTap();
    EXPECT_FALSE(popup_->textFieldSearch()->isFirstResponder());
    EXPECT_EQ(host_->reloads, 1);
    EXPECT_EQ(popup_->currentPopupScreen(), Popup::SearchScreen) << "the face changes once faded out";
    // Half the duration has to show something between visible and gone, which proves a fade and
    // not a jump. The next step adds a whole duration, so the clock ends well past the end.
    clock_.advance(Popup::kFadeDuration / 2);
    EXPECT_GT(shown(popup_->view()), 0.0);
    EXPECT_LT(shown(popup_->view()), 1.0);
    clock_.advance(Popup::kFadeDuration);
    EXPECT_DOUBLE_EQ(shown(popup_->view()), 0.0);
    EXPECT_EQ(popup_->currentPopupScreen(), Popup::MainScreen);
    // Hiding takes the open profile along, so no view stays over the host with a hidden popup as
    // its delegate.
    EXPECT_TRUE(host_->profileViews().isEmpty());
    EXPECT_EQ(popup_->currentZentraUserProfileView(), nullptr);

    // Hidden, it lets the host's taps through; shown again it opens on the main face.
    EXPECT_EQ(window_->view()->hitTest(driver_->centerOf(popup_->buttonClose())), host_->view());
    // Uses the same popup object again, so whatever hiding failed to reset would show up here.
    popup_->show();
    clock_.advance(Popup::kFadeDuration + 0.01);
    for (kit::View *view : popup_->viewsForScreen(Popup::MainScreen))
        EXPECT_DOUBLE_EQ(shown(view), 1.0);
    EXPECT_DOUBLE_EQ(shown(popup_->viewSearch()), 0.0);
    // A search narrows the field to make room for its button. The full width proves that the
    // layout was reset and not just the opacity.
    EXPECT_DOUBLE_EQ(popup_->textFieldSearch()->frame().width(), popup_->initialSearchBarWidth());

    // The surround hides it too.
    driver_->tap(QPointF(5, 5));
    // One more than after the first hiding: a tap on the surround goes through the same steps as
    // the close button, and a hiding reloads the host once.
    EXPECT_EQ(host_->reloads, 2);
}

TEST_F(FriendsPopupTest, AProfileThatArrivesAfterHidingIsNotOpened)
{
    open();
    searchFor(QStringLiteral("Lena"));
    driver_->tap(row(0)->labelName());
    // Hides while the profile's answer is still outstanding. The request has already gone out and
    // can't be taken back, so its result has to be dropped on arrival.
    popup_->hide();
    settleReplies();
    EXPECT_EQ(requestsTo(QStringLiteral("user/profiles/seed-01")).size(), 1);
    EXPECT_TRUE(host_->profileViews().isEmpty());
}

// ---- Leaving a face ----------------------------------------------------------------------------

struct LeaveRow
{
    const char *name;
    // Holds one of the popup's screen values and decides which face the test fills before it
    // leaves.
    int face;
    bool byClose; // else the back button
};

class LeavingAFace : public FriendsPopupTest, public ::testing::WithParamInterface<LeaveRow>
{
};

// Fills one face, leaves it by the back or the close button, and then expects the same clean main
// face in all four cases.
TEST_P(LeavingAFace, EmptiesWhatItHeld)
{
    const LeaveRow &leave = GetParam();
    open();
    if (leave.face == Popup::SearchScreen) {
        searchFor(QStringLiteral("lia"));
        ASSERT_FALSE(popup_->friends().isEmpty());
        EXPECT_LT(popup_->textFieldSearch()->frame().width(), popup_->initialSearchBarWidth()) << "room for the search button";
        // The narrowed field must end where the search button begins, or the two would overlap.
        EXPECT_LE(popup_->textFieldSearch()->frame().right(), popup_->buttonSearch()->frame().left());
    } else {
        typeInvite(QStringLiteral("friend@example.net"));
        ASSERT_TRUE(popup_->buttonInvite()->isEnabled());
    }

    // Close hides the whole popup, so it has to fade out fully and be shown again before its main
    // face can be checked. Back stays inside the popup and needs just the wait after this branch.
    if (leave.byClose) {
        driver_->tap(popup_->buttonClose());
        clock_.advance(Popup::kFadeDuration + 0.01);
        popup_->show();
    } else {
        driver_->tap(popup_->buttonBack());
    }
    clock_.advance(Popup::kFadeDuration + 0.01);

    EXPECT_EQ(popup_->currentPopupScreen(), Popup::MainScreen);
    EXPECT_FALSE(popup_->textFieldSearch()->isFirstResponder());
    EXPECT_FALSE(popup_->formInputViewEmail()->textField()->isFirstResponder());
    // The checks from here on cover both faces whichever one was filled, so leaving one must not
    // disturb the other.
    EXPECT_TRUE(popup_->textFieldSearch()->text().isEmpty());
    EXPECT_TRUE(popup_->friends().isEmpty());
    EXPECT_EQ(popup_->tableViewSearchResults()->numberOfRowsInSection(0), 0);
    EXPECT_DOUBLE_EQ(popup_->textFieldSearch()->frame().width(), popup_->initialSearchBarWidth());
    EXPECT_TRUE(popup_->formInputViewEmail()->textField()->text().isEmpty());
    EXPECT_FALSE(popup_->buttonInvite()->isEnabled());
    for (kit::View *view : popup_->viewsForScreen(Popup::MainScreen))
        EXPECT_DOUBLE_EQ(shown(view), 1.0);
    // The cast gives the braced list one common element type; without it the compiler can't deduce
    // the list from views and a button.
    for (kit::View *view : {popup_->viewSearch(), popup_->viewInvite(), static_cast<kit::View *>(popup_->buttonBack())})
        EXPECT_DOUBLE_EQ(shown(view), 0.0);

    // The search face opens fresh: the button off until three characters.
    typeSearch(QStringLiteral("ab"));
    // Typing appends, so this also proves that the field was empty: with "lia" left over the text
    // would be "liaab", five characters, and the button would be on.
    EXPECT_FALSE(popup_->buttonSearch()->isEnabled());
    EXPECT_TRUE(popup_->labelNoResults()->isHidden());
}

INSTANTIATE_TEST_SUITE_P(Rows, LeavingAFace,
                         ::testing::Values(LeaveRow{"search_by_back", Popup::SearchScreen, false},
                                           LeaveRow{"search_by_close", Popup::SearchScreen, true},
                                           LeaveRow{"invite_by_back", Popup::InviteScreen, false},
                                           LeaveRow{"invite_by_close", Popup::InviteScreen, true}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(FriendsPopupTest, TheClearButtonEmptiesTheFieldAndTheResults)
{
    open();
    searchFor(QStringLiteral("lia"));
    ASSERT_FALSE(popup_->friends().isEmpty());
    // Typing nothing leaves "lia" in place and just returns to the field, whose right view is the
    // clear button.
    typeSearch(QString());
    kit::View *clear = popup_->textFieldSearch()->rightView();
    // Stops if there is no clear button, since the tap below needs a view to aim at.
    ASSERT_TRUE(clear);
    driver_->tap(clear);
    EXPECT_TRUE(popup_->textFieldSearch()->text().isEmpty());
    EXPECT_TRUE(popup_->friends().isEmpty());
    // Unlike the back button, clearing empties the contents but stays on the search face.
    EXPECT_EQ(popup_->currentPopupScreen(), Popup::SearchScreen);
}

// ---- Invitations -------------------------------------------------------------------------------

struct OwnAddressRow
{
    const char *name;
    const char *ownEmail; // null: the learner has none
    const char *typed;
    bool invitable;
};

class InviteButton : public FriendsPopupTest, public ::testing::WithParamInterface<OwnAddressRow>
{
};

TEST_P(InviteButton, RefusesTheLearnersOwnAddressInAnyCase)
{
    const OwnAddressRow &row = GetParam();
    // Set before the popup opens. Without an address a null string goes in, and the rule against
    // one's own address must then refuse nothing.
    manager().currentUser()->setEmail(row.ownEmail ? QString::fromLatin1(row.ownEmail) : QString());
    open();
    typeInvite(QString::fromLatin1(row.typed));
    EXPECT_EQ(popup_->buttonInvite()->isEnabled(), row.invitable);
    EXPECT_DOUBLE_EQ(popup_->buttonInvite()->alpha(), row.invitable ? 1.0 : 0.5);

    // Neither the return key nor the button sends a refused address; an accepted one goes once.
    pressReturn(popup_->formInputViewEmail()->textField());
    // Follows the return key without a pause. For an accepted address the first request is still
    // outstanding, so this tap must not add a second one; for a refused address neither may send.
    driver_->tap(popup_->buttonInvite());
    settleReplies();
    EXPECT_EQ(requestCount("user/friends/invite"), row.invitable ? 1 : 0);
}

// The capitals appear once in the typed address and once in the stored one, so a comparison that
// lowers just one side fails. The last row has no address of its own to clash with and is refused
// for its form alone.
INSTANTIATE_TEST_SUITE_P(Rows, InviteButton,
                         ::testing::Values(OwnAddressRow{"own_address", "learner@example.net", "learner@example.net", false},
                                           OwnAddressRow{"own_address_in_capitals", "learner@example.net", "LEARNER@Example.NET", false},
                                           OwnAddressRow{"own_stored_in_capitals", "Learner@Example.net", "learner@example.net", false},
                                           OwnAddressRow{"another_address", "learner@example.net", "friend@example.net", true},
                                           OwnAddressRow{"no_address_of_ones_own", nullptr, "learner@example.net", true},
                                           OwnAddressRow{"not_an_address", nullptr, "learner@", false}),
                         [](const auto &row) { return std::string(row.param.name); });

struct InviteAnswerRow
{
    const char *name;
    const char *email;
    // Text that is parsed into the server's next answer. Where it is null the local server decides
    // by itself, from its seeded players.
    const char *reply; // JSON object given as the server's answer; null: the server's own
    const char *messageKey; // null: success
};

class InviteAnswers : public FriendsPopupTest, public ::testing::WithParamInterface<InviteAnswerRow>
{
};

TEST_P(InviteAnswers, ShowTheirMessage)
{
    const InviteAnswerRow &row = GetParam();
    open();
    // The replacement has to be in place before the button is tapped, and it serves one request.
    if (row.reply) {
        ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/user/friends/invite"), QStringLiteral("reply"), 1,
                                      {{QStringLiteral("body"), QJsonDocument::fromJson(row.reply).object()}}));
    }
    typeInvite(QString::fromLatin1(row.email));
    driver_->tap(popup_->buttonInvite());
    // Checked before the answer is let in, while the invitation is on its way.
    EXPECT_FALSE(popup_->buttonInvite()->isEnabled()) << "one invitation at a time";
    settleReplies();
    EXPECT_EQ(requestCount("user/friends/invite"), 1);
    EXPECT_EQ(lastBody(QStringLiteral("user/friends/invite")).value(QStringLiteral("email")).toString(), QString::fromLatin1(row.email));

    // A failure keeps the address and turns the button back on, so the learner can correct it or
    // try again. Success empties the field, and with nothing to send the button is off.
    if (row.messageKey) {
        EXPECT_EQ(alertMessage(), text(row.messageKey));
        EXPECT_TRUE(popup_->buttonInvite()->isEnabled()) << "to try again";
        EXPECT_EQ(popup_->formInputViewEmail()->textField()->text(), QString::fromLatin1(row.email));
    } else {
        EXPECT_EQ(alertMessage(), text("IAP_PURCHASE_SUCCESS"));
        EXPECT_TRUE(popup_->formInputViewEmail()->textField()->text().isEmpty());
        EXPECT_FALSE(popup_->buttonInvite()->isEnabled());
    }
}

// Two codes have a message of their own. Another code under "email" is itself looked up as a text
// key, shown here with a key that exists. Errors without "email" and a plain refusal both end in
// the general message.
INSTANTIATE_TEST_SUITE_P(
    Rows, InviteAnswers,
    ::testing::Values(InviteAnswerRow{"sent", "friend@example.net", nullptr, nullptr},
                      InviteAnswerRow{"the_address_has_an_account", "Seed-05@Example.org", nullptr, "INVITE_FRIENDS_ALERT_TAKEN"},
                      InviteAnswerRow{"already_sent", "twice@example.net", R"({"errors": {"email": ["already-sent"]}})",
                                      "INVITE_FRIENDS_ALERT_SENT"},
                      InviteAnswerRow{"another_code", "odd@example.net", R"({"errors": {"email": ["SLIDE_LEADERBOARD"]}})",
                                      "SLIDE_LEADERBOARD"},
                      InviteAnswerRow{"errors_without_email", "odd@example.net", R"({"errors": {"request": ["x"]}})",
                                      "DIALOGUE_MESSAGE_ERROR"},
                      InviteAnswerRow{"success_false", "odd@example.net", R"({"success": false})", "DIALOGUE_MESSAGE_ERROR"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(FriendsPopupTest, AFailedInvitationCanBeSentAgain)
{
    open();
    // Fails one request at the HTTP level, in contrast to the answers above that arrive but carry
    // errors. The second try then reaches the working server.
    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/user/friends/invite"), QStringLiteral("status-500"), 1));
    typeInvite(QStringLiteral("friend@example.net"));
    driver_->tap(popup_->buttonInvite());
    settleReplies();
    EXPECT_EQ(alertMessage(), text("DIALOGUE_MESSAGE_ERROR"));
    // The first alert has to go, so that the message read at the end belongs to the second try.
    dismissAlerts();
    clock_.advance(1);

    // Nothing is typed again: the address must have survived the failure for this tap to send
    // something.
    driver_->tap(popup_->buttonInvite());
    settleReplies();
    EXPECT_EQ(requestCount("user/friends/invite"), 2);
    EXPECT_EQ(alertMessage(), text("IAP_PURCHASE_SUCCESS"));
}

// ---- The invitation link -----------------------------------------------------------------------

struct LinkRow
{
    const char *name;
    const char *learnerId;
};

class InvitationLink : public FriendsPopupTest, public ::testing::WithParamInterface<LinkRow>
{
};

TEST_P(InvitationLink, NamesTheLearnerAndGoesToTheShareDialog)
{
    const QString learner = QString::fromUtf8(GetParam().learnerId);
    // Has to be set before the link is asked for, since the id becomes its "ref" value.
    manager().currentUser()->setZentraUserId(learner);
    QList<QUrl> opened;
    // Collects the addresses instead of opening a browser and reports them as opened. The handler
    // refers to a local list, so it must be taken out again before the test returns.
    kit::URLOpener::shared().setHandler([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    open();
    const QUrl link = popup_->facebookShareLinkContent();
    // The page itself comes from the bundle's settings; without its query, the link must be
    // exactly that address.
    EXPECT_EQ(link.toString(QUrl::RemoveQuery), kit::Bundle::main().stringForKey(QStringLiteral("FriendsInvitationPageURL")));
    const QUrlQuery query(link);
    // The list is compared in order. With the id "a&source=x#y" left unescaped, the "&" would
    // start a second "source" item and the "#" would cut off the rest of the query.
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded),
              (QList<std::pair<QString, QString>>{{"ref", learner}, {"source", "link"}, {"ios", "true"}}));

    driver_->tap(popup_->buttonInviteFromFacebook());
    // Stands before the ASSERT below, which may leave the test early and would otherwise leave a
    // handler pointing to a list that is gone.
    kit::URLOpener::shared().setHandler(nullptr);
    // The message dialog is not available here: the share dialog takes the link.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().host(), "www.facebook.com");
    // The link travels as the "u" value of another address, so its own "&" and "=" have to be
    // escaped once more. Decoding that value must give back the same link, even for the id with
    // query characters.
    EXPECT_EQ(QUrl(QUrlQuery(opened.first()).queryItemValue(QStringLiteral("u"), QUrl::FullyDecoded)), link);
    EXPECT_EQ(popup_->currentPopupScreen(), Popup::MainScreen);
    EXPECT_TRUE(alertMessage().isNull());
}

INSTANTIATE_TEST_SUITE_P(Rows, InvitationLink,
                         ::testing::Values(LinkRow{"plain_id", "5f2a9c"}, LinkRow{"an_id_with_query_characters", "a&source=x#y"}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- Texts -------------------------------------------------------------------------------------

struct MotherLanguageRow
{
    const char *name;
    int language;
    kit::TextAlignment alignment;
};

class MotherLanguage : public FriendsPopupTest, public ::testing::WithParamInterface<MotherLanguageRow>
{
};

TEST_P(MotherLanguage, GivesTheTextsAndTheirDirection)
{
    const MotherLanguageRow &row = GetParam();
    // The language has to be chosen before open(), so that the popup is built with its texts and
    // direction.
    MultiLang::setMotherLanguage(row.language);
    open();
    clock_.advance(1);
    // Guards the comparisons below: if the key had no translation and came back as it is, they
    // would hold with the bare key on both sides.
    EXPECT_NE(text("FRIENDS_LEADERBOARD_CONNECT"), "FRIENDS_LEADERBOARD_CONNECT");
    EXPECT_EQ(popup_->labelTitle()->text(), text("FRIENDS_LEADERBOARD_CONNECT"));
    EXPECT_EQ(popup_->labelInviteTitle()->text(), text("SLIDE_INVITE_THROUGH_EMAIL"));
    EXPECT_EQ(popup_->defaultLabelInviteSubtitle()->text(), text("FRIENDS_LEADERBOARD_INVITE"));
    EXPECT_EQ(popup_->textFieldSearch()->placeholder(), text("FRIENDS_LEADERBOARD_FIND"));
    EXPECT_EQ(popup_->buttonInviteFromFacebook()->currentTitle(), text("SLIDE_FIND_ON_FACEBOOK"));
    EXPECT_EQ(popup_->buttonInviteFromEmail()->currentTitle(), text("SLIDE_INVITE_THROUGH_EMAIL"));
    EXPECT_EQ(popup_->buttonSearch()->currentTitle(), text("FRIENDS_LEADERBOARD_SEARCH"));
    EXPECT_EQ(popup_->labelNoResults()->text(), text("FRIENDS_LEADERBOARD_NO_RESULTS"));
    EXPECT_EQ(popup_->buttonInvite()->currentTitle(), text("REPORT_SEND"));
    // Alignment is checked on an input field and on a label. The Arabic row expects both on the
    // right, the other two on the left.
    EXPECT_EQ(popup_->textFieldSearch()->textAlignment(), row.alignment);
    EXPECT_EQ(popup_->defaultLabelInviteSubtitle()->textAlignment(), row.alignment);
}

INSTANTIATE_TEST_SUITE_P(Rows, MotherLanguage,
                         ::testing::Values(MotherLanguageRow{"english", 1, kit::TextAlignment::Left},
                                           MotherLanguageRow{"spanish", 4, kit::TextAlignment::Left},
                                           MotherLanguageRow{"arabic_right_to_left", 22, kit::TextAlignment::Right}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- Looks -------------------------------------------------------------------------------------

class FriendsLooks : public FriendsPopupTest, public ::testing::WithParamInterface<Device>
{
};

TEST_P(FriendsLooks, MainSearchResultsEmptyResultsAndInvite)
{
    const Device device = GetParam();
    // Becomes part of the file names, so the pictures of one device class don't overwrite those of
    // another.
    const QString name = kit::Device::name(device);
    open(device);
    clock_.advance(1);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("friends-main-") + name)));

    // Giulia Rossi, Amelia Jones, Noah Williams, Liam Davis.
    searchFor(QStringLiteral("lia"));
    ASSERT_EQ(popup_->friends().size(), 4);
    // Follows one of the four people, so the next picture shows a button that unfollows beside
    // others that follow.
    driver_->tap(row(1)->buttonConnect());
    settleReplies();
    clock_.advance(1);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("friends-results-") + name)));

    // A found person's profile over the host and the popup.
    driver_->tap(row(1)->labelName());
    settleReplies();
    clock_.advance(1);
    ASSERT_EQ(host_->profileViews().size(), 1);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("friends-profile-") + name)));
    // The profile has to be gone before the search goes on, or it would cover the next picture.
    host_->profileViews().first()->close();
    clock_.advance(1);

    // Added to the "lia" still in the field, this searches for "liazzz", which nobody's name
    // contains.
    typeSearch(QStringLiteral("zzz"));
    driver_->tap(popup_->buttonSearch());
    settleReplies();
    clock_.advance(1);
    ASSERT_FALSE(popup_->labelNoResults()->isHidden());
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("friends-empty-") + name)));

    driver_->tap(popup_->buttonBack());
    clock_.advance(1);
    // Typed but not sent: the picture is to show the invitation face with text in its field.
    typeInvite(QStringLiteral("friend@example"));
    clock_.advance(1);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("friends-invite-") + name)));
}

INSTANTIATE_TEST_SUITE_P(Devices, FriendsLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
} // namespace friendstest
