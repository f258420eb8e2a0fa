/*
 * Exercises the code that hands links to the desktop: plain links, composed mails, share pages and
 * store pages. OpenedURLs installs a handler on the shared URLOpener that collects the URLs passed
 * on for opening and answers with a fixed yes or no, so no browser or mail program has to start.
 * That handler is shared by the whole process and has to be gone again before a test that expects
 * none. Collected URLs are taken apart with QUrlQuery to check that free text comes back whole
 * from the field it was put in.
 */
#include "../KitPrinters.h"
#include "kit/services/MailComposer.h"
#include "kit/services/SocialPost.h"
#include "kit/services/StorePage.h"
#include "kit/services/URLOpener.h"
#include "kit/testing/VirtualClock.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {
// Opens nothing; keeps what would have been opened.
struct OpenedURLs
{
    QList<QUrl> urls;
    // The handler captures this, so the object must stay where it was built while requests are
    // made.
    explicit OpenedURLs(bool accept = true)
    {
        kit::URLOpener::shared().setHandler([this, accept](const QUrl &url) {
            urls << url;
            return accept;
        });
    }
    // The shared opener outlives this object; a handler left behind would append to a destroyed
    // list.
    ~OpenedURLs() { kit::URLOpener::shared().setHandler(nullptr); }
};

QString field(const QUrl &url, const QString &name)
{
    // Percent escapes are decoded, so "%26" comes back as "&", while "+" stays a plus. A missing
    // field reads as an empty string.
    return QUrlQuery(url).queryItemValue(name, QUrl::FullyDecoded);
}
} // namespace

TEST(URLOpener, RecordsEveryRequestAndOpensOnlyWebAndMailLinks)
{
    OpenedURLs opened;
    auto &opener = kit::URLOpener::shared();
    EXPECT_TRUE(opener.openURL(QUrl("https://zentra.example/review?id=1")));
    EXPECT_TRUE(opener.openURL(QUrl("mailto:help@zentra.example")));
    EXPECT_FALSE(opener.openURL(QUrl("file:///usr/bin/xterm")));
    EXPECT_FALSE(opener.openURL(QUrl("zentra-evil:run")));
    EXPECT_EQ(opened.urls.size(), 2) << "refused links never reach the desktop";
    const auto calls = opener.callsNamed("openURL");
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls[2].arguments.first().toString(), "file:///usr/bin/xterm");
}

TEST(URLOpener, WithoutADisplayNothingIsLaunched)
{
    // Tests run offscreen: with no handler installed the request is recorded and not opened.
    EXPECT_FALSE(kit::URLOpener::shared().openURL(QUrl("https://zentra.example/")));
    // Holds only if the call log starts empty, without requests from earlier tests.
    EXPECT_EQ(kit::URLOpener::shared().callNames(), QStringList{"openURL"});
}

struct MailCase
{
    // Becomes part of the gtest name: letters, digits and underscores, unique within the suite.
    const char *name;
    QString subject;
    QString body;
};

class MailFields : public ::testing::TestWithParam<MailCase>
{};

TEST_P(MailFields, NoTextCanAddOrChangeAField)
{
    kit::MailComposer mail;
    mail.setToRecipients({"help@zentra.example"});
    mail.setCcRecipients({"a@zentra.example", "b@zentra.example"});
    mail.setSubject(GetParam().subject);
    mail.setMessageBody(GetParam().body);
    const QUrl url = mail.mailtoURL();
    ASSERT_TRUE(url.isValid()) << qPrintable(url.errorString());
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.path(), "help@zentra.example");
    EXPECT_EQ(field(url, "subject"), GetParam().subject);
    // Mail line breaks are CRLF, whatever the text had.
    EXPECT_EQ(field(url, "body"), QString(GetParam().body).replace("\r\n", "\n").replace("\n", "\r\n"));
    EXPECT_EQ(field(url, "cc"), "a@zentra.example,b@zentra.example");
    // An unescaped "&" in the field_injection subject would surface here as a separate bcc item.
    EXPECT_FALSE(QUrlQuery(url).hasQueryItem("bcc"));
}

INSTANTIATE_TEST_SUITE_P(
    Mail, MailFields,
    ::testing::Values(MailCase{"plain", "Zentra: Korean", "Hello"},
                      MailCase{"field_injection", "a&bcc=spy@evil.example", "x&cc=spy@evil.example#frag?q=1"},
                      MailCase{"plus_percent_and_lines", "1+1=2 100%", "line one\nline two\r\n+ more"},
                      MailCase{"non_latin", "Zentra: 한국어", "Привет, مرحبا"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(MailComposer, PresentingHandsTheMailToTheDesktopAndReportsOnTheMainQueue)
{
    struct Row
    {
        const char *name;
        bool accepted;
        kit::MailComposer::Result expected;
    };
    for (const Row &row : {Row{"taken", true, kit::MailComposer::Result::Saved},
                           Row{"no_mail_program", false, kit::MailComposer::Result::Failed}}) {
        SCOPED_TRACE(row.name);
        kit::testing::VirtualClock clock;
        // Built anew for each row, so its destructor clears the handler before the next row
        // installs one.
        OpenedURLs opened(row.accepted);
        kit::MailComposer mail;
        mail.setToRecipients({"help@zentra.example"});
        std::optional<kit::MailComposer::Result> result;
        QString error;
        mail.present([&](kit::MailComposer::Result r, const QString &e) { result = r, error = e; });
        ASSERT_EQ(opened.urls.size(), 1);
        EXPECT_EQ(opened.urls.first().scheme(), "mailto");
        EXPECT_FALSE(result.has_value());
        // Advancing by zero delivers what is already queued; until then present() has reported
        // nothing.
        clock.advance(0);
        EXPECT_EQ(result, row.expected);
        EXPECT_EQ(error.isNull(), row.accepted);
    }
    EXPECT_TRUE(kit::MailComposer::canSendMail());
}

TEST(SocialPost, TheShareTextStaysOneParameterOfTheSharePage)
{
    OpenedURLs opened;
    // A raw "&" would start a second parameter and a raw "#" would cut the query short.
    const QString text = "I finished a category in Korean & more #zentra https://zentra.example/store?a=1&b=2";
    EXPECT_TRUE(kit::SocialPost::compose(kit::SocialPost::Service::Twitter, text));
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0].host(), "twitter.com");
    EXPECT_EQ(field(opened.urls[0], "text"), text);
    EXPECT_EQ(QUrlQuery(opened.urls[0]).queryItems().size(), 1);

    const QUrl facebook = kit::SocialPost::shareURL(kit::SocialPost::Service::Facebook, text, QUrl("https://zentra.example/a?b=c&d"));
    EXPECT_EQ(field(facebook, "u"), "https://zentra.example/a?b=c&d");
    EXPECT_EQ(field(facebook, "quote"), text);
}

TEST(StorePage, OpensTheAddressFromTheAppProperties)
{
    OpenedURLs opened;
    EXPECT_TRUE(kit::StorePage::open("0000000000"));
    ASSERT_EQ(opened.urls.size(), 1);
    // Ties open() to urlForProduct() without fixing the whole address here.
    EXPECT_EQ(opened.urls[0], kit::StorePage::urlForProduct("0000000000"));
    EXPECT_TRUE(opened.urls[0].toString().contains("0000000000"));
    EXPECT_EQ(opened.urls[0].scheme(), "https");
}
