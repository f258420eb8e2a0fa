/*
 * Checks the properties read from the app's resource file, what a broken or absent file gives, and
 * the record of paths left out of backups. Unknown keys and unreadable files yield null or empty
 * values rather than an error. The backup test creates its folder partway through, so the order of
 * its calls decides the answers.
 */
#include "KitPrinters.h"
#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Bundle.h"
#include "kit/BuildConfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Bundle, ReadsTheAppsPropertiesFromItsResources)
{
    const auto &bundle = kit::Bundle::main();
    EXPECT_EQ(bundle.displayName(), "Zentra");
    EXPECT_FALSE(bundle.build().isEmpty());
    EXPECT_FALSE(bundle.bundleIdentifier().isEmpty());
    for (const char *key : {"GoogleClientID", "Flurry", "Crittercism", "OneSignal", "AppStore ID"})
        EXPECT_FALSE(bundle.stringForKey(key).isEmpty()) << key;
    // Null, not just empty: a caller can tell an absent key from an empty value.
    EXPECT_TRUE(bundle.stringForKey("NoSuchKey").isNull());
}

TEST(Bundle, ABrokenOrMissingFileGivesEmptyValues)
{
    QTemporaryDir folder;
    QFile broken(folder.filePath("Info.json"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The text stops after the colon, so it is not valid JSON.
    broken.write("{\"CFBundleShortVersionString\": ");
    broken.close();
    EXPECT_TRUE(kit::Bundle::fromFile(broken.fileName()).infoDictionary().isEmpty());
    EXPECT_TRUE(kit::Bundle::fromFile(folder.filePath("absent.json")).version().isNull());
}

TEST(AppPaths, ExcludingFromBackupRecordsExistingItemsOnly)
{
    const QString folder = kit::AppPaths::documentsDirectory() + "/Downloads";
    EXPECT_FALSE(kit::AppPaths::excludeFromBackup(folder));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(kit::AppPaths::excludeFromBackup(folder));
    // A repeated call succeeds but adds no second entry, and the failed first call left none.
    EXPECT_TRUE(kit::AppPaths::excludeFromBackup(folder));
    EXPECT_EQ(kit::AppPaths::excludedFromBackup(), QStringList{folder});
}

TEST(Bundle, ShippedVersionIsTheBuildsVersion)
{
    // The data migrations compare against this version: it must move with the project's version.
    EXPECT_EQ(kit::Bundle::main().version(), QStringLiteral(ZENTRA_VERSION));
}
