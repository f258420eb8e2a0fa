#include "kit/foundation/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

mode_t modeOf(const QString &path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << qPrintable(path);
    return info.st_mode & 07777;
}

void makeFile(const QString &path, mode_t mode)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// The process's file-creation mask, put back as it was when the test ends.
class AppPathsOwner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mask_ = ::umask(022);
        ::umask(022);
    }
    void TearDown() override { ::umask(mask_); }
    mode_t mask_ = 022;
};

} // namespace

// A data folder made readable by everyone (as older versions left it) is kept to its owner: the
// folder, its folders and its files, the owner's own permissions as they were; a link is not followed.
TEST_F(AppPathsOwner, AnExistingDataFolderIsTightenedToItsOwner)
{
    const QString root = kit::AppPaths::dataDirectory();
    const QString database = root + QStringLiteral("/Library/user.db");
    const QString script = root + QStringLiteral("/Documents/Downloads/run.sh");
    const QString readOnly = root + QStringLiteral("/Documents/notes.txt");
    ASSERT_NO_FATAL_FAILURE(makeFile(database, 0644));
    ASSERT_NO_FATAL_FAILURE(makeFile(script, 0755));
    ASSERT_NO_FATAL_FAILURE(makeFile(readOnly, 0444));
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(root + QStringLiteral("/Library")).constData(), 0775), 0);
    // A file outside the folder that a link inside points at keeps its permissions.
    const QString outside = root + QStringLiteral("-outside.txt");
    ASSERT_NO_FATAL_FAILURE(makeFile(outside, 0644));
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/Documents/outside-link")));

    EXPECT_TRUE(kit::AppPaths::restrictDataToOwner());

    EXPECT_EQ(modeOf(root), mode_t(0700));
    EXPECT_EQ(modeOf(root + QStringLiteral("/Library")), mode_t(0700));
    EXPECT_EQ(modeOf(root + QStringLiteral("/Documents/Downloads")), mode_t(0700));
    EXPECT_EQ(modeOf(database), mode_t(0600));
    EXPECT_EQ(modeOf(script), mode_t(0700));
    EXPECT_EQ(modeOf(readOnly), mode_t(0400));
    EXPECT_EQ(modeOf(outside), mode_t(0644));
    QFile::remove(outside);
}

// Files and folders the app makes afterwards are its owner's alone.
TEST_F(AppPathsOwner, WhatIsMadeAfterwardsIsOwnerOnly)
{
    ASSERT_TRUE(kit::AppPaths::restrictDataToOwner());
    const QString database = kit::AppPaths::libraryDirectory() + QStringLiteral("/later.db");
    QFile file(database);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(modeOf(database), mode_t(0600));
    EXPECT_EQ(modeOf(kit::AppPaths::cachesDirectory()) & 077, mode_t(0));
}
