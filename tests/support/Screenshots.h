#pragma once

#include "store/schema/LanguageTable.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Device.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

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

// A screen on a device for a learner of a mother language: the rows of the suites that picture or
// measure a screen on each device, left to right and right to left.
struct ScreenCase
{
    kit::Device::Class device;
    int mother;

    // "phone_en", "pad_ar": the row's test name, and what the names of its pictures end in.
    QString name() const
    {
        const LanguageTable::Row *language = LanguageTable::find(mother);
        const QString tag = language ? QString::fromUtf8(language->languageTagName) : QStringLiteral("language%1").arg(mother);
        return kit::Device::name(device) + QLatin1Char('_') + tag;
    }
};

inline void PrintTo(const ScreenCase &row, std::ostream *out) { *out << row.name().toStdString(); }

// The row names of a suite of ScreenCases.
inline std::string screenCaseName(const ::testing::TestParamInfo<ScreenCase> &row) { return row.param.name().toStdString(); }

// Every device for a learner whose mother language reads left to right (English), then right to
// left (Arabic).
inline std::vector<ScreenCase> screenCases()
{
    std::vector<ScreenCase> rows;
    for (int mother : {LanguageTable::kEnglish, LanguageTable::kArabic})
        for (kit::Device::Class device : {kit::Device::Class::Phone, kit::Device::Class::Phone4, kit::Device::Class::Pad})
            rows.push_back({device, mother});
    return rows;
}
