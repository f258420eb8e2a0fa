/*
 * Lays out an attributed text in a box once, on construction, and answers measuring and drawing
 * from the result. Each layout takes two steps: build creates a Qt text layout with fonts, colours
 * and underlines, then layoutLines breaks it into lines and records how many fit. The constructor
 * repeats the pair at smaller scales if shrinking is allowed and hands text that still overflows
 * to truncate. What remains in shown_, scale_ and built_ belongs together: the queries read it,
 * and draw builds a recoloured copy from it.
 */
#include "kit/text/TextFrame.h"

#include "kit/text/Font.h"

#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <cmath>

namespace kit {

namespace {
// Serves as the line width when there is none, and as the extent of the clip in draw.
constexpr double kUnlimited = 1e6;
// Text whose lines come out shorter than this on the device (pixels) is not drawn: nothing of it
// could be read, and Qt's glyph cache fails on glyphs that small (a painter that cannot begin).
constexpr double kSmallestDrawnLine = 2;
const QChar kEllipsis(0x2026);

// One range underlined thicker or twice, which kit draws itself.
struct Underline
{
    // `start` and `end` are UTF-16 positions in the laid-out text, `end` being the first one past
    // the range.
    int start;
    int end;
    UnderlineStyle style;
    QColor colour;
    QFont font;
};

// Cuts out a piece together with its attributes: each run is clipped to the piece and moved to its
// start. A run at 2 of length 5, cut from 4 on, becomes a run at 0 of length 3.
AttributedString mid(const AttributedString &text, int from, int length)
{
    AttributedString out(text.string().mid(from, length));
    for (const AttributedString::Run &run : text.runs()) {
        const int s = std::max(run.location, from);
        const int e = std::min(run.location + run.length, from + length);
        if (e > s)
            out.addAttributes(run.attributes, s - from, e - s);
    }
    return out;
}

// The ellipsis takes the attributes of a neighbouring character, so it matches its font and
// colour. A position past the end means the last character; an empty text gives no attributes.
AttributedString ellipsisLike(const AttributedString &text, int position)
{
    const int at = std::clamp(position, 0, std::max(0, text.length() - 1));
    return AttributedString(QString(kEllipsis), text.isEmpty() ? AttributedString::Attributes() : text.attributesAt(at));
}

// Breaks that never split a character a reader sees as one (accents, surrogate pairs, clusters).
std::vector<int> graphemeBoundaries(const QString &text)
{
    // Starts with 0 and ends with the text's length, so bounds[k] is where the first k characters
    // end. An "a" followed by "e" with a combining accent gives 0, 1, 3; an empty text gives just
    // 0.
    std::vector<int> result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype p = 0; p >= 0; p = finder.toNextBoundary())
        result.push_back(int(p));
    if (result.empty() || result.back() != text.size())
        result.push_back(int(text.size()));
    return result;
}

QFont scaled(const QFont &font, double scale)
{
    return scale == 1.0 ? font : Font::withSize(font, Font::size(font) * scale);
}
} // namespace

struct TextFrame::Built
{
    // Holds all lines, including those past `kept`, so anything that reads or draws it has to stop
    // at `kept`.
    QTextLayout layout;
    std::vector<Underline> underlines;
    int kept = 0; // lines drawn
    int total = 0; // lines the whole text took
    // The bottom of the last kept line, without the spacing that would follow it.
    double keptHeight = 0;
    double keptWidth = 0;
    double naturalWidth = 0; // widest line of all
};

// A width or height of zero or less means no limit in that direction.
TextFrame::TextFrame(const AttributedString &text, const TextStyle &style, const QSizeF &size)
    : style_(style), width_(size.width() > 0 ? size.width() : 0), height_(size.height() > 0 ? size.height() : 0)
{
    // Qt breaks lines at its own separator, not at '\n'; the swap keeps UTF-16 positions.
    QString flat = text.string();
    flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // The swap replaces one unit by one unit, so the runs can be added again at their old
    // positions.
    text_ = AttributedString(flat);
    for (const AttributedString::Run &run : text.runs())
        text_.addAttributes(run.attributes, run.location, run.length);

    if (width_ <= 0) {
        auto probe = build(text_, 1.0, std::nullopt);
        layoutLines(*probe, false);
        width_ = std::ceil(probe->naturalWidth);
    }
    auto full = build(text_, 1.0, std::nullopt);
    bool overflow = layoutLines(*full, true);
    // Read before any shrinking replaces this layout.
    unscaledLineHeight_ = full->layout.lineCount() ? full->layout.lineAt(0).height() : 0;
    // Shrinking: step down until it fits or the floor is reached, then truncate as usual.
    if (overflow && style_.adjustsFontSizeToFitWidth && style_.minimumScaleFactor > 0 && style_.minimumScaleFactor < 1) {
        // One line can start near the answer: a text 125 wide in a box of 100 starts at 0.8, if
        // the floor allows. The cap of 0.99 makes sure that the first try is smaller than full
        // size. Several lines start at 1 and go on with 0.96, then 0.9216, since their fit cannot
        // be told from one width.
        double scale = 1.0;
        if (style_.numberOfLines == 1 && full->naturalWidth > 0)
            scale = std::max(style_.minimumScaleFactor, std::min(0.99, width_ / full->naturalWidth));
        while (overflow) {
            full = build(text_, scale, std::nullopt);
            overflow = layoutLines(*full, true);
            scale_ = scale;
            if (!overflow || scale <= style_.minimumScaleFactor)
                break;
            // The floor itself is always tried before giving up, because a step below it is raised
            // to it.
            scale = std::max(style_.minimumScaleFactor, scale * 0.96);
        }
    }
    shown_ = text_;
    built_ = std::move(full);
    // Also true for modes without an ellipsis; these leave the text whole and just do not draw the
    // lines that do not fit.
    truncated_ = overflow;
    const bool truncating = style_.lineBreakMode == LineBreakMode::TruncateHead || style_.lineBreakMode == LineBreakMode::TruncateTail
        || style_.lineBreakMode == LineBreakMode::TruncateMiddle;
    if (overflow && truncating)
        truncate();
    // A single line that is not truncated can be wider than the box, so the width is capped.
    used_ = QSizeF(std::min(std::ceil(built_->keptWidth), width_), std::ceil(built_->keptHeight));
}

TextFrame::~TextFrame() = default;

// Prepares fonts, colours and underlines but breaks no lines, so the counts and sizes stay zero
// until layoutLines has run on the result. A `colour` replaces every text and underline colour,
// but leaves backgrounds alone.
std::unique_ptr<TextFrame::Built> TextFrame::build(const AttributedString &text, double scale, const std::optional<QColor> &colour) const
{
    auto built = std::make_unique<Built>();
    QTextLayout &layout = built->layout;
    layout.setText(text.string());
    layout.setFont(scaled(style_.font, scale));
    layout.setCacheEnabled(true);

    QTextOption option;
    // A single line must not wrap, so that layoutLines can see its full width and compare it with
    // the box.
    if (style_.numberOfLines == 1)
        option.setWrapMode(QTextOption::NoWrap);
    else if (style_.lineBreakMode == LineBreakMode::CharWrap)
        option.setWrapMode(QTextOption::WrapAnywhere);
    else
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // An alignment set in the text wins over the style's. The side is then final, and
    // AlignAbsolute keeps Qt from mirroring it for right-to-left text.
    TextAlignment alignment = text.alignment().value_or(style_.alignment);
    if (alignment == TextAlignment::Natural)
        alignment = style_.rightToLeft ? TextAlignment::Right : TextAlignment::Left;
    switch (alignment) {
    case TextAlignment::Left: option.setAlignment(Qt::AlignAbsolute | Qt::AlignLeft); break;
    case TextAlignment::Right: option.setAlignment(Qt::AlignAbsolute | Qt::AlignRight); break;
    case TextAlignment::Center: option.setAlignment(Qt::AlignHCenter); break;
    case TextAlignment::Justified: option.setAlignment(Qt::AlignJustify); break;
    case TextAlignment::Natural: break;
    }
    // The bidi base direction comes from the text itself, so "?" ends an Arabic question on its left.
    option.setTextDirection(Qt::LayoutDirectionAuto);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);

    // Where ranges overlap the later one wins, so the order matters: the style's colour, the runs,
    // and last the overriding colour.
    QList<QTextLayout::FormatRange> formats;
    QTextLayout::FormatRange base;
    base.start = 0;
    base.length = text.length();
    base.format.setForeground(style_.color);
    formats.append(base);
    for (const AttributedString::Run &run : text.runs()) {
        const AttributedString::Attributes &a = run.attributes;
        QTextLayout::FormatRange range;
        range.start = run.location;
        range.length = run.length;
        if (a.font)
            range.format.setFont(scaled(*a.font, scale), QTextCharFormat::FontPropertiesAll);
        if (a.foregroundColor)
            range.format.setForeground(*a.foregroundColor);
        if (a.backgroundColor)
            range.format.setBackground(*a.backgroundColor);
        // Qt draws only the single underline. Thick and double ones are collected below and
        // painted in draw.
        if (a.underlineStyle == UnderlineStyle::Single) {
            range.format.setFontUnderline(true);
            if (a.underlineColor)
                range.format.setUnderlineColor(*a.underlineColor);
        }
        if (a.kern) {
            range.format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            // Letter spacing is an absolute distance, so it has to shrink along with the font.
            range.format.setFontLetterSpacing(*a.kern * scale);
        }
        formats.append(range);
    }
    if (colour) {
        QTextLayout::FormatRange over;
        over.start = 0;
        over.length = text.length();
        over.format.setForeground(*colour);
        over.format.setUnderlineColor(*colour);
        formats.append(over);
    }
    layout.setFormats(formats);

    // Thick and double underlines, merged per position so a later run can turn one off.
    if (!text.isEmpty()) {
        // Walks the positions and closes a stretch wherever an attribute that affects the
        // underline changes. A thick underline on 3 to 7 opens at 3 and is stored as {3, 7} when
        // position 7 differs. A change of background alone does not split it.
        int start = -1;
        AttributedString::Attributes current;
        auto flush = [&](int end) {
            if (start >= 0 && current.underlineStyle && (*current.underlineStyle == UnderlineStyle::Thick || *current.underlineStyle == UnderlineStyle::Double)) {
                const QColor c = colour ? *colour : current.underlineColor.value_or(current.foregroundColor.value_or(style_.color));
                built->underlines.push_back({start, end, *current.underlineStyle, c, scaled(current.font.value_or(style_.font), scale)});
            }
            start = -1;
        };
        // Goes one past the last character, so that an underline reaching the end of the text is
        // closed as well.
        for (int i = 0; i <= text.length(); ++i) {
            const AttributedString::Attributes a = i < text.length() ? text.attributesAt(i) : AttributedString::Attributes();
            const bool differs = a.underlineStyle != current.underlineStyle || a.underlineColor != current.underlineColor
                || a.foregroundColor != current.foregroundColor || a.font != current.font;
            if (i == text.length() || differs) {
                flush(i);
                current = a;
                start = i;
            }
        }
    }
    return built;
}

// Breaks the text into lines and counts those that fit by number and height; with `limited` false
// it keeps them all. Returns whether something did not fit. All values are reset first.
bool TextFrame::layoutLines(Built &built, bool limited) const
{
    QTextLayout &layout = built.layout;
    // One spacing serves the whole text, and the last run that sets one decides it.
    double spacing = 0;
    for (const AttributedString::Run &run : text_.runs())
        if (run.attributes.lineSpacing)
            spacing = *run.attributes.lineSpacing;
    const double lineWidth = width_ > 0 ? width_ : kUnlimited;
    layout.beginLayout();
    double y = 0;
    built.kept = built.total = 0;
    built.keptHeight = built.keptWidth = built.naturalWidth = 0;
    bool overflow = false;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Qt fills a line when its width is set, so this has to happen before the height is read
        // and the next line created.
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, y));
        ++built.total;
        built.naturalWidth = std::max(built.naturalWidth, line.naturalTextWidth());
        const bool fitsCount = style_.numberOfLines <= 0 || built.total <= style_.numberOfLines;
        // The first line counts as fitting even in a box that is too low, so some text is kept.
        // Half a unit of tolerance absorbs fractions: with a height of 40 and lines of 18, two
        // lines end at 36 and are kept, while the third would end at 54.
        const bool fitsHeight = height_ <= 0 || y + line.height() <= height_ + 0.5 || built.total == 1;
        if (!limited || (fitsCount && fitsHeight)) {
            built.kept = built.total;
            built.keptHeight = y + line.height();
            built.keptWidth = std::max(built.keptWidth, line.naturalTextWidth());
            // A single line does not wrap, so its overflow shows in the width and not in the line
            // count.
            if (style_.numberOfLines == 1 && width_ > 0 && line.naturalTextWidth() > width_ + 0.5)
                overflow = true;
        } else {
            overflow = true;
        }
        y += line.height() + spacing;
    }
    layout.endLayout();
    return overflow;
}

// Expects built_ to hold the overflowing layout with at least one kept line, and replaces it
// together with shown_.
void TextFrame::truncate()
{
    // Everything before the last kept line stays; the last line becomes the longest cut of the
    // rest that fits with the ellipsis.
    const int lastStart = built_->layout.lineAt(built_->kept - 1).textStart();
    const AttributedString prefix = mid(text_, 0, lastStart);
    AttributedString rest = mid(text_, lastStart, text_.length() - lastStart);
    const LineBreakMode mode = style_.lineBreakMode;
    if (mode == LineBreakMode::TruncateTail || style_.numberOfLines != 1) {
        // Text after a hard break must not move up into the last line: "one\ntwo\nthree" limited
        // to two lines ends in "two…", not in a mix of "two" and "three".
        const int separator = int(rest.string().indexOf(QChar::LineSeparator));
        if (separator >= 0)
            rest = mid(rest, 0, separator);
    }
    const std::vector<int> bounds = graphemeBoundaries(rest.string());
    TextStyle single = style_;
    single.numberOfLines = 1;
    // Builds the last line from `keep` whole characters and an ellipsis, with `keep` running from
    // 0 to bounds.size() - 1. Cutting at the head or in the middle applies only to a frame of one
    // line; otherwise the tail is cut.
    auto candidate = [&](size_t keep) {
        const int n = rest.length();
        AttributedString line;
        if (mode == LineBreakMode::TruncateHead && style_.numberOfLines == 1) {
            const int from = bounds[bounds.size() - 1 - keep];
            line = ellipsisLike(rest, from);
            line.append(mid(rest, from, n - from));
        } else if (mode == LineBreakMode::TruncateMiddle && style_.numberOfLines == 1) {
            // An odd character goes to the front: keeping 5 of "abcdefghij" leaves 3 at the start
            // and 2 at the end, "abc…ij".
            const int left = bounds[(keep + 1) / 2];
            const int right = bounds[bounds.size() - 1 - keep / 2];
            line = mid(rest, 0, left);
            line.append(ellipsisLike(rest, left > 0 ? left - 1 : 0));
            line.append(mid(rest, right, n - right));
        } else {
            const int to = bounds[keep];
            line = mid(rest, 0, to);
            // The ellipsis follows the last kept word, not the space before the cut.
            while (!line.isEmpty() && line.string().back().isSpace())
                line = mid(line, 0, line.length() - 1);
            line.append(ellipsisLike(rest, to > 0 ? to - 1 : 0));
        }
        return line;
    };
    // Measures the line on its own in a frame without size limits.
    auto width = [&](const AttributedString &line) {
        TextFrame probe(line, single, QSizeF());
        return probe.built_->naturalWidth;
    };
    size_t lo = 0;
    size_t hi = bounds.size() - 1;
    while (lo < hi) {
        // Rounding up is what ends the search: with lo 3 and hi 4 it tries 4, while rounding down
        // would try 3 again and never move. Keeping 0 is accepted unmeasured, so a box that is too
        // narrow still gets the ellipsis.
        const size_t midKeep = (lo + hi + 1) / 2;
        if (width(candidate(midKeep)) <= width_ + 0.5)
            lo = midKeep;
        else
            hi = midKeep - 1;
    }
    // Wrapped among the earlier lines, a cut that just fits alone can still break once more;
    // shorten it until the ellipsis is on the last kept line.
    for (;;) {
        AttributedString shown = prefix;
        shown.append(candidate(lo));
        auto built = build(shown, scale_, std::nullopt);
        layoutLines(*built, true);
        const bool fits = built->total <= built->kept;
        // Replaced as a pair on each try, so that the text and its layout agree whichever way the
        // loop ends.
        shown_ = shown;
        built_ = std::move(built);
        if (fits || lo == 0)
            break;
        --lo;
    }
}

int TextFrame::lineCount() const { return built_->kept; }

// The cut applies to modes without an ellipsis, where lines past the limit are still in the
// layout. Line separators turn back into the line breaks the text came with.
QString TextFrame::displayedText() const
{
    QString s = shown_.string();
    if (built_->kept > 0 && built_->kept < built_->layout.lineCount()) {
        const QTextLine last = built_->layout.lineAt(built_->kept - 1);
        s = s.left(last.textStart() + last.textLength());
    }
    s.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return s;
}

// Measured from the top of the frame; 0 when there is no line.
double TextFrame::firstBaseline() const
{
    return built_->kept ? built_->layout.lineAt(0).y() + built_->layout.lineAt(0).ascent() : 0;
}

void TextFrame::draw(QPainter &painter, const QPointF &origin, const std::optional<QColor> &colourOverride) const
{
    if (built_->kept == 0)
        return;
    // A text scaled down to almost nothing (a label growing in from a scale near 0).
    const QTransform &toDevice = painter.worldTransform();
    const double deviceScale = std::min(std::hypot(toDevice.m11(), toDevice.m12()), std::hypot(toDevice.m21(), toDevice.m22()));
    if (built_->layout.lineAt(0).height() * deviceScale < kSmallestDrawnLine)
        return;
    std::unique_ptr<Built> recoloured;
    const Built *b = built_.get();
    // Colours are part of the layout's formats, so another colour needs a layout of its own. Using
    // the same text and scale gives the same line breaks, and the copy lasts only for this call.
    if (colourOverride) {
        recoloured = build(shown_, scale_, colourOverride);
        layoutLines(*recoloured, true);
        b = recoloured.get();
    }
    // Restoring at the end also removes the clip set next. That clip reaches far out at the top
    // and sides, and only its bottom edge matters: with 36 units kept it ends 36 below the origin.
    painter.save();
    // Lines past the limit are laid out (to know they exist) but never drawn.
    if (b->kept < b->layout.lineCount())
        painter.setClipRect(QRectF(origin.x() - kUnlimited / 2, origin.y() - kUnlimited / 2, kUnlimited, kUnlimited / 2 + b->keptHeight), Qt::IntersectClip);
    b->layout.draw(&painter, origin);
    for (const Underline &u : b->underlines) {
        const QFontMetricsF metrics(u.font);
        const double thickness = std::max(1.0, metrics.lineWidth());
        for (int i = 0; i < b->kept; ++i) {
            const QTextLine line = b->layout.lineAt(i);
            // An underline that spans several lines is painted piece by piece, one for each line
            // it touches.
            const int s = std::max(u.start, line.textStart());
            const int e = std::min(u.end, line.textStart() + line.textLength());
            if (e <= s)
                continue;
            const double x1 = line.cursorToX(s);
            const double x2 = line.cursorToX(e);
            const double y = origin.y() + line.y() + line.ascent() + metrics.underlinePos();
            // In right-to-left text the end lies left of the start, hence the smaller x and the
            // absolute width.
            const double left = origin.x() + std::min(x1, x2);
            const double w = std::abs(x2 - x1);
            if (u.style == UnderlineStyle::Thick) {
                painter.fillRect(QRectF(left, y, w, thickness * 2), u.colour);
            } else {
                // Two bars with a gap as wide as one bar: with thickness 1 and y 20 they cover
                // 19.5 to 20.5 and 21.5 to 22.5.
                painter.fillRect(QRectF(left, y - thickness / 2, w, thickness), u.colour);
                painter.fillRect(QRectF(left, y + thickness * 1.5, w, thickness), u.colour);
            }
        }
    }
    painter.restore();
}

// Unites the range's pieces on the kept lines, relative to the frame's origin. A negative length
// counts as zero, and an empty range gives a rect without width but as high as its line. If no
// kept line is touched, the result is a null rect.
QRectF TextFrame::rectForRange(int location, int length) const
{
    QRectF result;
    const int end = location + std::max(0, length);
    for (int i = 0; i < built_->kept; ++i) {
        const QTextLine line = built_->layout.lineAt(i);
        const int s = std::max(location, line.textStart());
        const int e = std::min(end, line.textStart() + line.textLength());
        // A line that a non-empty range merely touches is left out: for 5 to 8 and a line covering
        // 0 to 5, both ends come out as 5.
        if (e < s || (e == s && length > 0))
            continue;
        const double x1 = line.cursorToX(s);
        const double x2 = line.cursorToX(e);
        const QRectF piece(std::min(x1, x2), line.y(), std::abs(x2 - x1), line.height());
        result = result.isNull() ? piece : result.united(piece);
    }
    return result;
}

// No line limit, no height and plain word wrapping mean that nothing is cut off. Sizes are rounded
// up to whole units so that the text stays inside them.
QSizeF TextFrame::boundingSize(const AttributedString &text, const QFont &font, double width)
{
    TextStyle style;
    style.font = font;
    style.numberOfLines = 0;
    style.lineBreakMode = LineBreakMode::WordWrap;
    TextFrame frame(text, style, QSizeF(width, 0));
    return QSizeF(std::ceil(frame.built_->keptWidth), std::ceil(frame.built_->keptHeight));
}

QSizeF TextFrame::boundingSize(const QString &text, const QFont &font, double width)
{
    return boundingSize(AttributedString(text), font, width);
}

} // namespace kit
