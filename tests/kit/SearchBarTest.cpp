// The search bar and its controller: typing through the driver starts the search and reaches the
// results updater on every change; the clear button shows only with text and clears it; making
// the search inactive ends editing, clears the text and tells the updater once; the placeholder
// cross-fades to its new text.
#include "kit/controls/Button.h"
#include "kit/controls/SearchBar.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"
#include "kit/text/TextField.h"
#include "kit/views/Window.h"

#include <gtest/gtest.h>

namespace {

// Puts a search controller's bar into a window and logs each call of the results updater in `seen`
// as state and text, such as "on:ca". The tests compare that log, so it shows how often the
// updater ran and in what order as well as the final state.
class SearchBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = new kit::View;
        root->setBackgroundColor(Qt::white);
        window.setRootView(root);
        bar = controller.searchBar();
        bar->setFrame(QRectF(0, 40, 320, kit::SearchBar::kHeight));
        root->addSubview(bar);
        // The state and the text are read at the moment of the call, so an entry shows what the
        // updater would see, not what holds once the change is complete.
        controller.setSearchResultsUpdater([this](kit::SearchController &search) {
            seen << QStringLiteral("%1:%2").arg(search.isActive() ? QStringLiteral("on") : QStringLiteral("off"), search.searchBar()->text());
        });
        // Moves no time, but lets work that is already due run before a test begins.
        clock.advance(0);
    }

    kit::testing::VirtualClock clock;
    kit::Window window{kit::Device::Class::Phone};
    kit::testing::Driver driver{window};
    kit::View *root = nullptr;
    kit::SearchController controller;
    kit::SearchBar *bar = nullptr;
    QStringList seen;
};

TEST_F(SearchBarTest, TypingStartsTheSearchAndEveryChangeReachesTheUpdater)
{
    EXPECT_FALSE(controller.isActive());
    driver.tap(bar->textField());
    EXPECT_TRUE(controller.isActive());
    ASSERT_TRUE(driver.typeText(QStringLiteral("café")));
    // Five entries for four letters: the tap itself activates the search and reports it with no
    // text yet, then each letter adds one entry. The accented é counts as a single change.
    EXPECT_EQ(seen, (QStringList{"on:", "on:c", "on:ca", "on:caf", "on:café"}));
    EXPECT_EQ(bar->text(), QStringLiteral("café"));
}

TEST_F(SearchBarTest, TheClearButtonShowsOnlyWithTextAndClearsIt)
{
    EXPECT_TRUE(bar->clearButton()->isHidden());
    bar->setText(QStringLiteral("tea"));
    EXPECT_FALSE(bar->clearButton()->isHidden());
    EXPECT_TRUE(controller.isActive()) << "text set by code searches too";
    clock.advance(0);
    // Needs the button visible, which the text set above has brought about.
    driver.tap(bar->clearButton());
    EXPECT_EQ(bar->text(), QString());
    EXPECT_TRUE(bar->clearButton()->isHidden());
    // Clearing the text leaves the search active, so the entry begins with "on", not "off".
    EXPECT_EQ(seen.last(), QStringLiteral("on:"));
}

TEST_F(SearchBarTest, BecomingInactiveEndsEditingClearsTheTextAndTellsOnce)
{
    driver.tap(bar->textField());
    ASSERT_TRUE(driver.typeText(QStringLiteral("ab")));
    // Drops the entries made by the tap and the typing, so that what follows counts the
    // deactivation alone.
    seen.clear();
    controller.setActive(false);
    EXPECT_FALSE(bar->textField()->isFirstResponder());
    EXPECT_EQ(bar->text(), QString());
    // Ending the search changes both the state and the text, yet gives a single entry with both
    // changes already made. An "on:" or an "off:ab" here would mean that the updater saw a half
    // finished change.
    EXPECT_EQ(seen, QStringList{"off:"});
    controller.setActive(false);
    EXPECT_EQ(seen.size(), 1) << "already inactive";
}

TEST_F(SearchBarTest, ThePlaceholderCrossFadesToItsNewText)
{
    bar->setPlaceholder(QStringLiteral("Search in English"));
    EXPECT_EQ(bar->placeholder(), QStringLiteral("Search in English"));
    bar->setPlaceholder(QStringLiteral("Search in Spanish"), true);
    // Goes just past the end of the fade, so the check does not depend on what happens exactly at
    // its last instant.
    clock.advance(kit::SearchBar::kPlaceholderFadeDuration + 0.01);
    EXPECT_EQ(bar->placeholder(), QStringLiteral("Search in Spanish"));
    EXPECT_TRUE(seen.isEmpty()) << "a placeholder is no search";
}

} // namespace
