/*
 * Turns component numbers and hexadecimal text into colours, and a colour into a plain image. Text
 * is checked, widened to six digits and cut into three pairs, and each pair is read as a number.
 * Those numbers then take the same path as directly given components, through easyColorWithRed,
 * which brings them into the 0 to 1 range QColor takes. Bad text therefore has to be turned away
 * before the pairs are read, because the number reader itself reports no error.
 */
#include "toolkit/graphics/ColorIOUtilities.h"

#include <QDebug>
#include <algorithm>
#include <QPainter>
#include <cmath>
#include <limits>

namespace IOUtilities {

namespace {
// NaN would pass through std::clamp, so it is caught first; infinity also becomes 0, not 1.
double clampUnit(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Call only with a character that passed isHexDigit. Setting bit 0x20 folds capitals to small
// letters, so 'F' and 'f' both give 15.
unsigned hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u <= u'9')
        return u - u'0';
    return (u | 0x20) - u'a' + 10;
}
} // namespace

QColor easyColorWithRed(double red, double green, double blue, double alpha)
{
    return QColor::fromRgbF(float(clampUnit(red / 255)), float(clampUnit(green / 255)), float(clampUnit(blue / 255)),
                            float(clampUnit(alpha)));
}

QColor blackColorWithAlpha(double alpha) { return QColor::fromRgbF(0, 0, 0, float(clampUnit(alpha))); }

QColor whiteColorWithAlpha(double alpha) { return QColor::fromRgbF(1, 1, 1, float(clampUnit(alpha))); }

QColor colorWithHexString(const QString &hexString) { return colorWithHexString(hexString, 1); }

QColor colorWithHexString(const QString &hexString, double alpha)
{
    // Leaves before the warning below, so empty text is not logged.
    if (hexString.isEmpty())
        return {};
    QString hex = hexString.startsWith(QLatin1Char('#')) ? hexString : QLatin1Char('#') + hexString;
    // Only the app's own constants come here; a malformed one gives no colour instead of ending the app.
    const bool digitsOnly = std::all_of(hex.begin() + 1, hex.end(), isHexDigit);
    // Sizes count the '#' added above: 7 for six digits, 4 for three.
    if ((hex.size() != 7 && hex.size() != 4) || !digitsOnly) {
        qWarning().noquote() << "colorWithHexString: not a colour:" << hexString;
        return {};
    }
    // Must come before the pairs are read, since the offsets 1, 3 and 5 fit only the six-digit
    // form.
    hex = hexStringTransformFromThreeCharacters(hex);
    // In "#FF8800", offset 3 reads "0x88", which is 136.
    const auto component = [&](int at) { return double(hexValueToUnsigned(QStringLiteral("0x") + hex.mid(at, 2))); };
    return easyColorWithRed(component(1), component(3), component(5), alpha);
}

QString hexStringTransformFromThreeCharacters(const QString &hexString)
{
    if (hexString.size() != 4 || !hexString.startsWith(QLatin1Char('#')))
        return hexString;
    QString wide(QStringLiteral("#"));
    for (int i = 1; i < 4; ++i)
        wide += QString(2, hexString.at(i));
    return wide;
}

unsigned int hexValueToUnsigned(const QString &hexValue)
{
    qsizetype i = 0;
    while (i < hexValue.size() && hexValue.at(i).isSpace())
        ++i;
    if (hexValue.mid(i, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0)
        i += 2;
    quint64 value = 0;
    for (; i < hexValue.size() && isHexDigit(hexValue.at(i)); ++i) {
        // Capping at every step keeps the next multiplication by 16 well inside 64 bits, however
        // many digits follow.
        value = std::min<quint64>(value * 16 + hexDigitValue(hexValue.at(i)), std::numeric_limits<unsigned int>::max());
    }
    return static_cast<unsigned int>(value);
}

QColor colorWith8BitRed(int red, int green, int blue, double alpha) { return easyColorWithRed(red, green, blue, alpha); }

kit::Image getImageWithSize(const QColor &colour, QSizeF size)
{
    // The comparison is negated so that NaN is turned away too.
    if (!(size.width() > 0 && size.height() > 0) || !std::isfinite(size.width()) || !std::isfinite(size.height()))
        return {};
    // Part points round up: 10.2 by 5 gives 11 by 5 pixels.
    QImage pixels(int(std::ceil(size.width())), int(std::ceil(size.height())), QImage::Format_ARGB32_Premultiplied);
    // An invalid colour gives a transparent image, not a null one.
    pixels.fill(colour.isValid() ? colour : QColor(Qt::transparent));
    return kit::Image(pixels, 1);
}

} // namespace IOUtilities
