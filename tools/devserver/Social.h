#pragma once

#include <QtGlobal>

namespace devserver {

class Server;
class Store;

// Leaderboards, friends and the seeded players: the tables "follow", "friend_invite" and
// "seeded_month", the players every fresh store starts with, and the routes leaderboard/users,
// leaderboard/countries and user/friends/{search,invite,add,remove}.
void installSocial(Server &server);

// Whether one account follows another (the "following" of a profile or a search row).
bool isFollowing(Store &store, qint64 followerId, qint64 followedId);

// An account's points and longest run of learning days, all time, in one target language (0: all),
// counted as the leaderboards count them: finished learning-unit logs plus a seeded player's
// monthly totals.
qint64 playerPoints(Store &store, qint64 accountId, int targetLanguage);
qint64 playerStreak(Store &store, qint64 accountId, int targetLanguage);

} // namespace devserver
