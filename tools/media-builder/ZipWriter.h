#pragma once

#include <QByteArray>
#include <QString>

// Writes a zip archive with minizip, the same bytes for the same entries: entries keep the order
// they are added in, carry one fixed date and no extra fields. Pictures and MP3 files are stored
// (they do not compress); other entries are deflated.
class ZipWriter
{
public:
    explicit ZipWriter(const QString &path);
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    bool add(const QString &entryName, const QByteArray &data);
    bool addFile(const QString &entryName, const QString &sourcePath);
    // Closes the archive; false when any step failed.
    bool close();

private:
    void *m_zip = nullptr;
    bool m_failed = false;
};
