// The interface-texts file format.

#include "store/schema/TextsFile.h"

#include <gtest/gtest.h>

namespace {

TEST(TextsFile, ReadsKeysTextsAndEscapes)
{
    // The backslashes are doubled for C++: "\\n" here is a backslash and an n in the file, while
    // "\n" ends a line. One line ends in CR LF to show that the CR does not become part of the
    // text.
    const TextsFile file = TextsFile::parse(QByteArrayLiteral(
                                                "# comment = not a text\n"
                                                "\n"
                                                "MESSAGE_OK = OK\r\n"
                                                "Let's move on for now! = On y va !\n"
                                                "TWO_LINES = one\\ntwo\\tthree \\\\n \\x\n"
                                                "EQUALS = a = b\n"
                                                "EMPTY =\n"),
                                            QStringLiteral("t.strings"));
    EXPECT_TRUE(file.warnings.isEmpty()) << file.warnings.join(QLatin1Char('\n')).toStdString();
    // The keys keep the order of the file. The comment line adds no key although it contains an
    // equals sign.
    EXPECT_EQ(file.keys, QStringList({"MESSAGE_OK", "Let's move on for now!", "TWO_LINES", "EQUALS", "EMPTY"}));
    EXPECT_EQ(file.texts.value(QStringLiteral("MESSAGE_OK")), QStringLiteral("OK"));
    EXPECT_EQ(file.texts.value(QStringLiteral("Let's move on for now!")), QStringLiteral("On y va !"));
    // The file holds a doubled backslash followed by n. It turns into one backslash and a plain n,
    // not into a line break, so escapes have to be resolved in a single pass from left to right.
    // The unknown escape \x stays as written.
    EXPECT_EQ(file.texts.value(QStringLiteral("TWO_LINES")), QStringLiteral("one\ntwo\tthree \\n \\x"));
    // Only the first equals sign separates key from text.
    EXPECT_EQ(file.texts.value(QStringLiteral("EQUALS")), QStringLiteral("a = b"));
    // Needed beside the next check, because value() also gives an empty string for a key that is
    // absent.
    EXPECT_TRUE(file.texts.contains(QStringLiteral("EMPTY")));
    EXPECT_TRUE(file.texts.value(QStringLiteral("EMPTY")).isEmpty());
}

TEST(TextsFile, LaterDuplicateWinsAndMalformedLinesAreReported)
{
    const TextsFile file = TextsFile::parse(QByteArrayLiteral("A = first\nno separator here\nA = second\n"),
                                            QStringLiteral("t.strings"));
    EXPECT_EQ(file.texts.value(QStringLiteral("A")), QStringLiteral("second"));
    // A repeated key is listed once, though its text is replaced.
    EXPECT_EQ(file.keys, QStringList({"A"}));
    // Asserted, because the lines below index into the list. The warnings carry line numbers
    // counted from 1: the line without a separator is 2, the repeated key 3.
    ASSERT_EQ(file.warnings.size(), 2);
    EXPECT_TRUE(file.warnings[0].startsWith(QLatin1String("t.strings:2: not a")));
    EXPECT_TRUE(file.warnings[1].startsWith(QLatin1String("t.strings:3: duplicate key \"A\"")));
}

TEST(TextsFile, MissingFileGivesAWarningAndNoTexts)
{
    const TextsFile file = TextsFile::load(QStringLiteral("/nonexistent/Localizable.strings"));
    EXPECT_TRUE(file.texts.isEmpty());
    ASSERT_EQ(file.warnings.size(), 1);
    EXPECT_TRUE(file.warnings[0].contains(QLatin1String("cannot be read")));
}

// A text and its placeholders, each written as argument number, colon and conversion.
struct PlaceholderCase
{
    const char *text;
    QStringList expected;
};

TEST(TextsFile, PlaceholdersInArgumentOrder)
{
    // A doubled percent sign is no placeholder, and width and precision are dropped: "%02ld" gives
    // "2:ld" and "%.1f" gives "1:f". Unnumbered placeholders are numbered as they come, numbered
    // ones sorted by their number.
    const PlaceholderCase cases[] = {
        {"no placeholders, 100%% sure", {}},
        {"%@ of %ld", {"1:@", "2:ld"}},
        {"%2$@ von %1$@", {"1:@", "2:@"}},
        {"%ld:%02ld", {"1:ld", "2:ld"}},
        {"%.1f%%", {"1:f"}},
        {"%d", {"1:d"}},
    };
    for (const PlaceholderCase &c : cases)
        EXPECT_EQ(TextsFile::placeholders(QString::fromUtf8(c.text)), c.expected) << c.text;
    // Reordered arguments are still the same arguments; a changed conversion is not.
    EXPECT_EQ(TextsFile::placeholders(QStringLiteral("%@ %@")), TextsFile::placeholders(QStringLiteral("%2$@ %1$@")));
    EXPECT_NE(TextsFile::placeholders(QStringLiteral("%@ %ld")), TextsFile::placeholders(QStringLiteral("%@ %@")));
}

} // namespace
