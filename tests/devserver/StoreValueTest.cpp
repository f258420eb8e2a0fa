/*
 * Puts one row, a and b, into a two-column table and checks what value() gives for a match, a
 * count, no row and a NULL.
 */
#include "devserver/Store.h"

#include <gtest/gtest.h>

using namespace devserver;

TEST(StoreValueTest, AQueryWithBoundValuesGivesItsFirstColumn)
{
    Store store;
    ASSERT_TRUE(store.open(QString()));
    store.addSchema({QStringLiteral("CREATE TABLE IF NOT EXISTS pair (name TEXT, other TEXT)")});
    ASSERT_TRUE(store.run(QStringLiteral("INSERT INTO pair (name, other) VALUES (?, ?)"), {QStringLiteral("a"), QStringLiteral("b")}));

    // Selecting other first makes "b" prove the query's column order counts, not the table's.
    EXPECT_EQ(store.value(QStringLiteral("SELECT other, name FROM pair WHERE name = ?"), {QStringLiteral("a")}), QStringLiteral("b"));
    EXPECT_EQ(store.value(QStringLiteral("SELECT count(*) FROM pair WHERE name = ? AND other = ?"), {QStringLiteral("a"), QStringLiteral("b")}),
              QStringLiteral("1"));
    EXPECT_TRUE(store.value(QStringLiteral("SELECT name FROM pair WHERE name = ?"), {QStringLiteral("none")}).isNull());
    // A matched NULL gives the same null string as no row.
    EXPECT_TRUE(store.value(QStringLiteral("SELECT NULL FROM pair WHERE name = ?"), {QStringLiteral("a")}).isNull());
}
