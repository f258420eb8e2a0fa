#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>
#include <vector>

namespace kit {

// How a range of text is underlined; thick and double are drawn by kit, Qt knows only one weight.
enum class UnderlineStyle { None, Single, Thick, Double };

// Paragraph-wide settings of an attributed text.
enum class TextAlignment { Left, Center, Right, Justified, Natural };

// Text with attributes over ranges given in UTF-16 units, as the app's strings count them.
// Later ranges win where they overlap an earlier one for the same attribute.
class AttributedString
{
public:
    // The attributes of one range; unset ones fall back to the label's own.
    struct Attributes
    {
        std::optional<QFont> font;
        std::optional<QColor> foregroundColor;
        std::optional<QColor> backgroundColor;
        std::optional<UnderlineStyle> underlineStyle;
        std::optional<QColor> underlineColor;
        std::optional<double> kern; // extra points after each character
        std::optional<TextAlignment> alignment;
        std::optional<double> lineSpacing;

        // Every attribute `over` sets replaces this one's; the rest stay.
        void overlay(const Attributes &over);
    };
    // A range and what it sets.
    struct Run
    {
        int location = 0;
        int length = 0;
        Attributes attributes;
    };

    AttributedString() = default;
    AttributedString(const QString &text) : text_(text) {}
    AttributedString(const QString &text, const Attributes &attributes);

    const QString &string() const { return text_; }
    int length() const { return int(text_.size()); }
    bool isEmpty() const { return text_.isEmpty(); }
    const std::vector<Run> &runs() const { return runs_; }

    // Ranges reaching past the end are cut to the text; empty ones are ignored.
    void addAttributes(const Attributes &attributes, int location, int length);
    void setFont(const QFont &font, int location, int length);
    void setForegroundColor(const QColor &colour, int location, int length);
    void setUnderlineStyle(UnderlineStyle style, int location, int length);
    void setKern(double points, int location, int length);
    void setAlignment(TextAlignment alignment);
    void append(const AttributedString &other);
    // The merged attributes at a UTF-16 position.
    Attributes attributesAt(int position) const;
    // The alignment of the first paragraph style set, if any.
    std::optional<TextAlignment> alignment() const;

    bool operator==(const AttributedString &other) const;

private:
    QString text_;
    std::vector<Run> runs_;
};

} // namespace kit
