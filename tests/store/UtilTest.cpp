// The app-wide helpers: texts and dates, names by device, folders, flags and table names.

#include "store/Util.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/views/View.h"
#include "kit/services/Analytics.h"
#include "kit/testing/VirtualClock.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

TEST(UtilTexts, CaseAndSpecialCharacters)
{
    // The whole text is lowered first, then its first letter raised: "hELLO" becomes "Hello". A
    // text of one letter stays lowered, so "A" gives "a", and accented letters follow the same
    // rule.
    EXPECT_EQ(Util::uppercaseFirstLetter(QStringLiteral("hELLO")), QStringLiteral("Hello"));
    EXPECT_EQ(Util::uppercaseFirstLetter(QStringLiteral("A")), QStringLiteral("a"));
    EXPECT_EQ(Util::uppercaseFirstLetter(QString::fromUtf8("ÉCOLE")), QString::fromUtf8("École"));
    EXPECT_EQ(Util::removeSpacesAroundSpecialChars(QStringLiteral("a ~ b ~ c~d")), QStringLiteral("a~b~c~d"));
    // Each byte gives two lower-case hex digits with its leading zero kept, so 0x0a is "0a" and
    // not "a". No bytes at all must give a null string, which isNull() tells from a merely empty
    // one.
    EXPECT_EQ(Util::getStringFromDeviceTokenData(QByteArray("\x0a\xff", 2)), QStringLiteral("0aff"));
    EXPECT_TRUE(Util::getStringFromDeviceTokenData(QByteArray()).isNull());
}

TEST(UtilDates, WeekdaysAndEarlierDays)
{
    // Weekdays run from 1 for Monday to 7 for Sunday: 13 December 2026 is a Sunday, the 14th a
    // Monday and the 10th a Thursday.
    const std::pair<QDate, int> days[] = {{QDate(2026, 12, 13), 7}, {QDate(2026, 12, 14), 1}, {QDate(2026, 12, 10), 4}};
    for (const auto &[day, weekday] : days) {
        // The clock lives for one turn of the loop, so it is gone before the next one is made. Ten
        // in the morning, local time, keeps the date clear of midnight.
        kit::testing::VirtualClock clock(QDateTime(day, QTime(10, 0), Qt::LocalTime));
        EXPECT_EQ(Util::getTodayWeekDay(), weekday) << day.toString().toStdString();
    }
    // 2026 is no leap year, so one day before 1 March is 28 February: the step has to cross the
    // month by the calendar.
    kit::testing::VirtualClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::LocalTime));
    EXPECT_EQ(Util::getBeforeDate(1), QStringLiteral("2026-02-28"));
    EXPECT_EQ(Util::getBeforeDate(0), QStringLiteral("2026-03-01"));
    EXPECT_EQ(Util::getStringFromDate(QDate(2026, 1, 5)), QStringLiteral("2026-01-05"));
}

// One device with the names expected on it. `nibPhone4` is the answer when the second argument of
// getNibByDevice() is true, `nib` the one when it is false or left out.
struct NameCase
{
    const char *name;
    kit::Device::Class device;
    const char *nib;
    const char *nibPhone4;
    const char *image;
    const char *imageWithExtension;
};

// On the Pad the suffix goes before the extension, and a name without one also gains ".png".
// Phones keep image names as given, and only Phone4 has a nib of its own, "Home480", when asked
// for it.
const NameCase kNames[] = {
    {"Pad", kit::Device::Class::Pad, "Home_ipad", "Home_ipad", "flag_ipad.png", "flag_ipad.jpg"},
    {"Phone4", kit::Device::Class::Phone4, "Home", "Home480", "flag", "flag.jpg"},
    {"Phone", kit::Device::Class::Phone, "Home", "Home", "flag", "flag.jpg"},
};

class NamesByDeviceTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(NamesByDeviceTest, NibAndImageNames)
{
    // The current device is shared by the whole process, so each case sets its own before it asks
    // for a name.
    kit::Device::setCurrent(GetParam().device);
    EXPECT_EQ(Util::getNibByDevice(QStringLiteral("Home")), QString::fromLatin1(GetParam().nib));
    EXPECT_EQ(Util::getNibByDevice(QStringLiteral("Home"), true), QString::fromLatin1(GetParam().nibPhone4));
    EXPECT_EQ(Util::getNibByDevice(QStringLiteral("Home"), false), QString::fromLatin1(GetParam().nib));
    EXPECT_EQ(Util::getImageByDevice(QStringLiteral("flag")), QString::fromLatin1(GetParam().image));
    EXPECT_EQ(Util::getImageByDevice(QStringLiteral("flag.jpg")), QString::fromLatin1(GetParam().imageWithExtension));
}

// The row's name becomes the end of the test's name, as in NibAndImageNames/Pad. GoogleTest
// accepts only letters, digits and underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(Devices, NamesByDeviceTest, ::testing::ValuesIn(kNames), [](const auto &row) { return std::string(row.param.name); });

TEST(UtilNames, BackgroundsPlatformsAndPeriodicTables)
{
    // Some categories share a picture: 15 and 17 both use number 16, and 0 uses number 5, while 3
    // keeps its own number.
    EXPECT_EQ(Util::getVocabularyBackgroundNameForCategory(15), QStringLiteral("dialogue_background_16.jpg"));
    EXPECT_EQ(Util::getVocabularyBackgroundNameForCategory(17), QStringLiteral("dialogue_background_16.jpg"));
    EXPECT_EQ(Util::getVocabularyBackgroundNameForCategory(0), QStringLiteral("dialogue_background_5.jpg"));
    EXPECT_EQ(Util::getVocabularyBackgroundNameForCategory(3), QStringLiteral("dialogue_background_3.jpg"));
    // The same category can differ by kind of background: 9 maps to lesson picture 1 but keeps 9
    // for the category picture.
    EXPECT_EQ(Util::getLessonBackgroundNameForCategory(9), QStringLiteral("lesson_background_1.jpg"));
    EXPECT_EQ(Util::getCategoryBackgroundNameForCategory(9), QStringLiteral("category_background_9.jpg"));
    EXPECT_EQ(Util::getPlatformString(QStringLiteral("iPhone8,4")), QStringLiteral("iPhone SE"));
    EXPECT_EQ(Util::getPlatformString(QStringLiteral("x86_64")), QStringLiteral("Simulator"));
    // An identifier that is not known comes back unchanged rather than as an empty text.
    EXPECT_EQ(Util::getPlatformString(QStringLiteral("Pixel9,1")), QStringLiteral("Pixel9,1"));
    EXPECT_EQ(Util::getPeriodicLessonTableNameForType(1), QStringLiteral("weekly_lesson"));
    // Type 2 still gets the weekly table, yet getNameForPeriodicLessonType() has no name for it
    // and returns null. A caller can't take a table name as proof that the type has a name.
    EXPECT_EQ(Util::getPeriodicLessonTableNameForType(2), QStringLiteral("weekly_lesson"));
    EXPECT_EQ(Util::getPeriodicQuizTableNameForType(0), QStringLiteral("daily_quiz"));
    EXPECT_EQ(Util::getPeriodicLessonsCompletedTableNameForType(0), QStringLiteral("daily_lessons_completed"));
    EXPECT_EQ(Util::getNameForPeriodicLessonType(1), QStringLiteral("weekly"));
    EXPECT_TRUE(Util::getNameForPeriodicLessonType(2).isNull());
    EXPECT_EQ(Util::getPeriodicLessonScreenSourceForType(0), 2);
    EXPECT_EQ(Util::getPeriodicLessonScreenSourceForType(1), 3);
    // With no provider set, the current type counts as daily.
    EXPECT_EQ(Util::getCurrentPeriodicQuizTableName(), QStringLiteral("daily_quiz"));
    Util::setCurrentPeriodicLessonTypeProvider([] { return 1; });
    EXPECT_EQ(Util::getCurrentPeriodicLessonsCompletedTableName(), QStringLiteral("weekly_lessons_completed"));
    // The provider is static state, so it is taken away again; otherwise later tests would go on
    // seeing the weekly type.
    Util::setCurrentPeriodicLessonTypeProvider(nullptr);
    // simplified() folds runs of white space, so the layout of the statement does not matter here.
    // Type 0 gives INTEGER and type 2 TEXT; the fourth argument decides whether NOT NULL is
    // written, and a null default becomes DEFAULT NULL.
    EXPECT_EQ(Util::addColumnStatement(QStringLiteral("c"), QStringLiteral("t"), 0, false, true, QStringLiteral("0")).simplified(),
              QStringLiteral("ALTER TABLE t ADD COLUMN c INTEGER NOT NULL DEFAULT 0"));
    EXPECT_EQ(Util::addColumnStatement(QStringLiteral("c"), QStringLiteral("t"), 2, true, true, QString()).simplified(),
              QStringLiteral("ALTER TABLE t ADD COLUMN c TEXT DEFAULT NULL"));
}

TEST(UtilFlags, FirstTimeTutorialAndConnection)
{
    // This needs defaults in which number 4 was not marked yet. Marking it must leave number 0
    // untouched, as each number has its own flag.
    EXPECT_TRUE(Util::isFirstTime(4));
    Util::updateFirstTime(4);
    // The flag has to be found again after the standard defaults are reset, so keeping it in a
    // variable would not do.
    kit::UserDefaults::resetStandard();
    EXPECT_FALSE(Util::isFirstTime(4));
    EXPECT_TRUE(Util::isFirstTime(0));
    EXPECT_FALSE(Util::isTutorialCompleted());
    Util::setTutorialCompleted(true);
    kit::UserDefaults::resetStandard();
    EXPECT_TRUE(Util::isTutorialCompleted());
    // The tutorial flag is stored as the text "YES" under this key, so code that reads the key
    // directly must expect a string.
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey(QStringLiteral("Runned")), QStringLiteral("YES"));
    Util::setInternetConnectionActive(true);
    EXPECT_TRUE(Util::isInternetConnectionActive());
    Util::setInternetConnectionActive(false);
}

TEST(UtilFiles, FoldersOfDownloadedContentAndBlurredImages)
{
    const QString documents = kit::AppPaths::documentsDirectory();
    const QString downloads = Util::downloadableContentPathFor(QStringLiteral("Downloads"));
    EXPECT_EQ(downloads, documents + QStringLiteral("/Downloads"));
    // Asking for a download folder also creates it and keeps it out of backups, whereas
    // getDocumentPath() below only joins a path and creates nothing.
    EXPECT_TRUE(QFileInfo(downloads).isDir());
    EXPECT_TRUE(kit::AppPaths::excludedFromBackup().contains(downloads));
    EXPECT_EQ(Util::getDocumentPath(QStringLiteral("x.txt")), documents + QStringLiteral("/x.txt"));
    EXPECT_FALSE(QFileInfo::exists(documents + QStringLiteral("/x.txt")));
    EXPECT_EQ(Util::getBlurredImagePathForChatBotWithId(4, true), documents + QStringLiteral("/BlurredImages/blurred_chat_bot_background_light_4.jpg"));
    EXPECT_EQ(Util::getBlurredImagePathForChatBotWithId(4, false), documents + QStringLiteral("/BlurredImages/blurred_chat_bot_background_4.jpg"));
    // Vocabulary and conversation of a category share one blurred picture, so replacing or
    // deleting it affects both.
    EXPECT_EQ(Util::getBlurredImagePathForVocabularyInCategory(3), Util::getBlurredImagePathForConversationInCategory(3));
    EXPECT_FALSE(Util::existsBlurredImageForCategory(3));
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // The checks that follow need the file on disk, so a failed save ends the test here.
    ASSERT_TRUE(Util::saveImage(image, Util::getBlurredImagePathForCategory(3)));
    EXPECT_TRUE(Util::existsBlurredImageForCategory(3));
    Util::deleteFile(Util::getBlurredImagePathForCategory(3));
    EXPECT_FALSE(Util::existsBlurredImageForCategory(3));
    // PNG loses nothing, so the pixel read back can be compared for exact red; a JPEG might shift
    // the colour slightly.
    EXPECT_TRUE(Util::saveImageToCache(image, QStringLiteral("cached.png")));
    EXPECT_EQ(QImage(Util::getCachePathForFile(QStringLiteral("cached.png"))).pixelColor(1, 1), QColor(Qt::red));
    // A null image has nothing to encode, and the failure must show in the result.
    EXPECT_FALSE(Util::saveImage(QImage(), Util::getCachePathForFile(QStringLiteral("empty.png"))));

    kit::View view(QRectF(0, 0, 20, 10));
    view.setBackgroundColor(Qt::blue);
    const QImage shot = Util::getScreenshotOfView(&view);
    // The picture has two pixels for each point, so a view of 20 by 10 gives 40 by 20.
    EXPECT_EQ(shot.size(), QSize(40, 20));
    EXPECT_TRUE(Util::getScreenshotOfView(nullptr).isNull());
}

TEST(UtilAnalytics, BugEvent)
{
    Util::logFlurryEventFromMethod(QStringLiteral("getDocumentPath:"), QStringLiteral("Util"));
    const auto calls = kit::Analytics::shared().calls();
    // last() must not be called on an empty list, so the test stops here if nothing was logged.
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_TRUE(calls.last().arguments.value(0).toString() == QStringLiteral("Bug: Util: getDocumentPath:"));
}

} // namespace

TEST(UtilActivityOverlay, ShowsInTheViewAndMovesOnOrComesBackAfterItsViewIsGone)
{
    kit::testing::VirtualClock clock;
    // Held by pointer so that the view can be destroyed in the middle of the test.
    auto first = std::make_unique<kit::View>(QRectF(0, 0, 375, 667));
    // Passing false blocks touches on the view while the overlay shows; without the argument, as
    // for `second`, the view stays enabled.
    Util::showIndicator(first.get(), false);
    ASSERT_EQ(first->subviews().size(), 1u);
    kit::View *overlay = first->subviews().front();
    EXPECT_EQ(overlay->bounds().size(), QSizeF(45, 45));
    // The view sits at the origin, so its centre in its parent's coordinates equals the centre of
    // its own area, (187.5, 333.5), and the two can be compared directly.
    EXPECT_EQ(overlay->center(), first->center());
    EXPECT_FALSE(overlay->isHidden());
    EXPECT_FALSE(first->isUserInteractionEnabled());

    Util::hideIndicator();
    EXPECT_FALSE(overlay->isHidden()) << "hiding happens later, on the main queue";
    clock.runDue();
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_TRUE(first->isUserInteractionEnabled());

    // The same overlay moves to the next view.
    kit::View second(QRectF(10, 20, 100, 100));
    Util::showIndicator(&second);
    ASSERT_EQ(second.subviews().size(), 1u);
    EXPECT_EQ(second.subviews().front(), overlay);
    EXPECT_TRUE(first->subviews().empty());
    EXPECT_TRUE(second.isUserInteractionEnabled());

    // Its view destroyed with it, the next show makes a new one instead of using a dead view.
    Util::showIndicator(first.get());
    // `overlay` dangles from here on, so the checks below fetch the overlay from `third` instead.
    first.reset();
    kit::View third(QRectF(0, 0, 200, 200));
    Util::showIndicator(&third);
    ASSERT_EQ(third.subviews().size(), 1u);
    EXPECT_FALSE(third.subviews().front()->isHidden());
    Util::hideIndicator();
    // Runs the queued hiding while `third` and the clock still exist.
    clock.runDue();
}
