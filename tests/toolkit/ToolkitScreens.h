#pragma once

#include "kit/AppPaths.h"
#include "kit/Device.h"

#include <QDir>
#include <QString>
#include <string>

// Where screenshot tests write their PNGs: ZENTRA_SCREENSHOT_DIR when set (to look at them), else
// the test's temporary folder.
inline QString toolkitScreenshotPath(const QString &name)
{
    QString dir = qEnvironmentVariable("ZENTRA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = kit::AppPaths::temporaryDirectory();
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

inline std::string deviceRowName(kit::Device::Class deviceClass) { return kit::Device::name(deviceClass).toStdString(); }
