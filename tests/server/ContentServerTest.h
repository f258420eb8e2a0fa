#pragma once

// The user manager against the local server with its fixture content: the learner studies English
// (1, whose category archives the server holds) from German (2), online, with the test's own Basic
// value.

#include "LocalServerTest.h"

#include "server/Deployment.h"

#include <QUrlQuery>

namespace servertest {

inline const QString kContentBasic = QStringLiteral("Basic Y29udGVudC10ZXN0OnNlY3JldA==");
// The English archive of the food category, as the local server serves it.
inline const QString kFoodArchivePath = QStringLiteral("/resources/resources_en_2.zip");

class ContentServerTest : public LocalServerTest
{
protected:
    ContentServerTest()
        : LocalServerTest(devserver::Options{.basicAuthorization = kContentBasic.toLatin1()})
    {
    }

    void SetUp() override
    {
        LocalServerTest::SetUp();
        MultiLang::setMotherLanguage(2);
        MultiLang::setTargetLanguage(1);
        MultiLang::loadActiveTargetLanguages();
        Deployment::Values deployment;
        deployment.basicAuthorization = kContentBasic;
        Deployment::setValues(deployment);
    }
    void TearDown() override
    {
        Deployment::reload();
        LocalServerTest::TearDown();
    }

    static QUrlQuery queryOf(const QJsonObject &request) { return QUrlQuery(request.value(QStringLiteral("query")).toString()); }
    static QString headerOf(const QJsonObject &request, const char *name)
    {
        const QJsonValue value = request.value(QStringLiteral("headers")).toObject().value(QLatin1String(name));
        return value.isUndefined() ? QString() : value.toString();
    }
};

} // namespace servertest
