// The deployment's values from the resource file "deployment.json".
#include "devserver/DeploymentFile.h"
#include "server/Deployment.h"
#include "store/StoreTestSupport.h"

#include "kit/foundation/AppPaths.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A resource folder of the test's own, holding what `content` says as deployment.json (no file
// for a null content).
class DeploymentFileTest : public ::testing::Test
{
protected:
    // The resource directories belong to the whole process, so the folders in force before the
    // test are kept here for TearDown() to put back.
    void SetUp() override { savedResources_ = kit::AppPaths::resourceDirectories(); }
    void TearDown() override
    {
        // The folders go back before the reload. The other way round, a read after the reload
        // could still find the test's own file.
        kit::AppPaths::setResourceDirectories(savedResources_);
        Deployment::reload();
    }
    void useFile(const QByteArray &content)
    {
        // Null and empty differ here: QByteArray() leaves the folder without a file, while an
        // empty but non-null content would still create one.
        if (!content.isNull()) {
            QFile file(folder_.filePath(Deployment::fileName()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The bytes are sure to be on disk once `file` is destroyed at the end of this block,
            // which is before the reload below.
            file.write(content);
        }
        kit::AppPaths::setResourceDirectories({folder_.path()});
        Deployment::reload();
    }

    QTemporaryDir folder_;
    QStringList savedResources_;
};

TEST_F(DeploymentFileTest, ReadsEveryValue)
{
    useFile(R"({"basic_authorization": "Basic eDp5", "google_api_key": "gk", "google_server_client_id": "gs",
                "facebook_app_id": "fb", "google_client_id": "gc"})");
    // The capture starts after useFile(), so it sees what the first read of the values logs, not
    // what came before.
    LogCapture log;
    const Deployment::Values values = Deployment::values();
    EXPECT_EQ(values.basicAuthorization, QStringLiteral("Basic eDp5"));
    EXPECT_EQ(values.googleAPIKey, QStringLiteral("gk"));
    EXPECT_EQ(values.googleServerClientID, QStringLiteral("gs"));
    EXPECT_EQ(values.facebookAppID, QStringLiteral("fb"));
    EXPECT_EQ(values.googleClientID, QStringLiteral("gc"));
    EXPECT_TRUE(log.lines().filter(QStringLiteral("DEPLOYMENT")).isEmpty());
}

struct BrokenRow
{
    const char *name;
    QByteArray content; // null: no file
    QString basicAuthorization;
};
void PrintTo(const BrokenRow &row, std::ostream *out) { *out << row.name; }

class BrokenDeploymentFile : public DeploymentFileTest, public ::testing::WithParamInterface<BrokenRow>
{
};

TEST_P(BrokenDeploymentFile, LeavesTheValuesEmptyAndSaysSoOnce)
{
    useFile(GetParam().content);
    LogCapture log;
    // Three rounds read two values each, and the six reads together may log one line. The message
    // belongs to the load, not to the getter.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Deployment::basicAuthorization(), GetParam().basicAuthorization);
        EXPECT_TRUE(Deployment::googleAPIKey().isEmpty());
    }
    EXPECT_EQ(log.lines().filter(QStringLiteral("DEPLOYMENT")).size(), 1) << qPrintable(log.lines().join(QLatin1Char('\n')));
    // The broken rows contain this text too, so an error message must not quote the content it
    // failed to parse.
    EXPECT_TRUE(log.lines().filter(QStringLiteral("eDp5")).isEmpty()) << "a value never reaches the log";
}

// In the last row one value is a number and others are absent. The good Basic value is still kept,
// the API key reads as empty, and all of it gives one log line.
INSTANTIATE_TEST_SUITE_P(Files, BrokenDeploymentFile,
    ::testing::Values(BrokenRow{"missing", QByteArray(), QString()},
                      BrokenRow{"not_json", "{\"basic_authorization\": \"Basic eDp5\",", QString()},
                      BrokenRow{"array", "[\"Basic eDp5\"]", QString()},
                      BrokenRow{"values_missing_or_not_text", R"({"basic_authorization": "Basic eDp5", "google_api_key": 7})",
                                QStringLiteral("Basic eDp5")}),
    [](const auto &row) { return std::string(row.param.name); });

// The app and the local server read the same file from the repository: the Basic value one sends is
// the one the other demands.
TEST_F(DeploymentFileTest, RepositoryFileServesTheAppAndTheLocalServerAlike)
{
    Deployment::reload();
    // Checked first, because two empty values would also pass the comparison below.
    EXPECT_FALSE(Deployment::basicAuthorization().isEmpty());
    EXPECT_EQ(Deployment::basicAuthorization().toLatin1(), devserver::repositoryDeployment().basicAuthorization);
    EXPECT_EQ(Deployment::googleAPIKey(), devserver::repositoryDeployment().googleApiKey);
}

} // namespace
