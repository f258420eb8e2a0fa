#pragma once

#include "kit/media/MediaExport.h"

#include <QtDebug>
#include <functional>

// How the movie and the overlay tell the end of an export: the same three log lines, and success
// only for a completed export.
inline void reportExportEnd(const kit::MediaExport &exporter,
                            const std::function<void(bool success, const QString &error)> &completion)
{
    switch (exporter.status()) {
    case kit::MediaExport::Status::Completed:
        qInfo("AVAssetExportSessionStatusCompleted");
        if (completion)
            completion(true, QString());
        return;
    case kit::MediaExport::Status::Failed:
        qInfo("AVAssetExportSessionStatusFailed");
        break;
    default:
        qInfo("Export Session Status: %d", int(exporter.status()));
        break;
    }
    if (completion)
        completion(false, exporter.error());
}
