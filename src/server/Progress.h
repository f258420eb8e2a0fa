#pragma once

#include "store/BaseModel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

// The contents of a profile's "progress" in the server's JSON: the attempts of a language
// (LogProgress) or its completion records (CompletedProgress). A container has no table: it is
// filled from the user database before a profile is sent, read from a reply, and saving it saves
// the records it holds. Built for one request or one merge and dropped afterwards.
class Progress : public BaseModel
{
public:
    // Fills the container from the user database for the language.
    virtual void loadAllProgressFromFreshStart(bool freshStart, int language) = 0;

    // Reads a profile's "progress": an object holding "learning_unit_logs" is a LogProgress
    // (whatever else it holds), any other object a CompletedProgress. Null or absent is no
    // progress; any other value reads as an empty CompletedProgress. Lists that are missing or not
    // lists read as empty; an element that does not map into its record is logged and skipped.
    static std::unique_ptr<Progress> progressFromJSON(const QJsonValue &value);

protected:
    Progress() = default;

    virtual void readProgressJSON(const QJsonObject &object) = 0;

    // The elements of the list `key` of `object` that map into records of D.
    template <class D>
    static QList<D> recordsFromJSON(const QJsonObject &object, const QString &key);
    // The list `key` of `object`, empty (and logged) when it is something else than a list.
    static QJsonArray listFromJSON(const QJsonObject &object, const QString &key);
    static void logSkipped(const QString &key, qsizetype index, const QString &error);
};

template <class D>
QList<D> Progress::recordsFromJSON(const QJsonObject &object, const QString &key)
{
    QList<D> records;
    const QJsonArray list = listFromJSON(object, key);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonValue element = list.at(i);
        if (!element.isObject()) {
            logSkipped(key, i, QStringLiteral("not an object"));
            continue;
        }
        D record;
        QString error;
        if (!record.readJSON(element.toObject(), &error)) {
            logSkipped(key, i, error);
            continue;
        }
        records.append(std::move(record));
    }
    return records;
}
