// Tap-to-translate of the exercise screens: a button per word of the question, the server
// dictionary's translations and the conjugation table of a verb in tooltips over the page.
#include "lesson/LessonViewController.h"

#include "lesson/MainLessonViewController.h"
#include "lesson/TranslateButtons.h"
#include "server/ABTestingManager.h"
#include "server/UserManager.h"
#include "shell/CoachMarkView.h"
#include "shell/ControllerManager.h"
#include "store/CoachMark.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/labels/StringsizeWithFont.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/gestures/TapGestureRecognizer.h"
#include "kit/images/ImageView.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/text/AttributedString.h"
#include "kit/text/Font.h"
#include "kit/text/Label.h"

#include <cmath>

namespace {

// Word buttons carry their index from 0 upward as tag, so a sentence would need more than 900
// words before one shared this value.
constexpr int kMarkTag = 900;
constexpr int kDictionaryABTest = 9;
constexpr int kTranslateAlphabetCoachMark = 1;
constexpr int kVerbCoachMark = 5;
// Wider than this, a sentence takes a smaller font and tighter punctuation.
constexpr double kLongSentenceWidth = 300;

// Where the layout cuts a sentence into words; parentheses, hyphen and slash stay inside words.
const QString &layoutSeparators()
{
    // Only the ASCII parentheses, hyphen and slash are left out; their full-width forms are in the
    // set and do cut. The apostrophe is absent too, so "don't" stays one word.
    static const QString set = QString::fromUtf16(
        u" \u3000!*+,.:;=?\uFF1F[]^_`\uFF0F\u00A1\u00BF\u2013\u2015\uFF0D\uFF5E\u2026\u3001\u3002\uFF01\uFF08\uFF09\uFF0E\uFF0C\uFF1A\u201D\u00B0");
    return set;
}

// What may follow a word as its punctuation.
const QString &trailingPunctuation()
{
    // A space counts as punctuation here: in "Hello, world" the first word takes ", " with it, and
    // that width becomes the gap before the next word.
    static const QString set = layoutSeparators() + QStringLiteral("()-/");
    return set;
}

// Both marks are separators as well, so a sentence opening with one yields an empty first piece,
// which is how the layout notices it.
const QString kLeadingMarks = QString::fromUtf16(u"\u00A1\u00BF");

// Split at any of `separators`, empty pieces kept.
QStringList splitKeepingEmpty(const QString &text, const QString &separators)
{
    QStringList pieces;
    QString piece;
    for (const QChar c : text) {
        if (separators.contains(c)) {
            pieces << piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    // The last piece is added even when empty, so n separators give n + 1 pieces: "¿Qué tal?"
    // becomes "", "Qué", "tal" and "".
    pieces << piece;
    return pieces;
}

// Cuts at space, full stop, comma, question and exclamation mark and drops the empty pieces, so
// "Hola, Ana." gives "Hola" and "Ana". A word's index in this list is what layoutWord looks it up
// by.
QStringList simpleWords(const QString &text)
{
    QStringList words;
    for (const QString &piece : splitKeepingEmpty(text, QStringLiteral(" .,?!")))
        if (!piece.isEmpty())
            words << piece;
    return words;
}

QSizeF sizeOf(const QString &text, const QFont &font) { return StringsizeWithFont::sizeWithMyFont(text, font); }

// The pad's value comes first, the phone's second.
double byDevice(double pad, double phone) { return IOUtilitiesGlobals::getValueByDeviceForPad(pad, phone); }

// Transparent, so the page shows through where the label's own text was emptied. Word buttons pass
// false for `rightToLeft` even in a right-to-left sentence, because their frame is measured to the
// word; marks pass the layout's direction.
kit::Button *plainButton(const QRectF &frame, const QFont &font, bool rightToLeft)
{
    auto *button = new kit::Button(frame);
    button->setBackgroundColor(Qt::transparent);
    button->setTitleColor(Qt::white);
    button->titleLabel()->setFont(font);
    if (rightToLeft)
        button->titleLabel()->setTextAlignment(kit::TextAlignment::Right);
    return button;
}

// Nulls are the entries the dictionary could not translate.
bool hasNull(const QStringList &list)
{
    // Tests for null, not for empty: "" does not count, and an empty list has no nulls and gives
    // false.
    return std::any_of(list.begin(), list.end(), [](const QString &s) { return s.isNull(); });
}

// Under the word: 550 by 350 on a pad, from the word towards the right; across the screen on a
// phone.
QRectF conjugationTooltipFrame(const QRectF &wordFrame, double top, const QRectF &containerFrame)
{
    if (IOUtilitiesGlobals::isPad()) {
        // Starts 130 left of the word's centre but stays 20 inside both edges. In a container 1024
        // wide, a centre at 500 gives 370; a centre at 900 would give 770 and is held at 454, so
        // the tooltip ends at 1004.
        const double left = std::min(std::max(std::floor(wordFrame.center().x() + 10) - 140, 20.0),
                                     std::floor(containerFrame.width() - 570));
        return QRectF(left, top, 550, 350);
    }
    // The height is what remains below the word less 100: in a container of 375 by 667 with `top`
    // at 200 the frame is 355 by 367.
    return QRectF(10, top, containerFrame.width() - 20, containerFrame.height() - top - 100);
}

// What the conjugation tooltip shows of a verb, top down: the word's translations, the verb's
// category, then a table of its forms with a column per tense. `forms` is never empty.
class ConjugationTooltipContent
{
public:
    // Call addTranslations, addCategory and addTable in that order: each places its part by the y_
    // and k_ the earlier ones left. The rows are held by reference, so the caller's lists must
    // outlive this object.
    ConjugationTooltipContent(const LessonViewController *owner, kit::View *tooltip, const QFont &font,
                              const SQLRows &forms, const SQLRows &translations)
        : owner_(owner), tooltip_(tooltip), font_(font), forms_(forms), translations_(translations)
    {
    }

    // A numbered line per translation, and a separator under them when there is one.
    void addTranslations(const QStringList &list)
    {
        for (const QString &element : list) {
            // A null takes neither a line nor a number: "go", null, "walk" read "1. go" and "2.
            // walk".
            if (element.isNull())
                continue;
            tooltip_->addSubview(whiteLabel(QRectF(10, y_, tooltip_->frame().width(), 25), QStringLiteral("%1. %2").arg(k_ + 1).arg(element)));
            y_ += 25;
            ++k_;
        }
        if (k_ >= 1) {
            auto *separator = new kit::View(QRectF(0, y_, tooltip_->frame().width(), 0.5));
            separator->setBackgroundColor(QColor::fromRgbF(1, 1, 1, 0.3));
            tooltip_->addSubview(separator);
        }
    }

    void addCategory()
    {
        // The first form's row stands for the whole verb here, which is why `forms` must not be
        // empty; missing translations only leave the right side of the equals sign blank.
        const QString category = MultiLang::returnVerbCategory(forms_.first().value(QStringLiteral("id")).toLongLong());
        const QString translatedCategory = translations_.isEmpty() ? QString() : translations_.first().value(QStringLiteral("category"));
        tooltip_->addSubview(whiteLabel(QRectF(10, y_, tooltip_->frame().width(), 25),
                                        QStringLiteral("%1. %2 = %3").arg(k_ + 1).arg(category, translatedCategory)));
    }

    // The scrolling table of the forms under the category; returned for its indicators to flash.
    kit::ScrollView *addTable()
    {
        // Takes off the translations, the category line and 40 for the gaps. A tooltip 330 high
        // with two translations leaves 330 - 75 - 40 = 215; y_ is then 52, so the table runs from
        // 87 to 302.
        const double tableHeight = tooltip_->frame().height() - 25 * (k_ + 1) - 40;
        auto *table = new kit::ScrollView(QRectF(4, y_ + 35, tooltip_->frame().width() - 8, tableHeight));
        // Three columns of 180. The content is as high as the frame, so this outer view moves
        // sideways only, and only where the tooltip is narrower than the columns, as on a phone.
        table->setContentSize(QSizeF(540, tableHeight));
        table->setShowsHorizontalScrollIndicator(true);
        table->setShowsVerticalScrollIndicator(true);
        table->setIndicatorStyle(kit::ScrollView::IndicatorStyle::White);
        tooltip_->addSubview(table);

        // Eight rows: the tense's name and seven forms. A table 215 high gives rows of 26 and
        // labels of 23. One 100 high would give rows of 11, too low to read, so they become 20
        // with labels of 17 and the column scrolls.
        int rowHeight = int(std::floor((tableHeight - 5) / 8));
        qInfo("Label height: %ld", long(rowHeight));
        double labelHeight = rowHeight - 3;
        if (rowHeight < 15) {
            rowHeight = 20;
            labelHeight = 17;
        }
        qInfo("Label height: %ld", long(rowHeight));

        // Shared by the three columns, so each goes on where the last one stopped: the first shows
        // forms 0 to 3 and 5 to 7, the second starts at 8 and leaves out 12. When the forms run
        // out, the later columns keep just their title.
        qsizetype next = 0;
        for (int tense = 0; tense < 3; ++tense)
            addTense(table, tense, tableHeight, rowHeight, labelHeight, next);
        return table;
    }

private:
    // Three tenses of eight forms; the fifth of each eight is never shown. `next` is the first
    // form the column may take, and ends after the last one it took.
    void addTense(kit::ScrollView *table, int tense, double tableHeight, int rowHeight, double labelHeight, qsizetype &next)
    {
        const auto skipped = [](qsizetype position) { return position % 8 == 4; };
        // Each column scrolls its own forms up and down; moving between tenses is left to the
        // outer table.
        auto *column = new kit::ScrollView(QRectF(180 * tense, 0, 180, tableHeight));
        column->setBounces(false);
        table->addSubview(column);
        auto *title = whiteLabel(QRectF(0, 0, 180, 25), MultiLang::getNameForTenseType(tense));
        title->setTextAlignment(kit::TextAlignment::Center);
        column->addSubview(title);
        int shown = 0;
        for (; next < forms_.size() && shown < 7; ++next) {
            if (skipped(next))
                continue;
            const SQLRow &form = forms_.at(next);
            const QString text = form.value(owner_->isPhonetic() ? QStringLiteral("phonetic") : QStringLiteral("text"));
            // `next` counts the skipped forms too, so the translations must match the forms row by
            // row.
            const QString translation = translationOfForm(next);
            // The 28 is the title's 25 and a gap of 3: with rows of 32 the third form sits at 92.
            auto *line = whiteLabel(QRectF(10, rowHeight * shown + 28, 160, labelHeight), QStringLiteral("%1 = %2").arg(text, translation));
            line->setAdjustsFontSizeToFitWidth(true);
            line->setMinimumScaleFactor(0.3);
            column->addSubview(line);
            ++shown;
        }
        // Ends exactly under the seventh label: 6 rows + 28 + a label 3 lower than a row is 7 rows
        // + 25, or 165 with rows of 20.
        column->setContentSize(QSizeF(180, rowHeight * 7 + 25));
    }

    // The translation of form `position`; "" (and a report) when the translations run short.
    QString translationOfForm(qsizetype position) const
    {
        if (position < translations_.size())
            return translations_.at(position).value(QStringLiteral("text"));
        QVariantList rows;
        for (const SQLRow &row : translations_)
            rows << row.value(QStringLiteral("text"));
        Util::logFlurryEventFromMethod(QStringLiteral("showConjugationTooltip:"), owner_, position, rows, 1);
        return QStringLiteral("");
    }

    kit::Label *whiteLabel(const QRectF &rect, const QString &text) const
    {
        auto *label = new kit::Label(rect);
        label->setFont(font_);
        label->setTextColor(Qt::white);
        label->setText(text);
        return label;
    }

    const LessonViewController *owner_;
    kit::View *tooltip_;
    QFont font_;
    const SQLRows &forms_;
    const SQLRows &translations_;
    // The top of the next line; each translation moves it down by 25.
    double y_ = 2;
    // The translations listed above the category.
    int k_ = 0;
};

} // namespace

// The cursor and results of one createTranslateButtonFromTarget run, handed to layoutWord,
// layoutMark and placeOnLine and gone when the run ends.
struct LessonViewController::WordLayout
{
    QString sentence;
    QFont font;
    double width = 0;        // the label's frame width
    // The whole sentence on one line in `font`; it has to be measured again whenever the font
    // changes, as it decides both wrapping and tighter gaps.
    double sentenceWidth = 0;
    bool rightToLeft = false;
    bool severalLines = false;
    // The edge where the next button begins: its left edge, counted from 0, or in a right-to-left
    // sentence its right edge, counted down from `width`.
    double x = 0;
    // How far the current line lies below the first; used for a button's top only on several
    // lines.
    double offset = 0;
    // Words and punctuation laid so far, joined as they stand in the sentence; layoutWord searches
    // with it.
    QString consumed;
    // The words laid so far, and so the next word's tag and its index in the word lists.
    int count = 0;
    QList<kit::Button *> verbButtons;
    QList<kit::Button *> dictionaryButtons;
};

// The left edge of a button `width` wide at the cursor. On several lines a button that would
// pass the label's edge starts a new line `lineStep` lower.
double LessonViewController::placeOnLine(WordLayout &layout, double width, double lineStep)
{
    // Without wrapping the cursor is only read. In every case the caller moves it past the button
    // afterwards.
    if (!layout.severalLines)
        return layout.rightToLeft ? layout.x - width : layout.x;
    if (layout.rightToLeft) {
        if (layout.x - width < 0) {
            layout.x = layout.width;
            layout.offset += lineStep;
        }
        return layout.x - width;
    }
    // In a label 300 wide, a word of 60 at x 260 would end at 320, so it goes to x 0 on the next
    // line.
    if (layout.x + width > layout.width) {
        layout.offset += lineStep;
        layout.x = 0;
    }
    return layout.x;
}

// Set both texts before this call and make it before the layout. layoutWord takes the word for its
// verb check from the first list, and showConjugationTooltip uses the position in the second to
// get from a phonetic word back to its text, so the two lists must run in parallel.
void LessonViewController::loadTranslateButtonsData()
{
    targetTextWords_ = simpleWords(translationTargetText_);
    targetPhoneticWords_ = simpleWords(translationTargetPhonetic_);
}

// Cuts the sentence into pieces and lays them in reading order with one moving cursor. The lists
// the tooltips read by tag are rebuilt with the buttons, so the sentence can be laid again once
// the dictionary has answered.
void LessonViewController::createTranslateButtonFromTarget(const QString &sentence, kit::Label *label)
{
    if (!label)
        return;
    // Comes first because the label's font is read below and used for every measurement.
    KVXUtilities::setLightFont(label);
    const QStringList pieces = splitKeepingEmpty(sentence, layoutSeparators());

    WordLayout layout;
    layout.sentence = sentence;
    layout.font = label->font();
    layout.width = label->frame().width();
    // A reversed quiz shows the mother text, so the direction follows the language of the sentence
    // on screen.
    layout.rightToLeft = quizReversed_ ? MultiLang::isMotherRTL() : MultiLang::targetShouldShowRTL();
    layout.x = layout.rightToLeft ? layout.width : 0;
    label->setText(QStringLiteral(""));

    layout.sentenceWidth = sizeOf(sentence, layout.font).width();
    // The limit is tested twice. A sentence 330 wide takes a font two sizes smaller; if it then
    // measures 295 its gaps keep their full width, and if it is still over 300 they are halved in
    // the loop below.
    if (layout.sentenceWidth > kLongSentenceWidth) {
        layout.font = KVXUtilities::lightFontWithSize(kit::Font::size(layout.font) - 2);
        layout.sentenceWidth = sizeOf(sentence, layout.font).width();
        qInfo("T2: %f>%f", layout.sentenceWidth, layout.width);
    }
    // Decided after the font has shrunk, so a sentence that now fits stays on one line.
    layout.severalLines = layout.sentenceWidth > layout.width;

    // layoutWord appends one entry per word and the tags index this list, so entries of an earlier
    // layout would shift every lookup.
    word_id_conj_.clear();
    IOUtilities::empty(label);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString &piece = pieces.at(i);
        // Empty pieces come from neighbouring separators and need nothing, as the word before has
        // taken those marks as its punctuation. Only a mark at the very start has no word before
        // it.
        double advance = 0;
        if (!piece.isEmpty())
            advance = layoutWord(piece, label, layout);
        else if (i == 0 && !sentence.isEmpty() && kLeadingMarks.contains(sentence.at(0)))
            advance = layoutMark(sentence.left(1), label, layout);
        // Only the step is halved, not the button of the marks: a gap 6 wide moves the cursor by
        // 3.
        if (layout.sentenceWidth > kLongSentenceWidth)
            advance /= 2;
        // layoutWord has already moved past the word itself, so this adds just its punctuation;
        // for a leading mark it is the whole step.
        layout.x += layout.rightToLeft ? -advance : advance;
    }

    // The flag starts false, so the first layout only sets it and the hint can appear from the
    // next layout with a verb on.
    if (shouldShowVerbCoachMark_ && !layout.verbButtons.isEmpty() && !controllerManager().isTutorialIntro())
        showVerbCoachMark(layout.verbButtons.first());
    else
        shouldShowVerbCoachMark_ = true;

    // onWordTap passes this as the total that a tapped word's index is counted against.
    dictionaryWordsCount_ = layout.count;
    label->setUserInteractionEnabled(true);
    // Cleared before the call, so a layout started from inside verbButtons does not tell it again,
    // and a delegate set there is not wiped. Without a verb it is kept for a later layout.
    if (delegate_ && !layout.verbButtons.isEmpty()) {
        TranslateButtons *told = delegate_;
        delegate_ = nullptr;
        told->verbButtons(layout.verbButtons);
    }
}

// Leaves `consumed` alone: layoutWord finds its text at any position in the sentence, so the mark
// in front does not disturb the search. The caller moves the cursor by the width returned.
double LessonViewController::layoutMark(const QString &mark, kit::Label *label, WordLayout &layout)
{
    const QSizeF size = sizeOf(mark, layout.font);
    const double width = size.width();
    const double left = placeOnLine(layout, width, byDevice(30, 23));
    const double top = layout.severalLines ? layout.offset + 5 : byDevice(18, 15);
    kit::Button *button = plainButton(QRectF(left, top, width, size.height()), layout.font, layout.rightToLeft);
    button->setTag(kMarkTag);
    button->setTitle(mark);
    label->addSubview(button);
    return width;
}

// Adds two buttons, the word and the marks after it. The cursor moves past the word only; the
// width of the marks is returned because the caller may halve it.
double LessonViewController::layoutWord(const QString &word, kit::Label *label, WordLayout &layout)
{
    const QSizeF size = sizeOf(word, layout.font);
    const double wordWidth = size.width();
    const double wordHeight = size.height();

    // The word's own punctuation: what follows it where everything laid so far and the word
    // appear in the sentence (so a repeated word is found at its later place).
    QString punctuation;
    // In "no, no sé" the first word leaves "no, " consumed, so the second is searched as "no, no"
    // and gets the space after it, not the comma. A word that is not found is laid without
    // punctuation.
    const qsizetype found = layout.sentence.indexOf(layout.consumed + word);
    if (found >= 0) {
        qsizetype at = found + layout.consumed.size() + word.size();
        while (at < layout.sentence.size() && trailingPunctuation().contains(layout.sentence.at(at)))
            punctuation += layout.sentence.at(at++);
    }
    const double punctuationWidth = punctuation.isEmpty() ? 0 : sizeOf(punctuation, layout.font).width();
    layout.consumed += word + punctuation;

    // Only the word's width decides about a new line; marks that no longer fit are moved on their
    // own below.
    const double left = placeOnLine(layout, wordWidth, byDevice(30, 21));
    const double top = layout.severalLines ? layout.offset + 3 : byDevice(18, 13);

    // The sentence laid may be the phonetic form while verbs are looked up by text, so the word
    // comes from the text list by position; past its end the laid word is used.
    const QString plain = layout.count < targetTextWords_.size() ? targetTextWords_.at(layout.count) : word;
    const qint64 verb = MultiLang::checkForVerbConjugation(plain, quizReversed_);
    bool inDictionary = false;
    if (lessonDictionaryWords_ && layout.count < lessonDictionaryWords_->size()) {
        const LessonDictionaryWord &entry = lessonDictionaryWords_->at(layout.count);
        // In phonetic display a single null rules the word out; in text display one entry of any
        // kind is enough.
        inDictionary = isPhonetic() ? !hasNull(entry.phonetic()) : !entry.text().isEmpty();
    }

    kit::Button *button = plainButton(QRectF(left, top, wordWidth, wordHeight), layout.font, false);
    // Every word adds an entry, verb or not, to keep the list in step with the tags. It is the
    // word as laid, so it can be phonetic.
    word_id_conj_ << (verb != 0 ? word : QStringLiteral(""));
    kit::AttributedString title(word);
    // Verbs win over the dictionary without losing anything, since the conjugation tooltip lists
    // the dictionary's translations too.
    if (verb != 0) {
        button->addTarget(this, [this](kit::Control *sender) { showConjugationTooltip(static_cast<kit::Button *>(sender)); },
                          kit::Control::TouchUpInside);
        title.setUnderlineStyle(kit::UnderlineStyle::Thick, 0, int(word.size()));
        layout.verbButtons << button;
    } else if (inDictionary) {
        button->addTarget(this, [this](kit::Control *sender) { showDictionaryTooltip(static_cast<kit::Button *>(sender)); },
                          kit::Control::TouchUpInside);
        title.setUnderlineStyle(kit::UnderlineStyle::Double, 0, int(word.size()));
        layout.dictionaryButtons << button;
    } else {
        button->addTarget(this, [this](kit::Control *sender) { onWordTap(static_cast<kit::Button *>(sender)); },
                          kit::Control::TouchUpInside);
    }
    button->setTag(layout.count);
    button->setAttributedTitle(title);
    label->addSubview(button);

    QRectF mark(0, top, punctuationWidth, wordHeight);
    QString markTitle = punctuation;
    if (layout.rightToLeft) {
        layout.x -= wordWidth;
        mark.moveLeft(left - punctuationWidth);
        // Marks that would pass the left edge go to the right end of the row below. The cursor is
        // not touched; the next word wraps by its own width.
        if (mark.left() < 0) {
            mark.moveTop(mark.top() + wordHeight);
            mark.moveLeft(label->bounds().width() - punctuationWidth);
        }
        // U+202B starts a right-to-left embedding. A full stop has no strong direction of its own
        // and would otherwise be able to land on the wrong side of the other marks.
        if (punctuation.contains(QLatin1Char('.')))
            markTitle.prepend(QChar(0x202B));
    } else {
        layout.x += wordWidth;
        mark.moveLeft(left + wordWidth);
        // In a label 300 wide, a word ending at 296 with marks 8 wide would reach 304, so the
        // marks go to the start of the row below.
        if (mark.right() > label->bounds().width()) {
            mark.moveTop(mark.top() + wordHeight);
            mark.moveLeft(0);
        }
    }
    // Gets no action, so a tap on punctuation does nothing.
    kit::Button *markButton = plainButton(mark, layout.font, layout.rightToLeft);
    markButton->setTag(kMarkTag);
    markButton->setTitle(markTitle);
    label->addSubview(markButton);

    ++layout.count;
    return punctuationWidth;
}

void LessonViewController::showVerbCoachMark(kit::Button *firstVerb)
{
    CoachMark alphabet = CoachMark::getCoachMarkById(kTranslateAlphabetCoachMark);
    CoachMark verbs = CoachMark::getCoachMarkById(kVerbCoachMark);
    // The phonetic hint goes first: while it is due and not done, the verb hint waits.
    if ((shouldShowPhonetic_ && !alphabet.done()) || verbs.done() || !hostView())
        return;
    CoachMarkView *hint = CoachMarkView::view();
    hint->setCoachMarkType(CoachMarkView::Tap);
    hint->setTargetView(firstVerb);
    hint->setTargetPadding(4);
    hint->setTargetDescription(MultiLang::localizedStringForKey(QStringLiteral("COACHMARK_VERB_CONJUGATION")));
    hostView()->addSubview(hint);
    const QPointer<CoachMarkView> guard(hint);
    const QPointer<kit::Button> verb(firstVerb);
    // The callback taps the verb for the learner, which opens its conjugation, and then stores the
    // hint as done so that it is not shown again. The screen may have gone or laid new buttons by
    // then, hence the guarded pointers.
    hint->showWithDelay(0.7, {}, {}, [guard, verb, verbs](bool) mutable {
        if (verb)
            verb->sendActionsForControlEvents(kit::Control::TouchUpInside);
        verbs.setDone(true);
        verbs.saveObject();
        if (guard)
            guard->hideWithCompletion([guard] {
                if (guard) {
                    guard->removeFromSuperview();
                    guard->deleteLater();
                }
            });
    });
}

// Outside the A/B test the completion is not called at all, so a first layout must not wait for
// it.
void LessonViewController::getTranslationsWithCompletion(Completion completion)
{
    if (!abTestingManager().isActiveABTestWithId(kDictionaryABTest))
        return;
    const QPointer<LessonViewController> self(this);
    UserManager::sharedManager().loadLessonDictionaryForWordWithId(
        quizItem_.value(QStringLiteral("word_id")).toInt(), translationTargetText_, quizReversed_,
        [self, completion](const QList<LessonDictionaryWord> &words) {
            if (!self)
                return;
            // Stored before the completion runs, so a layout started there already finds the
            // translations.
            self->lessonDictionaryWords_ = words;
            if (completion)
                completion();
        });
}

void LessonViewController::onWordTap(kit::Button *button)
{
    if (!button || quizReversed_)
        return;
    // The word pulses only if its audio really plays.
    if (!playAudioSegmentAtIndex(button->tag(), dictionaryWordsCount_, 0))
        return;
    // Adds the same 4 points on a phone to each word, or 6 on a pad: a word 40 wide grows by 1.1,
    // one of 80 by 1.05.
    const double scale = 1 + byDevice(6, 4) / button->bounds().width();
    const QPointer<kit::Button> pulsing(button);
    kit::View::animateWithDuration(
        0.3, 0, kit::AnimationOption::CurveEaseIn, [pulsing, scale] { if (pulsing) pulsing->setTransform(QTransform::fromScale(scale, scale)); },
        [pulsing](bool) {
            kit::View::animateWithDuration(0.3, 0, kit::AnimationOption::CurveEaseOut, [pulsing] { if (pulsing) pulsing->setTransform(QTransform()); });
        });
}

// Needs a host view, which both callers check first. They add their content and then fade the
// background in.
kit::View *LessonViewController::makeTooltip(kit::Button *button, const QRectF &frame, const QRectF &wordFrame)
{
    kit::View *container = hostView();
    // Only one background is tracked, so an old one, even one still fading out, has to go before
    // the new one takes its place.
    if (translationsTooltipBackground_) {
        translationsTooltipBackground_->removeFromSuperview();
        delete translationsTooltipBackground_.data();
    }
    auto *background = new kit::View(container->frame());
    background->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.7));
    background->setAlpha(0);
    background->setClipsToBounds(true);
    background->addGestureRecognizer(new kit::TapGestureRecognizer([this](kit::GestureRecognizer &r) { dismissTranslationsTooltip(&r); }));
    container->addSubview(background);
    translationsTooltipBackground_ = background;

    auto *tooltip = new kit::View(frame);
    tooltip->layer()->setCornerRadius(4);
    // Cuts the picture, which is as large as the container, down to the tooltip's rounded frame.
    tooltip->setClipsToBounds(true);
    background->addSubview(tooltip);
    // The lesson's picture, lined up with the screen behind the dimmed background.
    auto *picture = new kit::ImageView(QRectF(-frame.x(), -frame.y(), container->bounds().width(), container->bounds().height()));
    picture->setImage(getLessonBackgroundImage());
    tooltip->addSubview(picture);

    // The word stays bright above the dimmed page.
    auto *copy = new kit::Label(wordFrame);
    copy->setFont(button->titleLabel()->font());
    if (const auto title = button->attributedTitleForState(kit::Button::Normal))
        copy->setAttributedText(*title);
    copy->setTextColor(button->titleLabel()->textColor());
    background->addSubview(copy);
    return tooltip;
}

void LessonViewController::showDictionaryTooltip(kit::Button *button)
{
    kit::View *container = hostView();
    if (!button || !container)
        return;
    const QFont font = KVXUtilities::lightFontWithSize(byDevice(30, 20));
    const QRectF wordFrame = IOUtilities::getAbsoluteFrameInView(button->titleLabel(), container);
    const int tag = button->tag();
    if (!lessonDictionaryWords_ || tag < 0 || tag >= lessonDictionaryWords_->size())
        return;
    // Comes before the list is looked at, so the word plays even when no tooltip follows.
    onWordTap(button);
    const LessonDictionaryWord &entry = lessonDictionaryWords_->at(tag);
    // In a reversed quiz the translations are in the target language, so only there does the
    // phonetic display apply to them.
    const QStringList list = isPhonetic() && quizReversed_ ? entry.phonetic() : entry.text();
    // An entry can qualify by its other list: with nothing to show, the word only plays.
    if (list.isEmpty())
        return;

    double height = 0;
    double width = 0;
    for (const QString &element : list) {
        if (element.isNull())
            continue;
        const QSizeF size = sizeOf(element, font);
        height += size.height() + 5;
        width = std::max(width, std::floor(size.width()));
    }
    // Several entries are numbered, and "8. " measures the room a one-digit number needs.
    if (list.size() > 1)
        width += sizeOf(QStringLiteral("8. "), font).width();
    QRectF frame(0, 0, width + 20, height + 20);
    qInfo("TRANSLATE: words: %s", qPrintable(QLatin1Char('(') + list.join(QStringLiteral(", ")) + QLatin1Char(')')));

    // Centred under the word: a frame 100 wide under a word 40 wide at x 20 would start at -10 and
    // is moved to 10.
    double x = wordFrame.x() - (frame.width() - wordFrame.width()) / 2;
    if (x < 10)
        x = 10;
    else if (x + frame.width() > container->bounds().width() - 10)
        x -= 10;
    double y = wordFrame.bottom() + 3;
    if (keyboardShown_ && mainLessonViewController() && mainLessonViewController()->lessonView())
        y += mainLessonViewController()->lessonView()->frame().y() + byDevice(10, 0);
    frame.moveTo(x, y);
    frame = QRectF(std::round(frame.x()), std::round(frame.y()), std::round(frame.width()), std::round(frame.height()));
    makeTooltip(button, frame, wordFrame);

    // The translations are in the other language than the sentence, so this test is the opposite
    // of the one in createTranslateButtonFromTarget.
    const bool rightToLeft = quizReversed_ ? MultiLang::targetShouldShowRTL() : MultiLang::isMotherRTL();
    // Undoes the 5 added per entry: two lines of 24 give a height of 58 and 24 again here, so the
    // labels start 10 and 41 below the frame's top.
    const double lineHeight = std::floor((height - 5 * list.size()) / list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Labels are added to the background, not to the tooltip, so their position includes the
        // frame's origin.
        auto *line = new kit::Label(QRectF(frame.x() + 10, frame.y() + 10 + i * (lineHeight + 7), frame.width() - 20, lineHeight + 2));
        line->setFont(font);
        line->setTextColor(Qt::white);
        if (rightToLeft)
            line->setTextAlignment(kit::TextAlignment::Right);
        // A word the dictionary could not translate keeps its number and shows nothing.
        const QString element = list.at(i).isNull() ? QStringLiteral("") : list.at(i);
        line->setText(list.size() > 1 ? QStringLiteral("%1. %2").arg(i + 1).arg(element) : element);
        translationsTooltipBackground_->addSubview(line);
    }
    IOUtilities::fadeIn(translationsTooltipBackground_);
}

void LessonViewController::dismissTranslationsTooltip(kit::GestureRecognizer *recognizer)
{
    if (!recognizer || !translationsTooltipBackground_ || recognizer->view() != translationsTooltipBackground_)
        return;
    // Keeps hold of this background for the end of the fade: by then the member may point to a
    // newer tooltip, or this one may already be deleted.
    const QPointer<kit::View> background = translationsTooltipBackground_;
    IOUtilities::fadeOutWithDuration(background, 0.3, [background](bool) {
        if (background) {
            background->removeFromSuperview();
            background->deleteLater();
        }
    });
}

// Runs for a tap on a verb and for the tap its coach mark sends. The frame is built first, then
// the word plays, the forms are looked up and the content is filled in.
void LessonViewController::showConjugationTooltip(kit::Button *button)
{
    kit::View *container = hostView();
    if (!button || !container)
        return;
    const QFont font = KVXUtilities::lightFontWithSize(byDevice(18, 15));
    const QRectF wordFrame = IOUtilities::getAbsoluteFrameInView(button->titleLabel(), container);
    double top = wordFrame.bottom() + 3;
    // The same keyboard correction as in showDictionaryTooltip; change the two together.
    if (keyboardShown_ && mainLessonViewController() && mainLessonViewController()->lessonView())
        top += mainLessonViewController()->lessonView()->frame().y() + byDevice(10, 0);
    const QRectF frame = conjugationTooltipFrame(wordFrame, top, container->frame());
    kit::View *tooltip = makeTooltip(button, QRectF(frame.topLeft(), QSizeF(frame.width(), frame.height() - 20)), wordFrame);

    const int tag = button->tag();
    SQLRows forms;
    SQLRows translations;
    if (tag >= 0 && tag < word_id_conj_.size()) {
        onWordTap(button);
        QString verb = word_id_conj_.at(tag);
        // In phonetic display this finds the word's position among the phonetic words and takes
        // the text word there, as verbs are looked up by text. In text display it leads back to
        // the same word, and a word that is not found is used as it is.
        const qsizetype index = (isPhonetic() ? targetPhoneticWords_ : targetTextWords_).indexOf(verb);
        if (index >= 0 && index < targetTextWords_.size())
            verb = targetTextWords_.at(index);
        // One block id fetches both lists, which is what lets forms and translations be paired by
        // row.
        const qint64 block = MultiLang::checkForVerbConjugation(verb, quizReversed_);
        forms = MultiLang::returnVerbConjugation(block);
        translations = MultiLang::returnVerbConjugationTranslated(block);
        qInfo("%s:%lld word_id_conj: %s", qPrintable(verb), block, qPrintable(word_id_conj_.join(QStringLiteral(", "))));
    }
    // The content reads the first form without asking, so an empty list must stop here. It also
    // covers a tag out of range, which is why the dictionary lookup below tests only the upper
    // bound.
    if (forms.isEmpty()) {
        Util::logFlurryEventFromMethod(QStringLiteral("showConjugationTooltip:"), this, 2);
        return;
    }

    QStringList list;
    if (lessonDictionaryWords_ && tag < lessonDictionaryWords_->size()) {
        const LessonDictionaryWord &entry = lessonDictionaryWords_->at(tag);
        list = isPhonetic() && quizReversed_ ? entry.phonetic() : entry.text();
    }
    ConjugationTooltipContent content(this, tooltip, font, forms, translations);
    content.addTranslations(list);
    content.addCategory();
    kit::ScrollView *table = content.addTable();

    // The indicators flash once the fade has ended, to show that the table scrolls; the tooltip
    // may have been replaced by then.
    const QPointer<kit::ScrollView> flashing(table);
    IOUtilities::fadeInWithDuration(translationsTooltipBackground_, 0.3, [flashing](bool) {
        if (flashing)
            flashing->flashScrollIndicators();
    });
}
