#include "conversations/ConversationWordLabels.h"

#include "conversations/ConversationCardViewController.h"
#include "conversations/ConversationControlsViewController.h"
#include "toolkit/labels/StringMeasuring.h"

#include "kit/text/AttributedString.h"
#include "kit/text/Label.h"

namespace ConversationWordLabels {

std::optional<std::pair<qsizetype, qsizetype>> getRangeOfWord(const QString &word, const kit::Label *label)
{
    if (!label || word.isEmpty())
        return std::nullopt;
    const QString text = label->text();
    qsizetype matchLength = word.size();
    qsizetype start = text.indexOf(word, 0, Qt::CaseInsensitive);
    if (start < 0 && word.size() > 1) {
        matchLength = 2;
        start = text.indexOf(word.left(2), 0, Qt::CaseInsensitive);
    }
    if (start < 0)
        return std::nullopt;

    // The rest of the word: up to a space, else a full stop, else everything that follows.
    const qsizetype after = start + matchLength;
    qsizetype end = text.indexOf(QLatin1Char(' '), after);
    if (end < 0)
        end = text.indexOf(QLatin1Char('.'), after);
    if (end < 0)
        end = text.size();
    return std::pair{start, end - start};
}

kit::Label *createLabelForWord(const QString &word, ConversationCardViewController *card)
{
    if (word.isNull() || !card)
        return new kit::Label;
    kit::Label *phraseLabel = card->getTargetLanguagePhraseLabel();
    const auto range = getRangeOfWord(word, phraseLabel);
    if (!range)
        return nullptr;
    const auto [start, length] = *range;
    const QString text = phraseLabel->text();
    const QString wordText = text.mid(start, length);
    // The range begins at the first match, so the first occurrence of its text is this one.
    const QRectF frame = IOUtilities::getFrameInLabel(wordText, phraseLabel);
    if (frame.isNull())
        return nullptr;

    auto *label = new kit::Label(frame.translated(phraseLabel->frame().topLeft()));
    label->setText(wordText);
    label->setFont(phraseLabel->font());
    label->setTextColor(phraseLabel->textColor());
    label->setTextAlignment(kit::TextAlignment::Center);

    // The phrase keeps its place and look; only the word's range turns invisible under the label.
    kit::AttributedString attributed(text);
    attributed.setForegroundColor(phraseLabel->textColor(), 0, int(text.size()));
    attributed.setForegroundColor(Qt::transparent, int(start), int(length));
    phraseLabel->setAttributedText(attributed);

    if (kit::View *superview = phraseLabel->superview())
        superview->addSubview(label);
    return label;
}

} // namespace ConversationWordLabels
