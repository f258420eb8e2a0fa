#pragma once

#include "store/RecordClass.h"

// Table names and create statements of records whose classes belong to other subsystems (server
// client, progress, leaderboards, chatbot, settings), which the migrations create before those
// classes exist. When a subsystem adds its record class, it returns that class's staticClass() here.
namespace RecordTables {

const RecordClass &user();
const RecordClass &profile();
const RecordClass &learningUnitLog();
const RecordClass &leaderboardUser();
const RecordClass &leaderboardUserProgress();
const RecordClass &leaderboardCountry();
const RecordClass &leaderboardEntry();
const RecordClass &abTest();
const RecordClass &bugReport();
const RecordClass &installation();
const RecordClass &installationAnalytics();
const RecordClass &chatBotCompleted();

// Runs the class's create statement on the user database; false without one.
bool createTable(const RecordClass &cls);

} // namespace RecordTables
