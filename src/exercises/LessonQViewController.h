#pragma once

#include "exercises/WordExerciseViewController.h"
#include "store/MultiLang.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <memory>

namespace kit {
class Button;
class Label;
}

// The multiple-choice exercise (type code 3): the learner reads (and can hear) a word or sentence
// and picks its translation from a column of option buttons: the quiz word and the quiz's other
// words, each shown once, shuffled. Each option plays its own word, alternately at normal and slow
// speed. The check tells the container at once and then shows the outcome on the column (with three
// options or more). The first-run tutorial asks it for the question label and an option's button.
class LessonQViewController : public WordExerciseViewController
{
    Q_OBJECT
public:
    // The first option button's tag; option i has tag kOptionTag + i.
    static constexpr int kOptionTag = 500;

    // The column of options for the device: the first option's top, an option's height, the extra
    // spacing below the fixed 12 points, the title's point size and the corner radius.
    struct OptionGeometry
    {
        double top;
        double height;
        double extraSpacing;
        double fontSize;
        double cornerRadius;
        // From one option's top to the next one's.
        double step() const { return height + 12 + extraSpacing; }
    };
    static OptionGeometry optionGeometryForDevice();

    LessonQViewController();
    ~LessonQViewController() override;

    // ---- Views ----
    // Never shown: keeps the normal / slow alternation of the options' sounds.
    SoundPlayButton *soundPlayButtonGroup() const { return soundPlayButtonGroup_.get(); }
    // One button per option, in the order of wordList().
    QList<kit::Button *> optionButtons() const;

    // ---- The options ----
    // The options' word rows ("id", "text", "phonetic", "category") in display order.
    const SQLRows &wordList() const { return wordList_; }
    // What option i shows: the row's "phonetic" in phonetic display of a target-language option,
    // else its "text".
    QString displayTextAtIndex(qsizetype index) const;
    const SQLRow &correctItem() const { return correctItem_; }
    // The question as shown: the quiz word in the question's language.
    QString correctMotherItem() const { return questionText(); }
    qint32 correctAnswerIndex() const { return correctAnswerIndex_; }
    kit::Button *correctOptionButton() const { return correctOptionButton_; }
    qint32 currentAnswerIndex() const { return currentAnswerIndex_; }
    kit::Button *selectedOptionButton() const { return selectedOptionButton_; }
    qint32 lastPlayedSoundCardIndex() const { return lastPlayedSoundCardIndex_; }
    bool reload() const { return reload_; }
    // The options read right to left: mother-language options in a right-to-left mother language,
    // or target-language ones laid out right to left.
    bool optionsAreRTL() const;

    // ---- Hooks ----
    void loadView() override;
    void viewDidLoad() override;
    // Builds the question and the options; again (on the same buttons) after the phonetic toggle.
    void loadData() override;

    // ---- Picking ----
    void onOptionTap(kit::Button *button);
    // Plays option `index`'s word and, before the check, selects it and enables Check.
    void setSelectButton(qint32 index);

    // ---- The check ----
    // Tells the container at once whether the picked option is the quiz word, then shows the
    // outcome on the column when it has three options or more.
    void evaluateUserInput(CheckCompletion completion) override;
    // The quiz word in the mother language, then in the target language.
    void startAnimation();
    void phonetic() override;

    // ---- For the first-run tutorial ----
    kit::Label *getTargetWordsContainer() const;
    // The button of the option showing the word, or the first one when no option does.
    kit::Button *getOptionButtonForId(qint32 wordId) const;
    // The option index of the word; 0 when no option is it.
    qint32 getIndexOfWord(qint32 wordId) const;

private:
    void buildOptions(const QStringList &texts);
    kit::Button *makeOptionButton(qsizetype index, const QString &text);
    void showOutcome(bool correct);
    void showCorrectOutcome();
    void showWrongOutcome();
    void highlightRightAfterWrong();
    void settleAfterWrong();

    std::unique_ptr<SoundPlayButton> soundPlayButtonGroup_;
    // The layout's question size; the fit never goes below half of it.
    double questionFontSize_ = 0;
    qint32 lastPlayedSoundCardIndex_ = -1;
    SQLRows wordList_;
    QList<QPointer<kit::Button>> optionButtons_;
    SQLRow correctItem_;
    qint32 correctAnswerIndex_ = 0;
    QPointer<kit::Button> correctOptionButton_;
    qint32 currentAnswerIndex_ = -1;
    QPointer<kit::Button> selectedOptionButton_;
    bool reload_ = false;
};
