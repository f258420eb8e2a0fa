#pragma once

#include "lesson/CardShapeTables.h"
#include "lesson/records/LessonDictionaryWord.h"
#include "shell/SuperViewController.h"
#include "speech/ResultSegment.h"
#include "speech/SpeechRecognizerDelegate.h"

#include "kit/controls/Button.h"

#include <QColor>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class ABTestingManager;
class TranslateButtons;
class MainLessonViewController;
class BugReport;
class ControllerManager;
class PreferencesManager;
class SiriFileSpeechRecognizer;
class SolutionWordSpans;
namespace kit {
class GestureRecognizer;
class Label;
class ImageView;
class Layer;
}

// The base of every exercise screen: one quiz page of a lesson, placed by the lesson container as
// its child. It keeps the quiz item and the screen's type code, the learner's auto-play and
// auto-continue choices, the answer colours and the flags of the Check cycle; it adds the phonetic
// toggle and the bug-report flag to the container's view, follows the keyboard, plays a word's
// mother- and target-language audio and shows the exercise's cards one after another. Each exercise
// overrides the hooks the container calls. Main thread only.
class LessonViewController : public SuperViewController, public SpeechRecognizerDelegate
{
    Q_OBJECT
public:
    // Called once per check with whether the answer is right; returns the seconds the container's
    // feedback takes (0.3 with sound effects off, -1 when nothing is to follow).
    using CheckCompletion = std::function<float(bool correct)>;
    using Completion = std::function<void()>;

    LessonViewController();
    ~LessonViewController() override;

    // The quiz of this page as the factory built it ("id", "word_id", "quiz_type",
    // "other_word_list", "b") and the screen's type code.
    void setQuizItem(const QVariantMap &item) { quizItem_ = item; }
    const QVariantMap &getQuizItem() const { return quizItem_; }
    void setQuizType(int type) { quizType_ = type; }
    int getQuizType() const { return quizType_; }
    // The direction: the learner answers in the target language. Each exercise sets it from "b".
    bool quizReversed() const { return quizReversed_; }

    // The page's container, this screen's parent; null outside a lesson.
    MainLessonViewController *mainLessonViewController() const;

    ABTestingManager &abTestingManager() const { return *abTestingManager_; }
    ControllerManager &controllerManager() const { return *controllerManager_; }
    PreferencesManager &preferencesManager() const { return *preferencesManager_; }

    // ---- Hooks of the lesson container ----
    // Marks the quiz completed and fades the bug-report flag in; exercises judge the answer and
    // call the completion (the base never calls it).
    virtual void evaluateUserInput(CheckCompletion completion);
    // After an exact answer with auto-continue on: the container continues 1.0 s later, or, with the
    // report form open, the page stays and Continue is only enabled (not animated). Owned by the
    // screen: nothing happens once it is gone.
    static constexpr double kAutoContinueDelay = 1.0;
    void scheduleAutoContinue();
    // The answer was accepted only with tolerance.
    virtual bool getTolerance() const { return false; }
    virtual bool getTranslation() const { return false; }
    // The phonetic button's action: exercises switch between text and phonetic display.
    virtual void phonetic() {}

    bool isAutoPlayAudioActive() const { return autoPlayAudio_; }
    bool isAutoContinueQuizActive() const { return autoContinueQuiz_; }
    bool isQuizCompleted() const { return quizCompleted_; }
    void setIsQuizCompleted(bool completed) { quizCompleted_ = completed; }
    bool isCorrectAnswer() const { return correctAnswer_; }
    void setIsCorrectAnswer(bool correct) { correctAnswer_ = correct; }
    bool isBugReportOpen() const { return bugReportOpen_; }
    QString answer() const { return answer_; }
    void setAnswer(const QString &answer) { answer_ = answer; }
    int otherWordId() const { return otherWordId_; }
    void setOtherWordId(int wordId) { otherWordId_ = wordId; }

    // The answer colours.
    QColor normalOptionColor() const { return normalOptionColor_; }
    QColor selectedOptionColor() const { return selectedOptionColor_; }
    QColor correctAnswerTextColor() const { return correctAnswerTextColor_; }
    QColor correctAnswerBackgroundColor() const { return correctAnswerBackgroundColor_; }
    QColor almostAnswerColor() const { return almostAnswerColor_; }
    QColor wrongAnswerTextColor() const { return wrongAnswerTextColor_; }
    QColor wrongAnswerBackgroundColor() const { return wrongAnswerBackgroundColor_; }

    // ---- Phonetic display ----
    bool shouldShowPhonetic() const { return shouldShowPhonetic_; }
    kit::Button *phoneticButton() const { return phoneticButton_; }
    bool isPhonetic() const;
    // Selects the button and stores the learner's choice.
    void setPhonetic(bool phonetic);

    // ---- Keyboard ----
    void registerForKeyboardNotifications();
    bool keyboardShown() const { return keyboardShown_; }
    void keyboardWasShown();
    void keyboardWillBeHidden();

    // ---- Bug report ----
    kit::Button *bugReportButton() const { return bugReportButton_; }
    void onBugReportTap(kit::Button *sender);
    // The report of this page as the flag makes it (the screenshot of the container's view taken
    // now); the origin is 1 in the tutorial, 2 or 3 in a daily or weekly lesson, else 0.
    BugReport makeBugReport();
    // Opens the report form over the container; the settings screens provide it.
    using BugReportFormPresenter = std::function<void(LessonViewController &screen, kit::ViewController &container, const BugReport &report)>;
    static void setBugReportFormPresenter(BugReportFormPresenter presenter);

    // ---- Word audio ----
    // "lesson_<language tag>/<the word's audio>"; null without a resource row.
    static QString getAudioPathForWordId(int wordId, int language);
    static QString getTargetAudioPath(int wordId);
    static QString getMotherAudioPath(int wordId);
    // The word in the mother language, then in the target language, then `completion` once.
    void playMotherAndTargetAudioForWordId(int wordId, SuperViewController *player, Completion completion = {});

    // ---- Entrance and exit of the exercise's cards ----
    // Scales the view from 0.5 up past 1 and back after `delay`; returns the animation's length, 0.44.
    double showView(kit::View *view, int index, double delay);
    // Each view 0.32 s after the one before; the completion once the last has finished.
    void showViews(const QList<kit::View *> &views, Completion completion = {});
    // Bounces the view after `delay`; returns 0.56.
    double hideView(kit::View *view, kit::ImageView *image, double delay);
    using DelayBlock = std::function<double(int index, double runningDelay)>;
    void hideViews(const QList<kit::View *> &views, const std::optional<QList<kit::ImageView *>> &images, Completion completion = {});
    void hideViews(const QList<kit::View *> &views, const std::optional<QList<kit::ImageView *>> &images, bool withSound, bool soundDelayed,
                   Completion completion = {});
    void hideViews(const QList<kit::View *> &views, const std::optional<QList<kit::ImageView *>> &images, bool withSound, bool soundDelayed,
                   DelayBlock animationDelay, Completion completion);
    // Shadow layers of shaped cards, lit as each card arrives.
    const QList<kit::Layer *> &cardShadowLayers() const { return cardShadowLayers_; }
    void setCardShadowLayers(const QList<kit::Layer *> &layers) { cardShadowLayers_ = layers; }

    // ---- Word-timed solution audio ----
    // Each word's span in the solution's audio file (and in a reversed quiz the other word's), so
    // one tapped word plays alone; SolutionWordSpans does the work. Exercises set the other word's
    // id and path first, then the solution's path, which starts the loading.
    QString solutionAudioFilePath() const;
    void setSolutionAudioFilePath(const QString &path);
    QString otherAudioFilePath() const;
    // Has no effect unless the quiz is reversed.
    void setOtherAudioFilePath(const QString &path);
    const std::optional<QList<ResultSegment>> &solutionTextResultSegments() const;
    const std::optional<QList<ResultSegment>> &otherTextResultSegments() const;
    SiriFileSpeechRecognizer *solutionTextSiriFileSpeechRecognizer() const;
    SiriFileSpeechRecognizer *otherTextSiriFileSpeechRecognizer() const;
    void loadOtherTextSiriFileSPeechRecognizer();
    static std::optional<QList<ResultSegment>> getDatabaseAudioSegmentsForWordId(qint32 wordId);
    // Results of the screen's own file recognisers; a screen with a recogniser of its own handles
    // that one and passes the rest on.
    void speechRecognizerDidRecognizeFinal(SpeechRecognizer *recognizer, const SpeechRecognitionResult &result) override;
    void speechRecognizerDidReceiveError(SpeechRecognizer *recognizer, const SpeechError &error) override;
    // Word `index` of `total` of the solution (type 0) or the other word (type 1); false when
    // nothing plays.
    bool playAudioSegmentAtIndex(qint32 index, qint32 total, qint32 learningUnitWordType);
    // ---- Tap-to-translate: word buttons over the question ----
    // The sentence whose words get buttons (the target text when not reversed, else the mother
    // text) and its phonetic form; then loadTranslateButtonsData, the exercise's layout through
    // createTranslateButtonFromTarget, and getTranslationsWithCompletion to lay again with the
    // server dictionary.
    QString translationTargetText() const { return translationTargetText_; }
    void setTranslationTargetText(const QString &text) { translationTargetText_ = text; }
    QString translationTargetPhonetic() const { return translationTargetPhonetic_; }
    void setTranslationTargetPhonetic(const QString &phonetic) { translationTargetPhonetic_ = phonetic; }
    const QStringList &targetTextWords() const { return targetTextWords_; }
    const QStringList &targetPhoneticWords() const { return targetPhoneticWords_; }
    // One entry per word of the sentence, once the dictionary has answered.
    const std::optional<QList<LessonDictionaryWord>> &lessonDictionaryWords() const { return lessonDictionaryWords_; }
    void setLessonDictionaryWords(const std::optional<QList<LessonDictionaryWord>> &words) { lessonDictionaryWords_ = words; }
    int dictionaryWordsCount() const { return dictionaryWordsCount_; }
    bool shouldShowVerbCoachMark() const { return shouldShowVerbCoachMark_; }
    // Per word button, by its tag: the word when it is a verb, else "".
    const QStringList &word_id_conj() const { return word_id_conj_; }
    kit::View *translationsTooltipBackground() const { return translationsTooltipBackground_; }
    // Told the verb buttons after a layout, once; not owned.
    TranslateButtons *delegate() const { return delegate_; }
    void setDelegate(TranslateButtons *delegate) { delegate_ = delegate; }

    void loadTranslateButtonsData();
    // Lays a button per word of `sentence` over `label` (whose text it empties), punctuation and
    // leading marks as buttons of their own (tag 900); verbs underlined thick, dictionary words
    // double.
    void createTranslateButtonFromTarget(const QString &sentence, kit::Label *label);
    // Asks the server dictionary (A/B test 9 only); the completion runs once the reply is read.
    void getTranslationsWithCompletion(Completion completion);
    void onWordTap(kit::Button *button);
    void showDictionaryTooltip(kit::Button *button);
    void showConjugationTooltip(kit::Button *button);
    void dismissTranslationsTooltip(kit::GestureRecognizer *recognizer);
    // ---- Card shapes ----
    // Cuts the views to the outline (CardShapeMasks) and keeps their shadow layers and border views
    // here, one slot per view: `shapes` picks the views to shape (all when unset); with `shadows`
    // only the views it lists get a shadow, in the option outline.
    void loadKidsViews(const QList<kit::View *> &views, const CardOutline &coordinates, bool border,
                       const std::optional<QSet<int>> &shapes, const std::optional<QSet<int>> &shadows);
    void loadKidsSmallCardViews(const QList<kit::View *> &views, bool border, const std::optional<QSet<int>> &shapes,
                                const std::optional<QSet<int>> &shadows);
    void loadKidsSmallCardViews(const QList<kit::View *> &views, bool border);
    void loadKidsBigCardViews(const QList<kit::View *> &views, bool border);
    void loadKidsOptionViews(const QList<kit::View *> &views, bool border);
    void loadKidsView(kit::View *view, const CardOutline &coordinates, QList<kit::View *> *borderViews, bool shape,
                      QList<kit::Layer *> *shadowLayers, int index);
    // White border rings of shaped cards (none when the last shaping drew no border).
    const QList<kit::View *> &cardBorderViews() const { return cardBorderViews_; }
    // ---- end of card shapes ----

    void viewDidLoad() override;
    // Leaving its container takes its buttons off the container's view.
    void didMoveToParentViewController(kit::ViewController *parent) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    void setQuizReversed(bool reversed) { quizReversed_ = reversed; }
    // The container's view, where the page's buttons and forms go; the own view without one.
    kit::View *hostView();

private:
    void makePhoneticButton();
    // The container's header around what this page adds to it (the container lays out the quit
    // button, the assistant, the instruction and the stars): a shade under the instruction that
    // keeps it legible; the phonetic button just before the stars; the instruction ending a gap
    // before the button or the stars, on up to two lines shrunk to fit.
    void layOutHeaderRow();
    void makeBugReportButton();
    void showPhoneticCoachMark();

    QVariantMap quizItem_;
    int quizType_ = 0;
    bool quizReversed_ = false;
    ABTestingManager *abTestingManager_ = nullptr;
    ControllerManager *controllerManager_ = nullptr;
    PreferencesManager *preferencesManager_ = nullptr;
    bool autoPlayAudio_ = false;
    bool autoContinueQuiz_ = false;
    bool quizCompleted_ = false;
    bool correctAnswer_ = false;
    bool bugReportOpen_ = false;
    bool keyboardShown_ = false;
    bool shouldShowPhonetic_ = false;
    QString answer_;
    int otherWordId_ = 0;
    QColor normalOptionColor_;
    QColor selectedOptionColor_;
    QColor correctAnswerTextColor_;
    QColor correctAnswerBackgroundColor_;
    QColor almostAnswerColor_;
    QColor wrongAnswerTextColor_;
    QColor wrongAnswerBackgroundColor_;
    QPointer<kit::Button> phoneticButton_;
    QPointer<kit::Button> bugReportButton_;
    QList<kit::Layer *> cardShadowLayers_;
    std::unique_ptr<SolutionWordSpans> wordSpans_;

    // Tap-to-translate (LessonViewControllerTranslate.cpp).
    struct WordLayout;
    static double placeOnLine(WordLayout &layout, double width, double lineStep);
    // Lays one word and its punctuation; returns the punctuation's width.
    double layoutWord(const QString &word, kit::Label *label, WordLayout &layout);
    // A leading "¡" or "¿"; returns its width.
    double layoutMark(const QString &mark, kit::Label *label, WordLayout &layout);
    void showVerbCoachMark(kit::Button *firstVerb);
    // The dimmed background and the tooltip frame over the container's view, with the lesson's
    // picture lined up behind and a bright copy of the word; the background starts invisible.
    kit::View *makeTooltip(kit::Button *button, const QRectF &frame, const QRectF &wordFrame);
    QString translationTargetText_;
    QString translationTargetPhonetic_;
    QStringList targetTextWords_;
    QStringList targetPhoneticWords_;
    std::optional<QList<LessonDictionaryWord>> lessonDictionaryWords_;
    int dictionaryWordsCount_ = 0;
    bool shouldShowVerbCoachMark_ = false;
    QStringList word_id_conj_;
    QPointer<kit::View> translationsTooltipBackground_;
    TranslateButtons *delegate_ = nullptr;
    QList<kit::View *> cardBorderViews_;
};
