#pragma once

#include "store/Model.h"

#include <QList>
#include <optional>

// One numbered A/B test of one target language as the server last sent it: a row of "ab_test".
class ABTest : public Model<ABTest>
{
public:
    static const RecordClass &staticClass();

    // The stored row of the language and test number, if any.
    static std::optional<ABTest> getAbTestByLanguage(int language, int testId);
    // The numbers of the tests the server sends, ascending.
    static const QList<int> &testIds();
    // The key under which the server sends a test number; null for a number it does not send.
    static QString getTestNameForId(int testId);

    // The key of this record's test number.
    QString getTestName() const { return getTestNameForId(abTestId_); }

    int targetLanguage() const { return targetLanguage_; }
    void setTargetLanguage(int language) { targetLanguage_ = language; }
    int abTestId() const { return abTestId_; }
    void setAbTestId(int testId) { abTestId_ = testId; }
    bool active() const { return active_; }
    void setActive(bool active) { active_ = active; }
    // The value the test carries (an address, a key, a list joined by ","); null when none.
    QString data() const { return data_; }
    void setData(const QString &data) { data_ = data; }

    SQLStatement getInsertQuery() const override;
    SQLStatement getUpdateQuery() const override;
    // One row per language and test number.
    SQLStatement getUniqueQuery() const override;
    // Takes language, number, state and value of the other record.
    void mergeObject(const BaseModel &other) override;

private:
    int targetLanguage_ = 0;
    int abTestId_ = 0;
    bool active_ = false;
    QString data_;
};
