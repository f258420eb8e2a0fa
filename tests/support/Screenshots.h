#pragma once

#include "kit/foundation/AppPaths.h"

#include <QDir>
#include <QImage>
#include <QString>

// Where screenshot tests write their PNGs: ZENTRA_SCREENSHOT_DIR when set (to look at them), else
// the test's temporary folder.
inline QString screenshotPath(const QString &name)
{
    QString dir = qEnvironmentVariable("ZENTRA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = kit::AppPaths::temporaryDirectory();
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

// The horizontal extent of everything drawn darker than `threshold` (grey level), or an empty range.
inline std::pair<int, int> inkColumns(const QImage &image, int threshold = 160)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 128 && qGray(c.rgb()) < threshold) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    return {first, last};
}
