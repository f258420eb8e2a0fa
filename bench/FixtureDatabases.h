#pragma once

// The store's fixture databases for a benchmark: the content database and the user template
// written into "<folder>/resources", which becomes the app's resource folder. Log lines of the
// opening stay out of the table; warnings still show.

#include "AppServices.h"
#include "BenchMain.h"
#include "store/MigrationManager.h"
#include "store/MultiLang.h"
#include "store/MigrationRunner.h"
#include "store/StoreFixtures.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "store/schema/SQLite.h"
#include "store/CoachMark.h"
#include "server/UserManager.h"

#include "kit/foundation/AppPaths.h"
#include "kit/screens/ViewController.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <QVariantMap>
#include <memory>
#include <QtGlobal>
#include <cstdio>

inline bool useFixtureDatabases(const QString &folder)
{
    const QString resources = folder + QStringLiteral("/resources");
    QString error;
    if (!StoreFixtures::writeContentDatabase(resources + QStringLiteral("/appDataCrypt.sqlite"), 3, &error) ||
        !StoreFixtures::writeUserTemplate(resources + QStringLiteral("/userDataCrypt.sqlite"), &error)) {
        std::fprintf(stderr, "fixture databases: %s\n", qPrintable(error));
        return false;
    }
    kit::AppPaths::setResourceDirectories({resources});
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtInfoMsg && type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    return true;
}

// A new, empty data folder "<folder>/data" with both databases open and the user database brought
// to the current schema by the migrations.
inline void openFreshUserDatabase(const QString &folder)
{
    ZivSQLiteHelper::closeDatabase();
    const QString data = folder + QStringLiteral("/data");
    QDir(data).removeRecursively();
    kit::AppPaths::setDataDirectory(data);
    ZivSQLiteHelper::initializeSQLiteDBForUser(false);
    ZivSQLiteHelper::initializeSQLiteDBForUser(true);
    MigrationRunner::setAppVersion(QStringLiteral("5.6"));
    MigrationManager::sharedManager().runMigrations();
}

// The fixture databases with the app's services installed, a fresh migrated user database and the
// active target languages read: the app as a leaderboard or store benchmark needs it.
inline bool useFixtureApp(const QString &folder)
{
    if (!useFixtureDatabases(folder))
        return false;
    AppServices::install();
    openFreshUserDatabase(folder);
    MultiLang::loadActiveTargetLanguages();
    return true;
}

// The built sample course as the content database (the app's own resource folders), with the log
// lines of opening kept out of the table. False, with a message, when the course is not built.
inline bool useSampleCourse()
{
    if (kit::AppPaths::pathForResource(ZivSQLiteHelper::contentDatabaseFileName()).isEmpty()) {
        std::fprintf(stderr, "build the sample course first\n");
        return false;
    }
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtInfoMsg && type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    return true;
}

// The app as a learner finds it on the sample course: the services installed, a fresh data folder
// under `folder` and the given mother and target languages. False when the course is not built.
inline bool openSampleCourse(const QString &folder, qint64 mother, qint64 target)
{
    if (!useSampleCourse())
        return false;
    AppServices::install();
    openFreshUserDatabase(folder);
    MultiLang::setMotherLanguage(mother);
    MultiLang::setTargetLanguage(target);
    return true;
}

// The main of a benchmark on the sample course: the app opened on the course in a temporary folder
// with the given languages (openSampleCourse), `setUp` with that folder (false stops), then the
// benchmarks. Returns the exit status.
inline int runSampleCourseBenchmarks(int argc, char **argv, qint64 mother, qint64 target,
                                     const std::function<bool(const QString &folder)> &setUp = {})
{
    QTemporaryDir folder;
    const int status = runBenchmarks(argc, argv, [&] {
        return openSampleCourse(folder.path(), mother, target) && (!setUp || setUp(folder.path()));
    });
    ZivSQLiteHelper::closeDatabase();
    return status;
}

// The sample course's app as a learner finds it after the first run: the tutorial done and the
// first start behind it (a set-up for runSampleCourseBenchmarks).
inline bool pastFirstRun(const QString &)
{
    AppServices::install();
    Util::setTutorialCompleted(true);
    Util::updateFirstTime(0);
    return true;
}

// For the exercise benchmarks: a copy of the built course's content database under `folder` with
// the `rows` (SQL) added, found before the app's own; then the app on the sample course as
// openSampleCourse leaves it, with the one-time hints seen. Call before anything opens the course.
inline bool openSampleCourseWithRows(const QString &folder, const QString &rows, qint64 mother, qint64 target)
{
    const QString name = ZivSQLiteHelper::contentDatabaseFileName();
    const QString original = kit::AppPaths::pathForResource(name);
    if (original.isEmpty()) {
        std::fprintf(stderr, "build the sample course first\n");
        return false;
    }
    const QString copy = folder + QLatin1Char('/') + name;
    if (!QFile::copy(original, copy))
        return false;
    sqlite::Database content;
    if (!content.open(copy, QByteArray(ZivSQLiteHelper::kPassphrase)) || !content.exec(rows)) {
        std::fprintf(stderr, "course rows: %s\n", qPrintable(content.error()));
        return false;
    }
    content.close();
    kit::AppPaths::setResourceDirectories(QStringList{folder} + kit::AppPaths::resourceDirectories());
    if (!openSampleCourse(folder, mother, target))
        return false;
    UserManager::sharedManager().createProfileWithTargetLanguage(target, mother);
    for (int hint : {1, 5}) {
        CoachMark seen = CoachMark::getCoachMarkById(hint);
        seen.setDone(true);
        seen.saveObject();
    }
    return true;
}

// One exercise page in a phone window, made anew for each run of a benchmark: load() places a new
// screen with the item (its data loaded and its views built), unload() takes it away.
template <class Screen>
struct BenchExercisePage
{
    BenchExercisePage()
    {
        window.setRootViewController(root);
        window.makeKeyAndVisible();
    }
    Screen *load(const QVariantMap &item)
    {
        screen = std::make_shared<Screen>();
        screen->setQuizItem(item);
        screen->setQuizType(item.value(QStringLiteral("quiz_type")).toInt());
        root->addChildViewController(screen);
        root->view()->addSubview(screen->view());
        screen->didMoveToParentViewController(root.get());
        return screen.get();
    }
    void unload()
    {
        if (!screen)
            return;
        screen->view()->removeFromSuperview();
        screen->removeFromParentViewController();
        screen.reset();
    }

    kit::Window window{kit::Device::Class::Phone};
    kit::ViewController::Ptr root = std::make_shared<kit::ViewController>();
    std::shared_ptr<Screen> screen;
};
