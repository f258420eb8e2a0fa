#pragma once

#include "store/RecordClass.h"

// The tables of the user database whose records belong to subsystems above the store (server
// client, progress, leaderboards, chatbot, settings, conversations, periodic lessons). The store defines each table
// (its name and create statement), so the migrations can create it before, or without, the
// record's class; each record class takes its create statement from here, so the two never differ.
// An owning subsystem registers its class at start-up; from then on the function of that table
// returns the registered class (fields, queries, factory), until then a table definition without
// fields stands in.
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
const RecordClass &conversationItemRecorded();
const RecordClass &dailyLessonCompleted();
const RecordClass &weeklyLessonCompleted();

// The create statement ("%1" for the table name) of the table named after the class
// ("User" -> "user"), or a null string when the store defines no such table.
QString createStatement(const QString &className);

// Makes `cls` the class its table's function returns. `cls` lives for the whole run (a record
// class's staticClass()). A class of a table the store does not define is refused (false).
bool registerClass(const RecordClass &cls);

// Runs the class's create statement on the user database; false without one.
bool createTable(const RecordClass &cls);

} // namespace RecordTables
