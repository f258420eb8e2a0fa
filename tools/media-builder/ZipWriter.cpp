/*
 * Turns each add into one complete entry of a zip file: open, write, close. A failed add is
 * remembered in m_failed, so the result of close covers the whole archive. The destructor closes
 * an archive left open but drops that result, so call close to learn it.
 */
#include "ZipWriter.h"

#include <QFile>

#include <minizip/zip.h>

ZipWriter::ZipWriter(const QString &path)
{
    m_zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
}

ZipWriter::~ZipWriter()
{
    if (m_zip)
        close();
}

bool ZipWriter::add(const QString &entryName, const QByteArray &data)
{
    if (!m_zip) {
        m_failed = true;
        return false;
    }
    zip_fileinfo info{};
    // 2026-01-01 00:00: a fixed date keeps the archive's bytes independent of the build time.
    info.tmz_date.tm_year = 2026;
    // Months count from 0, so this is January.
    info.tmz_date.tm_mon = 0;
    info.tmz_date.tm_mday = 1;
    const bool compressed = !(entryName.endsWith(QLatin1String(".mp3")) || entryName.endsWith(QLatin1String(".jpg"))
                              || entryName.endsWith(QLatin1String(".png")));
    const QByteArray name = entryName.toUtf8();
    int status = zipOpenNewFileInZip64(m_zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       compressed ? Z_DEFLATED : 0, compressed ? 6 : 0, 0);
    // Empty data skips the write, but the entry is still opened and closed, so it appears in the
    // archive.
    if (status == ZIP_OK && !data.isEmpty())
        status = zipWriteInFileInZip(m_zip, data.constData(), unsigned(data.size()));
    if (status == ZIP_OK)
        status = zipCloseFileInZip(m_zip);
    if (status != ZIP_OK)
        m_failed = true;
    return status == ZIP_OK;
}

bool ZipWriter::addFile(const QString &entryName, const QString &sourcePath)
{
    QFile file(sourcePath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_failed = true;
        return false;
    }
    return add(entryName, file.readAll());
}

bool ZipWriter::close()
{
    if (!m_zip)
        return false;
    const int status = zipClose(m_zip, nullptr);
    // Clearing the handle keeps the destructor from closing again, and makes a second close return
    // false.
    m_zip = nullptr;
    return status == ZIP_OK && !m_failed;
}
