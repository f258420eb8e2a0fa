#include "devserver/Store.h"

#include <gtest/gtest.h>

using namespace devserver;

TEST(StoreValue, ReadsTheFirstColumnWithAndWithoutBoundValues)
{
    Store store;
    ASSERT_TRUE(store.open(QString()));
    store.addSchema({QStringLiteral("CREATE TABLE IF NOT EXISTS pair (name TEXT, number INTEGER)")});
    ASSERT_TRUE(store.run(QStringLiteral("INSERT INTO pair (name, number) VALUES ('one', 1), ('two', 2)")));
    struct Case
    {
        const char *name;
        QString sql;
        QVariantList values;
        QString value;
    };
    const Case cases[] = {
        {"no values", "SELECT name FROM pair ORDER BY number", {}, "one"},
        {"one bound value", "SELECT name FROM pair WHERE number = ?", {2}, "two"},
        {"the first of several columns", "SELECT number, name FROM pair WHERE name = ?", {QStringLiteral("two")}, "2"},
        {"no row", "SELECT name FROM pair WHERE number = ?", {3}, QString()},
        {"a NULL", "SELECT NULL AS nothing FROM pair WHERE number = ?", {1}, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(store.value(c.sql, c.values), c.value) << c.name;
}
