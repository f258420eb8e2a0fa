#pragma once

#include <QHash>
#include <QString>
#include <mutex>

// The A/B tests the server switches on and off by number for the current target language.
// The server client hands it the test records it receives; until one arrives for a test, the
// built-in defaults answer.
class ABTestingManager
{
public:
    // One test as the server sends it for the current target language.
    struct TestRecord
    {
        bool active = false;
        QString value; // null when the record carries no text
    };

    static ABTestingManager &sharedManager();

    // Active per the received record; without one, tests 1, 3, 6 and 23 are active.
    bool isActiveABTestWithId(qint32 testId) const;
    // The text the record carries, or a null string when no record with a text was received.
    QString getStringForABTestWithId(qint32 testId) const;

    // The records received for the current target language (replacing the previous ones).
    void setTestRecords(const QHash<qint32, TestRecord> &records);
    void clearTestRecords();

private:
    ABTestingManager() = default;
    mutable std::mutex mutex_;
    QHash<qint32, TestRecord> records_;
};
