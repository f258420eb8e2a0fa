/*
 * Runs a multiple-choice page: a question with its sound button above a column of option buttons,
 * one of them the right translation. loadData() collects the option rows, shuffles them and builds
 * the column, so that the row list, the button list and the two answer indexes share one order. A
 * tap goes through setSelectButton(), which plays the option's word and records the pick until the
 * check is done. evaluateUserInput() reports the result and starts an animation, which for a wrong
 * pick is a chain of three steps. Switching the phonetic display runs loadData() again and reuses
 * the buttons if their number is unchanged.
 */
#include "exercises/LessonQViewController.h"

#include "lesson/MainLessonViewController.h"
#include "shell/ControllerManager.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/controls/ButtonIOUtilities.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/foundation/ArrayIOUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"
#include "toolkit/views/ViewKVXUtilities.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/images/Image.h"

#include <QDebug>
#include <algorithm>
#include <numeric>

namespace {

// Length of one animation step; a right answer takes one, a wrong one three in a row, 1.8 s
// together.
constexpr double kOutcomeStep = 0.6;
constexpr double kShadowFade = 0.6;
constexpr double kWrongPickAlpha = 0.5;
constexpr double kRightOptionScale = 1.1;
// Options with fewer buttons get the container's feedback only.
constexpr qsizetype kOutcomeOptionCount = 3;

// An option: the title in the width left of the selection icon, aligned as the options' language
// reads; the icon at the right end, where its left inset puts it, in either direction.
class OptionButton : public kit::Button
{
public:
    using kit::Button::Button;

    // On a phone with content 300 wide and a left inset of 260, an icon 30 wide stays at 260, as
    // the other limit is 300 - 30 - 6 = 264. An icon 40 wide is pulled back to 254.
    QRectF imageRectForContentRect(const QRectF &content) const override
    {
        const QSizeF image = currentImage().size();
        if (image.isEmpty())
            return QRectF();
        // A large icon keeps a little room from the edge.
        const double x = std::min(content.left() + imageEdgeInsets().left(), content.right() - image.width() - padding() / 2);
        return QRectF(QPointF(x, content.top() + (content.height() - image.height()) / 2), image);
    }

    QRectF titleRectForContentRect(const QRectF &content) const override
    {
        const double left = content.left() + padding();
        // The title ends half a padding before the icon's inset. With a phone's padding of 12 and
        // an inset of 260, it runs from 12 to 254.
        const double right = content.left() + imageEdgeInsets().left() - padding() / 2;
        // A button narrower than its paddings gets an empty title area instead of a negative
        // width.
        return QRectF(left, content.top(), std::max(0.0, right - left), content.height());
    }

private:
    static double padding() { return IOUtilitiesGlobals::getValueByDeviceForPad(20, 12); }
};

kit::Image selectionImage(const QString &name) { return kit::Image::named(Util::getImageByDevice(name)); }

// A word row as the log shows it: its fields in key order.
QString rowDescription(const SQLRow &row)
{
    QStringList keys = row.keys();
    keys.sort();
    QStringList fields;
    for (const QString &key : keys)
        fields << QStringLiteral("%1 = %2;").arg(key, row.value(key));
    return QStringLiteral("{ %1 }").arg(fields.join(QLatin1Char(' ')));
}

} // namespace

LessonQViewController::OptionGeometry LessonQViewController::optionGeometryForDevice()
{
    return OptionGeometry{
        .top = IOUtilitiesGlobals::getValueByDeviceForPad(127, 76, 76),
        .height = IOUtilitiesGlobals::getValueByDeviceForPad(100, 60, 50),
        .extraSpacing = IOUtilitiesGlobals::getValueByDeviceForPad(18, 8, 0),
        .fontSize = IOUtilitiesGlobals::getValueByDeviceForPad(26, 20, 20),
        .cornerRadius = IOUtilitiesGlobals::getValueByDeviceForPad(8, 4, 4),
    };
}

// The group's SoundPlayButton is not put into a view here; it keeps the playback speed that the
// options share, apart from the visible button of the question.
LessonQViewController::LessonQViewController()
    : soundPlayButtonGroup_(std::make_unique<SoundPlayButton>())
{
}

LessonQViewController::~LessonQViewController() = default;

QList<kit::Button *> LessonQViewController::optionButtons() const
{
    // Buttons that have been deleted are left out, so a position in this list need not match an
    // index into optionButtons_.
    QList<kit::Button *> buttons;
    for (const QPointer<kit::Button> &button : optionButtons_)
        if (button)
            buttons.append(button);
    return buttons;
}

bool LessonQViewController::optionsAreRTL() const
{
    return quizWord().isAnswerRTL(isPhonetic());
}

QString LessonQViewController::displayTextAtIndex(qsizetype index) const
{
    // An index outside the list gives an empty text.
    if (index < 0 || index >= wordList_.size())
        return QString();
    // The phonetic form applies when the options are in the target language, which is the reversed
    // direction; mother-language options keep their plain text.
    const bool phonetic = quizReversed() && isPhonetic();
    return sqlText(wordList_[index], phonetic ? QStringLiteral("phonetic") : QStringLiteral("text"));
}

// ---- Views ----

void LessonQViewController::loadView()
{
    LessonViewController::loadView();
    kit::View *root = view();
    root->setFrame(QRectF(QPointF(), MainLessonViewController::exerciseFrame().size()));
    // The question row above the options: the sound button at the left, the question beside it.
    const bool pad = IOUtilitiesGlobals::isPad();
    const double w = root->bounds().width();
    // The question row is measured from the top of the first option, so the label ends above the
    // column: on a phone 76 - 8 = 68 high.
    const double top = optionGeometryForDevice().top;
    const QRectF sound = pad ? QRectF(0, 20, 80, 80) : QRectF(0, 10, 48, 48);
    // On a phone the question starts at 48 + 8 = 56, on a pad at 80 + 20 = 100, and takes the rest
    // of the width.
    const double questionX = sound.right() + (pad ? 20 : 8);
    soundPlayButton_ = new SoundPlayButton(sound);
    root->addSubview(soundPlayButton_);
    soundPlayButton_->setType(0);
    soundPlayButton_->setDelegate(this);

    // Kept in a field because loadData() hands it to fitQuestion() on each load, so fitting starts
    // from the full size again.
    questionFontSize_ = pad ? 34 : 22;
    defaultLabelQuestion_ = new DefaultLabel(QRectF(questionX, 0, w - questionX, top - (pad ? 12 : 8)));
    defaultLabelQuestion_->setNumberOfLines(2);
    defaultLabelQuestion_->setFont(KVXUtilities::lightFontWithSize(questionFontSize_));
    defaultLabelQuestion_->setTextColor(Qt::white);
    root->addSubview(defaultLabelQuestion_);
}

void LessonQViewController::viewDidLoad()
{
    LessonViewController::viewDidLoad();
    if (MainLessonViewController *container = mainLessonViewController())
        container->defaultLabelTitle()->setText(MultiLang::localizedStringForKey(QStringLiteral("LESSON_Q_TITLE")));
    // Comes last, since it fills the label that loadView() created and adds the options to the
    // view.
    loadData();
}

// ---- Building the page ----

void LessonQViewController::loadData()
{
    LessonViewController::loadData();
    loadWordData();
    const QuizWord &word = quizWord();
    const bool reversed = word.reversed;
    // In the reversed direction, or without an audio file, the solution's audio path is left
    // untouched.
    if (!reversed && !word.audioFilePath.isEmpty())
        setSolutionAudioFilePath(getPathForAudioName(word.audioFilePath));

    // The option language is the one the learner answers in.
    const bool phonetic = isPhonetic();
    const QString key = reversed && phonetic ? QStringLiteral("phonetic") : QStringLiteral("text");
    // Reversed quizzes are answered in the target language, the others in the mother language; the
    // right option and the wrong ones go through the same lookup.
    auto optionRow = [reversed](qint32 id) {
        return reversed ? MultiLang::localizedTargetWSItem(id) : MultiLang::localizedMotherWSItem(id);
    };

    const std::optional<SQLRow> correct = optionRow(word.wordId);
    updateQuizData();

    wordList_.clear();
    QStringList texts;
    if (correct) {
        correctItem_ = *correct;
        // The right row goes in first. Its place at 0 is what lets the shuffle below find it
        // again, so nothing may be put before it.
        wordList_.append(correctItem_);
        texts.append(sqlText(correctItem_, key));
        const QStringList others = getQuizItem().value(QStringLiteral("other_word_list")).toString().split(QLatin1Char(','));
        for (const QString &piece : others) {
            bool number = false;
            const qint32 id = piece.trimmed().toInt(&number);
            // Pieces that are not positive numbers are skipped: "12, x,,0,15" yields 12 and 15.
            if (!number || id <= 0)
                continue;
            const std::optional<SQLRow> row = optionRow(id);
            if (!row)
                continue;
            const QString text = sqlText(*row, key);
            // Two options that read the same could not be told apart, and one would be judged
            // wrong. The first stays, so the right option is never the one dropped. The comparison
            // uses the displayed form, so the number of options can change with the phonetic
            // setting.
            if (texts.contains(text))
                continue;
            wordList_.append(*row);
            texts.append(text);
        }
    } else {
        correctItem_.clear();
    }

    // One permutation for the rows and their texts.
    QList<qsizetype> order(wordList_.size());
    // order[new place] holds the old place. With {2, 0, 1}, rows A, B, C become C, A, B.
    std::iota(order.begin(), order.end(), 0);
    IOUtilities::shuffle(order);
    SQLRows shuffled;
    QStringList shuffledTexts;
    for (qsizetype from : order) {
        shuffled.append(wordList_[from]);
        shuffledTexts.append(texts[from]);
    }
    wordList_ = shuffled;
    // The right row was at 0 before the shuffle, so its new index is where 0 now stands: for {2,
    // 0, 1} that is 1. Without a right row, -1 matches no button.
    correctAnswerIndex_ = correct ? qint32(order.indexOf(0)) : -1;

    if (defaultLabelQuestion_)
        defaultLabelQuestion_->setText(questionText());
    // Has to follow setText(), as the fitting depends on the text just set.
    fitQuestion(questionFontSize_);
    loadTranslations();

    // Needs the new correctAnswerIndex_, from which it picks the right button.
    buildOptions(shuffledTexts);

    qInfo().noquote() << QStringLiteral("Q: wordId: %1").arg(word.wordId);
    qInfo().noquote() << QStringLiteral("Q: target_wordItem: %1").arg(correct ? rowDescription(correctItem_) : QStringLiteral("(null)"));
    qInfo().noquote() << QStringLiteral("Q: word_t: %1").arg(correct ? sqlText(correctItem_, key) : QStringLiteral("(null)"));

    // Without the right row no wrong ones were collected either, so the page has no options and no
    // tap could enable the check.
    if (!correct) {
        // Nothing to choose from: the learner may only go on.
        Util::logFlurryEventFromMethod(QStringLiteral("loadData"), Util::Reporter(this));
        if (MainLessonViewController *container = mainLessonViewController()) {
            container->enableBtnCheck(true);
            container->enableBtnContinue(true);
        }
    }
}

void LessonQViewController::buildOptions(const QStringList &texts)
{
    // The count may differ after a toggle: four words of which two share a phonetic form give four
    // options as text and three as phonetics.
    const bool sameButtons = reload_ && optionButtons_.size() == texts.size();
    if (sameButtons) {
        for (qsizetype i = 0; i < texts.size(); ++i)
            if (optionButtons_[i])
                IOUtilities::setNormalText(optionButtons_[i], texts[i]);
    } else {
        // A first build, or a toggle that changed how many options differ: a new column, nothing picked.
        for (const QPointer<kit::Button> &button : optionButtons_)
            IOUtilities::discard(button);
        // Skipped on the first build, which has no pick to forget. On a rebuild the old pick
        // pointed to a discarded button, so it is cleared and the check stays disabled until the
        // next tap.
        if (!optionButtons_.isEmpty()) {
            selectedOptionButton_ = nullptr;
            currentAnswerIndex_ = -1;
            if (MainLessonViewController *container = mainLessonViewController())
                container->enableBtnCheck(false);
        }
        optionButtons_.clear();
        for (qsizetype i = 0; i < texts.size(); ++i) {
            kit::Button *button = makeOptionButton(i, texts[i]);
            view()->addSubview(button);
            optionButtons_.append(button);
        }
    }
    // Done after either branch, because the shuffle may have moved the right answer even when the
    // buttons were kept. The range test turns an index of -1 into a null pointer.
    correctOptionButton_ = correctAnswerIndex_ >= 0 && correctAnswerIndex_ < optionButtons_.size() ? optionButtons_[correctAnswerIndex_]
                                                                                                    : QPointer<kit::Button>();
}

kit::Button *LessonQViewController::makeOptionButton(qsizetype index, const QString &text)
{
    const OptionGeometry geometry = optionGeometryForDevice();
    const double width = view()->bounds().width();
    auto *button = IOUtilities::buttonWithFrame<OptionButton>(QRectF(0, geometry.top + double(index) * geometry.step(), width, geometry.height));
    button->setBackgroundColor(normalOptionColor());
    // Alignment is set on the button and on its label alike: the first places the title, the
    // second aligns the lines of a title that wraps.
    const bool rtl = optionsAreRTL();
    button->setContentHorizontalAlignment(rtl ? kit::Control::ContentHorizontalAlignment::Right : kit::Control::ContentHorizontalAlignment::Left);
    button->titleLabel()->setTextAlignment(rtl ? kit::TextAlignment::Right : kit::TextAlignment::Left);
    button->setTag(kOptionTag + int(index));
    button->titleLabel()->setNumberOfLines(2);
    button->titleLabel()->setLineBreakMode(kit::LineBreakMode::WordWrap);
    button->setTitleColor(Qt::white, kit::Control::Normal);
    button->titleLabel()->setFont(KVXUtilities::lightFontWithSize(geometry.fontSize));
    IOUtilities::setNormalText(button, text);
    IOUtilities::setRoundedWithRadius(button, geometry.cornerRadius);
    // Starts as not selected; setSelectButton() and the outcome animations later swap this icon.
    IOUtilities::setNormalImage(button, selectionImage(QStringLiteral("select_off")));
    button->setTitleEdgeInsets(QMarginsF(-30, 0, 40, 0));
    // OptionButton reads this left inset both as the icon's position and as the limit of the
    // title. At a width of 300 it is 260.
    button->setImageEdgeInsets(QMarginsF(width - 40, 0, 0, 0));
    QPointer<LessonQViewController> self(this);
    button->addTarget(this, [self](kit::Control *sender) {
        if (self)
            self->onOptionTap(qobject_cast<kit::Button *>(sender));
    }, kit::Control::TouchUpInside);
    return button;
}

// ---- Picking ----

void LessonQViewController::onOptionTap(kit::Button *button)
{
    // A button that is not in the column gives -1, which setSelectButton() logs and ignores.
    setSelectButton(qint32(optionButtons_.indexOf(QPointer<kit::Button>(button))));
}

void LessonQViewController::setSelectButton(qint32 index)
{
    // The index is used on the rows and on the buttons, so it must fit both lists. The log entry
    // carries the rows to show what the page held.
    if (index < 0 || index >= wordList_.size() || index >= optionButtons_.size()) {
        QVariantList rows;
        for (const SQLRow &row : wordList_)
            rows.append(rowDescription(row));
        Util::logFlurryEventFromMethod(QStringLiteral("setSelectButton:"), Util::Reporter(this), index, rows);
        return;
    }

    // The same option again alternates normal and slow; another one starts at normal.
    const QString path = getTargetAudioPath(sqlText(wordList_[index], QStringLiteral("id")).toInt());
    if (index != lastPlayedSoundCardIndex_) {
        soundPlayButtonGroup_->resetSoundPlaySpeed();
        lastPlayedSoundCardIndex_ = index;
    }
    // The speed is read before it is toggled, so this tap plays at the current one and the next
    // tap on the same option gets the other.
    const int speed = soundPlayButtonGroup_->getCurrentSoundPlaySpeed();
    soundPlayButtonGroup_->toggleSoundPlaySpeed();
    MainLessonViewController *container = mainLessonViewController();
    if (container)
        container->playIAPAudio(path, speed);

    // After the check a tap still plays the word, but the pick and the colours stay as the outcome
    // left them.
    if (isQuizCompleted())
        return;
    // Goes over the whole column, so the former pick returns to its normal colour and icon without
    // being remembered.
    for (qsizetype i = 0; i < optionButtons_.size(); ++i) {
        kit::Button *button = optionButtons_[i];
        if (!button)
            continue;
        if (i == index) {
            selectedOptionButton_ = button;
            // This index decides the check; selectedOptionButton_ is the same choice as the
            // animations need it.
            currentAnswerIndex_ = index;
            button->setBackgroundColor(selectedOptionColor());
            IOUtilities::transitionWithImage(button, selectionImage(QStringLiteral("select_on")));
        } else {
            button->setBackgroundColor(normalOptionColor());
            KVXUtilities::setShadowWithColor(button, normalOptionColor(), kShadowFade);
            IOUtilities::transitionWithImage(button, selectionImage(QStringLiteral("select_off")));
        }
    }
    if (container)
        container->enableBtnCheck(true);
}

// ---- The check ----

void LessonQViewController::evaluateUserInput(CheckCompletion completion)
{
    // On a page without options both indexes can be -1 and would compare equal; the first test
    // keeps that from counting as a right answer.
    const bool correct = currentAnswerIndex_ >= 0 && currentAnswerIndex_ == correctAnswerIndex_;
    LessonViewController::evaluateUserInput(completion);
    if (completion)
        completion(correct);

    // During the tutorial's introduction a right answer does not move on by itself.
    if (correct && !controllerManager().isTutorialIntro() && isAutoContinueQuizActive()) {
        scheduleAutoContinue();
    }
    // The result has been reported by now, so returning here drops nothing but the animation.
    if (optionButtons_.size() < kOutcomeOptionCount || !selectedOptionButton_ || !correctOptionButton_)
        return;
    showOutcome(correct);
}

void LessonQViewController::showOutcome(bool correct)
{
    if (correct)
        showCorrectOutcome();
    else
        showWrongOutcome();
}

void LessonQViewController::showCorrectOutcome()
{
    QPointer<kit::Button> selected = selectedOptionButton_;
    const QList<QPointer<kit::Button>> buttons = optionButtons_;
    // The right pick moves to the first option's place; if that button is gone, it stays where it
    // is.
    const QRectF top = buttons.first() ? buttons.first()->frame() : selected->frame();
    const QColor colour = correctAnswerBackgroundColor();
    IOUtilities::transitionWithImage(selected, selectionImage(QStringLiteral("select_correct")));
    KVXUtilities::setShadowWithColor(selected, colour, kShadowFade);
    kit::View::animateWithDuration(kOutcomeStep, [selected, buttons, top, colour] {
        if (!selected)
            return;
        selected->setFrame(top);
        selected->setBackgroundColor(colour);
        // The others fade out in the same step, so the pick does not come to rest on top of a
        // visible option.
        for (const QPointer<kit::Button> &button : buttons)
            if (button && button != selected)
                button->setAlpha(0);
    });
}

void LessonQViewController::showWrongOutcome()
{
    QPointer<kit::Button> selected = selectedOptionButton_;
    const QColor colour = wrongAnswerBackgroundColor();
    KVXUtilities::setShadowWithColor(selected, colour, kShadowFade);
    IOUtilities::transitionWithImage(selected, selectionImage(QStringLiteral("select_wrong")));
    QPointer<LessonQViewController> self(this);
    // First of three steps: the pick takes the wrong colour, and the completion goes on to
    // highlightRightAfterWrong() if the page still exists.
    kit::View::animateWithDuration(kOutcomeStep, [selected, colour] {
        if (selected)
            selected->setBackgroundColor(colour);
    }, [self](bool) {
        if (self)
            self->highlightRightAfterWrong();
    });
}

void LessonQViewController::highlightRightAfterWrong()
{
    QPointer<kit::Button> selected = selectedOptionButton_;
    QPointer<kit::Button> right = correctOptionButton_;
    // Checked again because a step has passed since the check and either button may have been
    // deleted.
    if (!selected || !right)
        return;
    KVXUtilities::jiggleWithDirection(selected, 0);
    const QColor colour = correctAnswerBackgroundColor();
    KVXUtilities::setShadowWithColor(right, colour, kShadowFade);
    IOUtilities::transitionWithImage(right, selectionImage(QStringLiteral("select_correct")));
    QPointer<LessonQViewController> self(this);
    // Second step: the wrong pick fades to half while the right option is coloured and enlarged, a
    // 60-high button to 66. settleAfterWrong() undoes the enlargement.
    kit::View::animateWithDuration(kOutcomeStep, [selected, right, colour] {
        if (selected)
            selected->setAlpha(kWrongPickAlpha);
        if (right) {
            right->setBackgroundColor(colour);
            right->setTransform(QTransform::fromScale(kRightOptionScale, kRightOptionScale));
        }
    }, [self](bool) {
        if (self)
            self->settleAfterWrong();
    });
}

void LessonQViewController::settleAfterWrong()
{
    QPointer<kit::Button> selected = selectedOptionButton_;
    QPointer<kit::Button> right = correctOptionButton_;
    // Only the right button is required; a missing pick is dealt with inside the block.
    if (!right)
        return;
    // Raised before it shrinks back, so its enlarged edges lie over the neighbouring options
    // during the last step.
    view()->bringSubviewToFront(right);
    const QList<QPointer<kit::Button>> buttons = optionButtons_;
    kit::View::animateWithDuration(kOutcomeStep, [selected, right, buttons] {
        if (right)
            right->setTransform(QTransform());
        // The right option and the half-faded pick are left in their places, so the learner can
        // compare them.
        for (const QPointer<kit::Button> &button : buttons)
            if (button && button != right && button != selected)
                button->setAlpha(0);
    });
}

void LessonQViewController::startAnimation()
{
    // loadData() clears the item when the quiz's word has no row, and then there is nothing to
    // play.
    if (correctItem_.isEmpty())
        return;
    const int id = sqlText(correctItem_, QStringLiteral("id")).toInt();
    QPointer<LessonQViewController> self(this);
    // Playback waits for the main queue's next turn, by which time the page may have gone; the id
    // is copied and the page is checked first.
    kit::DispatchQueue::main().async([self, id] {
        if (self)
            self->playMotherAndTargetAudioForWordId(id, self->mainLessonViewController());
    }, this);
}

void LessonQViewController::phonetic()
{
    // A completed page is not rebuilt, since that would shuffle the options and undo the outcome
    // shown.
    if (isQuizCompleted())
        return;
    setPhonetic(!isPhonetic());
    qInfo().noquote() << QStringLiteral("Phonetic on: %1").arg(isPhonetic() ? 1 : 0);
    // Must be set before loadData(), because buildOptions() reads it to decide whether the buttons
    // can stay.
    reload_ = true;
    loadData();
}

// ---- For the first-run tutorial ----

kit::Label *LessonQViewController::getTargetWordsContainer() const { return defaultLabelQuestion_; }

qint32 LessonQViewController::getIndexOfWord(qint32 wordId) const
{
    // The rows are in shuffled order, so the result is the word's place on the screen. An id that
    // is not found gives 0, the same as the first option.
    for (qsizetype i = 0; i < wordList_.size(); ++i)
        if (sqlText(wordList_[i], QStringLiteral("id")).toInt() == wordId)
            return qint32(i);
    return 0;
}

kit::Button *LessonQViewController::getOptionButtonForId(qint32 wordId) const
{
    const qint32 index = getIndexOfWord(wordId);
    // Since an unknown id comes back as 0, this is reached when there are fewer buttons than rows
    // or none at all; with an empty column, 0 is already out of range.
    if (index >= optionButtons_.size()) {
        QVariantList rows;
        for (const SQLRow &row : wordList_)
            rows.append(rowDescription(row));
        Util::logFlurryEventFromMethod(QStringLiteral("getOptionButtonForId:"), Util::Reporter(this), index, rows);
        return nullptr;
    }
    return optionButtons_[index];
}
