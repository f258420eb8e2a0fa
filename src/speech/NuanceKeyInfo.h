#pragma once

#include <QString>

class ABTestingManager;

// The cloud speech service's address and application key for a target language. The addresses
// and keys are deployment configuration ("speech-services.json" among the resources); A/B tests
// 14 (address) and 15 (key), when both carry a value, replace them for every language.
class NuanceKeyInfo
{
public:
    static NuanceKeyInfo nuanceKeyInfoForLanguage(qint32 languageId);

    void loadKeysForLanguage(qint32 languageId);

    // Null when the language has no service entry.
    QString appURL() const { return appURL_; }
    void setAppURL(const QString &url) { appURL_ = url; }
    QString appKey() const { return appKey_; }
    void setAppKey(const QString &key) { appKey_ = key; }
    ABTestingManager *abTestingManager() const { return abTestingManager_; }
    void setAbTestingManager(ABTestingManager *manager) { abTestingManager_ = manager; }

    // The name of a language's entry in the configuration ("shared-a", "language-7"), or a null
    // string for a language without one.
    static QString serviceEntryForLanguage(qint32 languageId);

private:
    QString appURL_;
    QString appKey_;
    ABTestingManager *abTestingManager_ = nullptr;
};
