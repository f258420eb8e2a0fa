#pragma once

// The language drop-downs and the language screen on the app's texts and pictures, for a guest of
// the local server who speaks English and learns German, with the real user database (profiles,
// time estimates, the stored periodic lessons) and the start-up's seams in place. Time is the
// virtual clock; the lists open and close by it.

#include "server/LocalServerTest.h"
#include "support/Alerts.h"
#include "support/Devices.h"
#include "support/ScreenWindow.h"
#include "support/Screenshots.h"
#include "toolkit/DropdownListTestSupport.h"

#include "AppServices.h"
#include "server/Profile.h"
#include "settings/LanguageSettingsViewController.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/schema/LanguageTable.h"
#include "toolkit/controls/AKLookups.h"
#include "toolkit/controls/AKLookupsListViewController.h"
#include "toolkit/controls/DropdownCell.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/screens/AlertView.h"
#include "kit/screens/ViewController.h"
#include "kit/scrolling/IndexPath.h"
#include "kit/testing/Driver.h"

#include <memory>
#include "kit/views/Window.h"

#include <gtest/gtest.h>

namespace languagechoice {

using Device = kit::Device::Class;
constexpr int kMotherDropdown = 0;
constexpr int kTargetDropdown = 1;

inline QString languageName(qint64 id, qint64 inLanguage)
{
    return MultiLang::localizedStringForKey(Util::getInfoForLanguage(id)->languageNameKey, inLanguage);
}

// What a host hears of the drop-downs, in order.
struct RecordingDelegate : LanguageSettingsDelegate
{
    QStringList events;
    void willOpenDropdown(int dropdown) override { events << QStringLiteral("willOpen %1").arg(dropdown); }
    void willCloseDropdown(int dropdown) override { events << QStringLiteral("willClose %1").arg(dropdown); }
    void didCloseDropdown(int dropdown, bool hasItem) override
    {
        events << QStringLiteral("didClose %1 %2").arg(dropdown).arg(hasItem ? QStringLiteral("item") : QStringLiteral("empty"));
    }
};

class LanguageChoiceTest : public servertest::LocalServerTest, protected ScreenWindow
{
protected:
    // The built course: its categories get the default time estimates.
    bool onSampleCourse() const override { return true; }
    void SetUp() override
    {
        kit::Bundle::main();
        servertest::LocalServerTest::SetUp();
        useAppResources();
        AppServices::install();
        MultiLang::loadActiveMotherLanguages();
        MultiLang::loadActiveTargetLanguages();
        registerGuest(LanguageTable::kEnglish, LanguageTable::kGerman);
        MultiLang::setMotherLanguage(LanguageTable::kEnglish);
        MultiLang::setTargetLanguage(LanguageTable::kGerman);
    }
    void TearDown() override
    {
        dismissAlerts();
        clock_.advance(2);
        closeWindow();
        clock_.advance(1);
        servertest::LocalServerTest::TearDown();
    }

    // A window of the device with a bare root screen.
    void openWindow(Device device = Device::Phone)
    {
        ScreenWindow::openWindow(device);
        clock_.advance(0.1);
    }

    // A stored profile of the language at a difficulty (not made current).
    static void storeProfile(int language, int difficulty)
    {
        Profile profile = Profile::getObjectByLanguage(language).value_or(Profile::profileWithLanguage(language));
        profile.setTargetLanguage(language);
        profile.setDifficultyLevel(difficulty);
        ASSERT_TRUE(profile.saveObject());
    }

    // The list's row of a language, laid out as the list shows it, the caller's; null when the list
    // lacks it.
    static std::unique_ptr<DropdownCell> rowOf(AKLookupsListViewController *list, qint64 language)
    {
        const QList<AKLookupsItem> items = list->items();
        for (int row = 0; row < items.size(); ++row)
            if (items[row]->lookupId() == language) {
                std::unique_ptr<kit::TableViewCell> cell(list->cellForRowAtIndexPath(list->tableView(), kit::IndexPath::forRow(row, 0)));
                if (qobject_cast<DropdownCell *>(cell.get()))
                    return std::unique_ptr<DropdownCell>(static_cast<DropdownCell *>(cell.release()));
                return nullptr;
            }
        return nullptr;
    }
    static void choose(AKLookupsListViewController *list, qint64 language) { chooseDropdownItem(list, language); }
    static bool isShown(AKLookupsListViewController *list) { return isDropdownListShown(list); }

};

} // namespace languagechoice
