/*
 * Keeps a text and a list of attribute runs in the order they were added. Runs may overlap and are
 * not split or merged when stored; attributesAt() works out the result by laying them over each
 * other in that order. The setters fill in one attribute and pass it to addAttributes(), which
 * cuts the range to the text.
 */
#include "kit/text/AttributedString.h"

namespace kit {

namespace {
template <typename T>
void merge(std::optional<T> &into, const std::optional<T> &from)
{
    if (from)
        into = from;
}

// An unset attribute equals only another unset one. An attribute added to the struct needs a line
// here and in overlay().
bool same(const AttributedString::Attributes &a, const AttributedString::Attributes &b)
{
    return a.font == b.font && a.foregroundColor == b.foregroundColor && a.backgroundColor == b.backgroundColor
        && a.underlineStyle == b.underlineStyle && a.underlineColor == b.underlineColor && a.kern == b.kern
        && a.alignment == b.alignment && a.lineSpacing == b.lineSpacing;
}
} // namespace

void AttributedString::Attributes::overlay(const Attributes &over)
{
    merge(font, over.font);
    merge(foregroundColor, over.foregroundColor);
    merge(backgroundColor, over.backgroundColor);
    merge(underlineStyle, over.underlineStyle);
    merge(underlineColor, over.underlineColor);
    merge(kern, over.kern);
    merge(alignment, over.alignment);
    merge(lineSpacing, over.lineSpacing);
}

AttributedString::AttributedString(const QString &text, const Attributes &attributes) : text_(text)
{
    // An empty text gets no run, since addAttributes() drops empty ranges.
    addAttributes(attributes, 0, length());
}

void AttributedString::addAttributes(const Attributes &attributes, int location, int length)
{
    const int start = std::clamp(location, 0, this->length());
    // The end counts from the location as given, not from the clamped start: in a text of 10,
    // location -2 with length 5 covers 0 to 3, and location 8 with length 5 covers 8 to 10.
    const int end = std::clamp(location + std::max(0, length), start, this->length());
    if (end > start)
        runs_.push_back(Run{start, end - start, attributes});
}

void AttributedString::setFont(const QFont &font, int location, int length)
{
    Attributes a;
    a.font = font;
    addAttributes(a, location, length);
}

void AttributedString::setForegroundColor(const QColor &colour, int location, int length)
{
    Attributes a;
    a.foregroundColor = colour;
    addAttributes(a, location, length);
}

void AttributedString::setUnderlineStyle(UnderlineStyle style, int location, int length)
{
    Attributes a;
    a.underlineStyle = style;
    addAttributes(a, location, length);
}

void AttributedString::setKern(double points, int location, int length)
{
    Attributes a;
    a.kern = points;
    addAttributes(a, location, length);
}

void AttributedString::setAlignment(TextAlignment alignment)
{
    Attributes a;
    a.alignment = alignment;
    // Covers the text as it is now; text appended later is outside this run.
    addAttributes(a, 0, length());
}

void AttributedString::append(const AttributedString &other)
{
    // Taken before the text grows, as it is where the other text begins. After "abc", a run at 0
    // moves to 3.
    const int offset = length();
    text_ += other.text_;
    for (Run run : other.runs_) {
        run.location += offset;
        runs_.push_back(run);
    }
}

AttributedString::Attributes AttributedString::attributesAt(int position) const
{
    Attributes result;
    // Oldest first, so later runs win. With red over 0 to 5 and then blue over 2 to 4, position 3
    // is blue and position 4 is red again. A position outside the runs leaves everything unset.
    for (const Run &run : runs_)
        if (position >= run.location && position < run.location + run.length)
            result.overlay(run.attributes);
    return result;
}

std::optional<TextAlignment> AttributedString::alignment() const
{
    // First means first added, not nearest to the start of the text.
    for (const Run &run : runs_)
        if (run.attributes.alignment)
            return run.attributes.alignment;
    return std::nullopt;
}

// Compares the runs as stored, not the look: one run over 0 to 4 differs from two equal runs over
// 0 to 2 and 2 to 4.
bool AttributedString::operator==(const AttributedString &other) const
{
    if (text_ != other.text_ || runs_.size() != other.runs_.size())
        return false;
    for (size_t i = 0; i < runs_.size(); ++i)
        if (runs_[i].location != other.runs_[i].location || runs_[i].length != other.runs_[i].length
            || !same(runs_[i].attributes, other.runs_[i].attributes))
            return false;
    return true;
}

} // namespace kit
