#pragma once

#include "store/Model.h"

// One of the maker's other apps, one per target language: its store id. Filled from the server,
// shown by settings; never uploaded.
class AppInfo : public Model<AppInfo>
{
public:
    static const RecordClass &staticClass();

    int appId() const { return appId_; }
    void setAppId(int appId) { appId_ = appId; }
    int language() const { return language_; }
    void setLanguage(int language) { language_ = language; }

    SQLStatement getInsertQuery() const override;
    SQLStatement getUpdateQuery() const override;
    // At most one app per target language.
    SQLStatement getUniqueQuery() const override;
    void mergeObject(const BaseModel &other) override;

private:
    int appId_ = 0;
    int language_ = 0;
};
