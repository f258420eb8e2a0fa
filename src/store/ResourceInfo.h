#pragma once

#include <QString>

// One downloadable archive (a category's pictures and audio, or a periodic lesson): where to fetch
// it and the MD5 checksum it must match.
class ResourceInfo
{
public:
    int language() const { return language_; }
    void setLanguage(int language) { language_ = language; }
    QString checksum() const { return checksum_; }
    void setChecksum(const QString &checksum) { checksum_ = checksum; }
    QString url() const { return url_; }
    void setUrl(const QString &url) { url_ = url; }

private:
    int language_ = 0;
    QString checksum_;
    QString url_;
};
