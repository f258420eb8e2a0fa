#pragma once

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace kit {
class Label;
}

// The text helpers that measure with fonts. They need kit's text layout and run on the main thread
// only, so they stand apart from the thread-safe text helpers.
namespace IOUtilities {

// The single-line size of the text in the font (not rounded). Main thread.
QSizeF getSizeForFont(const QString &text, const QFont &font);
// Where the first occurrence of `word` sits in the label's text, in the label's coordinates; a
// null rect when the text does not contain it. Accounts for one wrapped line only (the second
// line starts at y = half the label's height). Main thread.
QRectF getFrameInLabel(const QString &word, const kit::Label *label);

} // namespace IOUtilities

namespace KVXUtilities {

// The single-line size of the text in the app font of that style and size. Main thread.
QSizeF getSizeForFont(const QString &text, int style, double size);

} // namespace KVXUtilities
