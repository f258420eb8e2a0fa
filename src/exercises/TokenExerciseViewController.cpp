/*
 * Runs exercises in which the learner moves tokens from a source area into an answer area, from
 * building the views to showing the result. The board asks this object for its data, and a check
 * reads the answer tokens back from it and gives their text to the validator. The validator's
 * callback stores the solution units and the answer tokens, which the colour passes then compare.
 * Those passes are chained animations that end in checkDisplayDidEnd(), either directly or after a
 * row with the solution has slid in. Callbacks hold the screen weakly, since it may close while
 * they wait.
 */
#include "exercises/TokenExerciseViewController.h"

#include "lesson/MainLessonViewController.h"
#include "lesson/SolutionValidator.h"
#include "lesson/TokenButton.h"
#include "lesson/TokenPlaceholderView.h"
#include "lesson/TokensViewController.h"
#include "shell/ControllerManager.h"
#include "speech/SoundPlayButton.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/schema/LanguageTable.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/foundation/ArrayIOUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/StringMeasuring.h"
#include "toolkit/text/StringIOUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"
#include "toolkit/views/ViewKVXUtilities.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/layers/Layer.h"

#include <algorithm>

namespace {

constexpr double kColourPass = 0.3;
constexpr double kTokenShadowFade = 0.6;
constexpr double kSolutionRowPause = 0.6;
constexpr double kSolutionRowSlide = 0.6;
constexpr double kAnswerAlpha = 0.5;
constexpr double kAnswerScale = 0.7;

} // namespace

bool TokenExerciseViewController::answersGetDistractors(qint64 language)
{
    // Any other language id gives true, including one this code does not know.
    return language != LanguageTable::kChinese && language != LanguageTable::kJapanese && language != LanguageTable::kKorean;
}

TokenExerciseViewController::TokenExerciseViewController()
    : tokenSideSpace_(wordTokenSideSpace())
    , tokenHeight_(wordTokenHeight())
{
}

double TokenExerciseViewController::wordTokenSideSpace() { return IOUtilitiesGlobals::getValueByDeviceForPhone(10); }

double TokenExerciseViewController::wordTokenHeight() { return IOUtilitiesGlobals::getValueByDeviceForPad(56, 34, 25); }

void TokenExerciseViewController::viewDidLoad()
{
    // Both flags are in place before the base class runs its own viewDidLoad().
    setLoadDataOnLoad(true);
    setLoadViewsOnLoad(true);
    LessonViewController::viewDidLoad();
}

void TokenExerciseViewController::loadView()
{
    LessonViewController::loadView();
    // The frame has to be set before the views are built, because the plan is worked out from the
    // view's width.
    view()->setFrame(QRectF(QPointF(), MainLessonViewController::exerciseFrame().size()));
    buildExerciseViews();
}

void TokenExerciseViewController::buildExerciseViews() { buildQuestionAndAreas(wordTokenPlan(view()->bounds().width())); }

TokenExerciseViewController::~TokenExerciseViewController()
{
    // The board asks this screen until its end; its tokens live in this screen's view.
    if (tokensViewController_) {
        tokensViewController_->setDataSource(nullptr);
        tokensViewController_->setDelegate(nullptr);
    }
}

// ---- The quiz word ----

qint64 TokenExerciseViewController::answerLanguage() const { return quizWord().answerLanguage(); }

bool TokenExerciseViewController::isAnswerRTL() const { return quizWord().isAnswerRTL(isPhonetic()); }

void TokenExerciseViewController::shuffleTokenLists(QList<QStringList> &lists)
{
    // Lists of equal length go through one joint call, since their buttons are kept when the
    // phonetic toggle swaps the lists: with 5 and 5 entries, index 3 has to mean the same word in
    // both. Lists of 5 and 6 entries can be shuffled separately, because
    // shouldReplaceTokenButtons() then asks for new buttons.
    if (lists.size() == 2 && lists[0].size() == lists[1].size()) {
        IOUtilities::shuffleChilds(lists);
        return;
    }
    for (QStringList &list : lists)
        IOUtilities::shuffle(list);
}

qint32 TokenExerciseViewController::drawOtherWordId() const
{
    // The draw is 0 to 3 and 1 is added, so word 20 gives an id from 21 to 24 and never its own.
    return wordId() + qint32(IOUtilities::getRandomNumberBelow(4)) + 1;
}

QString TokenExerciseViewController::targetAudioFullPath(qint32 wordId) const
{
    const QString name = getTargetAudioPath(wordId);
    // A missing name stays an empty result instead of becoming a path, so callers can test for it.
    return name.isEmpty() ? QString() : getPathForAudioName(name);
}

QString TokenExerciseViewController::answerLanguageWordField(qint32 wordId, const QString &field) const
{
    return QuizWord::field(wordId, quizReversed(), field);
}

void TokenExerciseViewController::updateTokensAlignmentAndAnimationDirection()
{
    if (!tokensViewController_)
        return;
    const bool rtl = isAnswerRTL();
    // The two values change together: alignment 2 with direction 1 for a right-to-left answer, 0
    // with 0 otherwise.
    tokensViewController_->setTokensAlignment(rtl ? 2 : 0);
    tokensViewController_->setAnimationDirection(rtl ? 1 : 0);
}

QSizeF TokenExerciseViewController::getSizeForTokenText(const QString &text) const
{
    // Once the board exists its own font is used, so the measured size fits the text it draws. A
    // text 40 points wide with a side space of 10 gives a token 60 wide, while the height does not
    // depend on the text.
    const QFont font = tokensViewController_ ? tokensViewController_->tokensFont() : wordTokenFont();
    return QSizeF(IOUtilities::getSizeForFont(text, font).width() + 2 * tokenSideSpace(), tokenHeight());
}

QFont TokenExerciseViewController::wordTokenFont()
{
    return KVXUtilities::lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(26, 20));
}

// ---- Views ----

TokenExerciseViewController::AreaPlan TokenExerciseViewController::wordTokenPlan(double w)
{
    // The last three rectangles are stacked with an even gap: on a pad they run from 0 to 130, 150
    // to 450 and 470 to 840, which leaves 20 between them. The phone plans leave 8 and 12, so
    // changing one height means moving the areas below it.
    if (IOUtilitiesGlobals::isPad())
        return {QRectF(0, 20, 80, 80), QRectF(100, 0, w - 100, 130), QRectF(0, 150, w, 300), QRectF(0, 470, w, 370)};
    if (IOUtilitiesGlobals::isPhone4())
        return {QRectF(0, 12, 48, 48), QRectF(56, 0, w - 56, 76), QRectF(0, 84, w, 150), QRectF(0, 242, w, 192)};
    return {QRectF(0, 16, 48, 48), QRectF(56, 0, w - 56, 84), QRectF(0, 96, w, 170), QRectF(0, 278, w, 182)};
}

void TokenExerciseViewController::buildQuestionAndAreas(const AreaPlan &plan)
{
    kit::View *root = view();
    const bool pad = IOUtilitiesGlobals::isPad();
    soundPlayButton_ = new SoundPlayButton(plan.sound);
    root->addSubview(soundPlayButton_);

    defaultLabelQuestion_ = new DefaultLabel(plan.question);
    defaultLabelQuestion_->setNumberOfLines(0);
    defaultLabelQuestion_->setFont(KVXUtilities::regularFontWithSize(pad ? 34 : 22));
    defaultLabelQuestion_->setTextColor(Qt::white);
    root->addSubview(defaultLabelQuestion_);

    viewTarget_ = new kit::View(plan.target);
    viewTarget_->setBackgroundColor(QColor(255, 255, 255, 46));
    viewTarget_->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
    root->addSubview(viewTarget_);

    viewSource_ = new kit::View(plan.source);
    // When the screen's height changes, this area keeps its own height and stays at the bottom,
    // and the answer area above takes up the difference.
    viewSource_->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleTopMargin);
    root->addSubview(viewSource_);
}

void TokenExerciseViewController::setUpSoundButtonAndBoard(double cornerRadius)
{
    // The sound button and both areas are used without a null test, so an override of
    // buildExerciseViews() has to create them before this runs.
    soundPlayButton_->setDelegate(this);
    soundPlayButton_->setType(0);
    viewTarget_->layer()->setCornerRadius(cornerRadius);

    tokensViewController_ = std::make_shared<TokensViewController>();
    tokensViewController_->setDataSource(this);
    tokensViewController_->setDelegate(this);
    // One view is both wrapper and target here. showSolutionRow() reads the wrapper back from the
    // board, so a subclass that sets another one moves the solution row with it.
    tokensViewController_->setTargetWrapperView(viewTarget_);
    tokensViewController_->setTargetView(viewTarget_);
    tokensViewController_->setSourceWrapperView(viewSource_);
    tokensViewController_->setParentView(view());
    tokensViewController_->setTokensAlignment(0);
    tokensViewController_->setTokensStyle(1);
    // This has to follow setTokensAlignment(0), because for a right-to-left answer it replaces
    // that 0 with 2.
    updateTokensAlignmentAndAnimationDirection();
    // Half the side space: a side space of 10 gives a padding of 5.
    tokensViewController_->setTargetTokensPadding(tokenSideSpace() / 2);
    tokensViewController_->setTokensMargin(QSizeF(5, 5));
    tokensViewController_->setTokensFont(wordTokenFont());
}

void TokenExerciseViewController::continueWithoutExercise(const QString &operation)
{
    Util::logFlurryEventFromMethod(operation, Util::Reporter(this));
    // Both buttons are enabled so that the learner can leave a page whose exercise cannot be
    // shown.
    if (MainLessonViewController *container = mainLessonViewController()) {
        container->enableBtnCheck(true);
        container->enableBtnContinue(true);
    }
}

// ---- Audio ----

void TokenExerciseViewController::playAudioSegmentForTokenButton(TokenButton *token)
{
    // The tokens are target-language words only in a reversed quiz, and the lesson audio is in
    // that language.
    if (!token || !quizReversed())
        return;
    const TokenPosition position = token->tokenPosition();
    // The word was not in the list it was looked up in, so there is no segment to play.
    if (position.wordIndex == kNotFound)
        return;
    // The index and the total both refer to the list chosen in fillWordAudioFields(), and the last
    // argument says whether that was the solution's (0) or the other word's (1).
    playAudioSegmentAtIndex(position.wordIndex, position.wordTotal, position.isSolution ? 0 : 1);
}

QString TokenExerciseViewController::wordTokenText(TokenButton *token, bool phoneticReference) const
{
    const qint32 index = token->tokenPosition().index;
    if (index < 0 || index >= tokensTextWords_.size())
        return QString();
    const QString word = tokensTextWords_[index];
    // Asking for a token's text also renews its audio fields, so a later tap plays the segment
    // that belongs to the text shown.
    fillWordAudioFields(token, word, initialSolutionTextWords_, initialSolutionPhoneticWords_, initialOtherTextWords_,
                        initialOtherPhoneticWords_, phoneticReference);
    return word;
}

void TokenExerciseViewController::fillWordAudioFields(TokenButton *token, const QString &word, const QStringList &solutionText,
                                                      const QStringList &solutionPhonetic, const QStringList &otherText,
                                                      const QStringList &otherPhonetic, bool phoneticReference) const
{
    // The position is copied, changed and written back whole, which keeps the token's index and
    // location.
    TokenPosition position = token->tokenPosition();
    // Both forms are searched, so a solution word is recognised in either display. The place is
    // then looked up in one form only and can still be missing there.
    position.isSolution = solutionText.contains(word) || solutionPhonetic.contains(word);
    const QStringList &reference = position.isSolution ? (phoneticReference ? solutionPhonetic : solutionText)
                                                       : (phoneticReference ? otherPhonetic : otherText);
    // A repeated word gets its first place: in "the cat and the dog" both tokens "the" have index
    // 0 of 5.
    const qsizetype found = reference.indexOf(word);
    position.wordIndex = found < 0 ? kNotFound : qint32(found);
    position.wordTotal = qint32(reference.size());
    token->setTokenPosition(position);
}

// ---- The board ----

bool TokenExerciseViewController::shouldReplaceTokenButtons()
{
    // The phonetic toggle can turn the reading direction of such an answer round, so changing the
    // letters on the existing buttons is not enough.
    if (quizReversed() && MultiLang::isTargetRTL())
        return true;
    const QList<QStringList> &lists = tokenLists();
    // With 5 words in one form and 6 in the other the buttons cannot be matched by index. A single
    // list never needs new ones.
    return lists.size() == 2 && lists[0].size() != lists[1].size();
}

void TokenExerciseViewController::reloadTextForTokenButton(TokenButton *token)
{
    const QStringList &tokens = tokensInUse();
    const qint32 index = token->tokenPosition().index;
    // A token whose index lies outside the list in use keeps its present text.
    if (index >= 0 && index < tokens.size())
        token->setText(tokens[index], true);
}

// ---- The phonetic toggle ----

void TokenExerciseViewController::phonetic()
{
    if (isQuizCompleted())
        return;
    // The flag changes first, so the steps after it see the new display. Outside a reversed quiz
    // the tokens are mother-language words, and only the question has to follow.
    setPhonetic(!isPhonetic());
    updateQuizData();
    refreshQuestion();
    if (quizReversed())
        reloadTokensAfterPhoneticToggle();
}

void TokenExerciseViewController::refreshQuestion()
{
    if (defaultLabelQuestion_)
        defaultLabelQuestion_->setText(questionText());
    loadTranslations();
}

void TokenExerciseViewController::reloadTokensAfterPhoneticToggle()
{
    // The direction is set before the reload, because a right-to-left word shown in phonetic form
    // reads left to right and the tokens have to be laid out that way.
    updateTokensAlignmentAndAnimationDirection();
    if (tokensViewController_)
        tokensViewController_->reloadData();
}

// ---- The check ----

QString TokenExerciseViewController::checkSolutionText() const { return quizWord().answerText(); }

QString TokenExerciseViewController::checkSolutionPhonetic() const { return quizWord().answerPhonetic(); }

// The units come from the solution as displayed, so they can be compared with the texts on the
// tokens. The validator receives both forms.
QStringList TokenExerciseViewController::checkSolutionUnits() const { return IOUtilities::getWordsWithPunctuation(solutionText(), true); }

namespace {

// Tokens deleted since the list was stored drop out, so the result can be shorter and later tokens
// move up an index.
QList<TokenButton *> live(const QList<QPointer<TokenButton>> &list)
{
    QList<TokenButton *> tokens;
    for (const QPointer<TokenButton> &token : list)
        if (token)
            tokens.append(token);
    return tokens;
}

} // namespace

QList<TokenButton *> TokenExerciseViewController::targetTokenButtons() const { return live(targetTokenButtons_); }

QList<TokenButton *> TokenExerciseViewController::solutionTokenButtons() const { return live(solutionTokenButtons_); }

QString TokenExerciseViewController::answerString() const
{
    // Location 1 is the answer area and 0 the source area. Without a board the answer is empty.
    const QList<TokenButton *> answer = tokensViewController_ ? tokensViewController_->getTokenButtonsAtLocation(1).value_or(QList<TokenButton *>())
                                                              : QList<TokenButton *>();
    switch (tokenCheck().answer) {
    case TokenCheck::Answer::FirstToken:
        return answer.isEmpty() ? QString() : answer.first()->getText();
    case TokenCheck::Answer::Joined: {
        QString joined;
        for (TokenButton *token : answer)
            joined += token->getText();
        return joined;
    }
    case TokenCheck::Answer::WordsWithBlanks:
        break;
    }
    const QString blank = answerLanguage() == LanguageTable::kJapanese ? QString() : QStringLiteral(" ");
    QString text;
    for (TokenButton *token : answer)
        text += token->getText() + blank;
    return text;
}

void TokenExerciseViewController::evaluateUserInput(CheckCompletion completion)
{
    LessonViewController::evaluateUserInput(completion);
    // The tokens are locked before the answer is read, so it cannot change while the validator
    // works.
    if (tokensViewController_)
        tokensViewController_->disableUserInteraction();
    const QString answer = answerString();
    setAnswer(answer);

    validator_ = SolutionValidator::validator();
    validator_->setWordId(wordId());
    validator_->setMotherText(quizWord().motherText);
    validator_->setSolutionText(checkSolutionText());
    validator_->setSolutionPhonetic(checkSolutionPhonetic());
    validator_->setQuizReversed(quizReversed());
    validator_->setSolutionLanguage(answerLanguage());
    validator_->setQuizType(tokenCheck().quizType);
    QPointer<TokenExerciseViewController> self(this);
    // The outcome may arrive after the screen has closed, in which case it is dropped and
    // `completion` is not called.
    validator_->validateForText(answer, [self, completion](int outcome) {
        if (self)
            self->onOutcome(outcome, completion);
    });
}

void TokenExerciseViewController::onOutcome(int outcome, const CheckCompletion &completion)
{
    const TokenCheck check = tokenCheck();
    solutionWords_ = checkSolutionUnits();
    // The list is taken anew for each check, because the colour passes and the solution row work
    // on these tokens after they have left the board's layout.
    targetTokenButtons_.clear();
    if (tokensViewController_)
        for (TokenButton *token : tokensViewController_->getTokenButtonsAtLocation(1).value_or(QList<TokenButton *>()))
            targetTokenButtons_.append(token);

    // -1 means that no word audio follows. It is set when there is no completion to give a delay
    // and when the page is about to continue by itself.
    float delay = 0;
    if (outcome == SolutionValidator::kWrong) {
        delay = completion ? completion(false) : -1;
        colourAnswer(Pass::Wrong);
    } else {
        if (outcome == SolutionValidator::kAccepted)
            answerTolerance_ = true;
        delay = completion ? completion(true) : -1;
        const bool tutorial = controllerManager().isTutorialIntro();
        // Only an exact answer continues by itself, and in the tutorial only where the exercise
        // allows it. An accepted one stays so that its differences can be shown.
        if (outcome == SolutionValidator::kExact && (!tutorial || check.autoContinueInTutorial) && isAutoContinueQuizActive()) {
            scheduleAutoContinue();
            delay = -1;
        }
        // Reset before the first pass, which stores the position of the first token that differs.
        currentTransformingTokenButtonIndex_ = -1;
        colourAnswer(Pass::First);
    }

    // The page played no audio when it was shown: the word follows the container's feedback.
    const bool tapped = soundPlayButton_ && soundPlayButton_->wasTapped();
    if (check.wordAudioAfterCheck && delay != -1 && !tapped && quizReversed() && !isAutoPlayAudioActive()) {
        QPointer<TokenExerciseViewController> self(this);
        kit::after(std::max(0.0, double(delay)), [self] {
            // Asked again when the delay is over, since the screen may have closed or the quiz
            // ended in the meantime.
            MainLessonViewController *container = self ? self->mainLessonViewController() : nullptr;
            if (container && !container->isQuizDone())
                self->playQuestionSoundWithSpeed(0);
        }, this);
    }
}

void TokenExerciseViewController::colourAnswer(Pass pass)
{
    const QList<TokenButton *> answer = targetTokenButtons();
    const QColor correct = correctAnswerBackgroundColor();
    const QColor fallback = pass == Pass::Wrong ? wrongAnswerBackgroundColor() : almostAnswerColor();
    // The colour of each answer token, or none for a first-pass token beyond the units.
    QList<std::optional<QColor>> colours;
    // Where position i maps to unit i, units a, b, c and the answer a, x, c, d give correct,
    // almost, correct and no colour in the first pass, and index 1 is remembered. In the later
    // passes d gets the fallback colour too. Each token has an entry, so both lists share their
    // indices.
    for (qsizetype i = 0; i < answer.size(); ++i) {
        const qsizetype unit = solutionUnitIndexForAnswerPosition(i);
        const bool hasUnit = unit >= 0 && unit < solutionWords_.size();
        const bool equal = hasUnit && answer[i]->getText() == solutionWords_[unit];
        if (pass == Pass::First && (i >= solutionWords_.size() || !hasUnit)) {
            colours.append(std::nullopt);
            continue;
        }
        // Only the first difference is stored, as -1 means that none has been found yet.
        if (!equal && pass == Pass::First && currentTransformingTokenButtonIndex_ == -1)
            currentTransformingTokenButtonIndex_ = qint32(i);
        colours.append(equal ? correct : fallback);
    }
    for (qsizetype i = 0; i < answer.size(); ++i)
        if (colours[i])
            KVXUtilities::setShadowWithColor(answer[i], *colours[i], kTokenShadowFade);

    QList<QPointer<TokenButton>> every;
    if (tokensViewController_)
        for (TokenButton *token : tokensViewController_->getTokenButtonsAtLocation(0).value_or(QList<TokenButton *>()))
            every.append(token);
    QList<QPointer<TokenButton>> coloured(answer.begin(), answer.end());
    // The first pass leaves the text colour alone; the passes that lead to the solution row turn
    // it white.
    const bool whiteText = pass != Pass::First;
    QPointer<TokenExerciseViewController> self(this);
    kit::View::animateWithDuration(kColourPass, [coloured, colours, every, whiteText] {
        for (qsizetype i = 0; i < coloured.size(); ++i) {
            if (!coloured[i] || !colours[i])
                continue;
            coloured[i]->setBackgroundColor(*colours[i]);
            if (whiteText)
                coloured[i]->titleLabel()->setTextColor(Qt::white);
        }
        // The source area empties.
        for (const QPointer<TokenButton> &token : every) {
            if (!token)
                continue;
            if (TokenPlaceholderView *slot = token->originalTokenPlaceholderView())
                slot->setAlpha(0);
            // A token that has been moved stays visible, and only its slot in the source area
            // fades.
            if (!token->isMoved())
                token->setAlpha(0);
        }
    }, [self, pass](bool) {
        // A wrong answer goes on to the solution row with a shake, and a second pass without one.
        // A first pass is followed by a second only if the answer was merely accepted and a token
        // differed; otherwise the display ends here.
        if (!self)
            return;
        if (pass == Pass::Wrong) {
            self->showSolutionRow(true);
        } else if (pass == Pass::Second) {
            self->showSolutionRow(false);
        } else if (self->answerTolerance_ && self->currentTransformingTokenButtonIndex_ != -1) {
            self->colourAnswer(Pass::Second);
        } else {
            self->checkDisplayDidEnd();
        }
    });
}

void TokenExerciseViewController::showSolutionRow(bool shake)
{
    const QList<TokenButton *> answer = targetTokenButtons();
    // With nothing to move the display still has to report its end, or the check would never
    // finish.
    if (answer.isEmpty() || !tokensViewController_) {
        checkDisplayDidEnd();
        return;
    }
    solutionRowWillShow();
    // The learner's row: one view around the answer tokens, scaled and moved later about its top
    // left corner. (Around all of them: from the first token's origin to the last token's far
    // corner would have a negative width for an answer laid out from the right.)
    kit::View *row = IOUtilities::view();
    // The anchor is set before the frame, since moving it afterwards would shift the row.
    row->layer()->setAnchorPoint(QPointF(0, 0));
    QRectF around = answer.first()->frame();
    for (TokenButton *token : answer)
        around = around.united(token->frame());
    // The frame is in the coordinates of the tokens' parent, so it fits only because the tokens
    // live in this screen's view, to which the row is added.
    row->setFrame(around);
    view()->addSubview(row);
    for (TokenButton *token : answer)
        IOUtilities::moveToSuperview(token, row);
    solutionRowView_ = row;

    const QFont font = tokensViewController_->tokensFont();
    QList<TokenButton *> tokens;
    for (qsizetype i = 0; i < solutionWords_.size(); ++i) {
        auto *token = new TokenButton(QRectF(QPointF(0, 0), getSizeForTokenText(solutionWords_[i])), font);
        // The solution tokens start invisible and fade in during the slide.
        token->setAlpha(0);
        token->setBackgroundColor(correctAnswerBackgroundColor());
        KVXUtilities::setShadowWithColor(token, correctAnswerBackgroundColor(), 0);
        token->setText(solutionWords_[i], false);
        TokenPosition position;
        position.index = qint32(i);
        position.location = 1;
        position.isActive = true;
        position.isSolution = false;
        token->setTokenPosition(position);
        token->setUserInteractionEnabled(false);
        tokens.append(token);
    }
    // The board's own settings are copied, so the solution wraps and aligns just as the learner's
    // tokens did.
    TokenPositioningConfig config;
    config.setWrapperView(tokensViewController_->targetWrapperView());
    config.setParentView(tokensViewController_->parentView());
    config.setAlignment(tokensViewController_->tokensAlignment());
    config.setStyle(tokensViewController_->tokensStyle());
    config.setAnimationDirection(tokensViewController_->animationDirection());
    config.setStickyMargin(tokensViewController_->targetStickyMargin());
    config.setPadding(tokensViewController_->targetTokensPadding());
    config.setMargin(tokensViewController_->tokensMargin());
    config.setIsUpdate(false);
    TokensViewController::positionTokenViews(tokens, config);
    const double rowHeight = row->frame().height();
    for (TokenButton *token : tokens) {
        // A token that already has a parent after the positioning stays where it is.
        if (!token->superview())
            view()->addSubview(token);
        // Each token starts one row height above its place, and the slide brings it down by the
        // same amount: with a row 40 high, a token meant for 100 starts at 60.
        token->setFrame(token->frame().translated(0, -rowHeight));
        solutionTokenButtons_.append(token);
    }
    if (shake)
        KVXUtilities::jiggleWithDirection(row, 0);

    // Measured from the first token's top to the last one's bottom, so a solution of several lines
    // counts in full: a top of 100 and a bottom of 173 give 73.
    const double solutionHeight = tokens.isEmpty() ? 0 : tokens.last()->frame().bottom() - tokens.first()->frame().top();
    QPointer<TokenExerciseViewController> self(this);
    // The pause leaves time for the shake before the rows move. The heights are passed on because
    // the row's transform changes during the slide.
    kit::after(kSolutionRowPause, [self, rowHeight, solutionHeight] {
        if (self)
            self->slideSolutionRow(rowHeight, solutionHeight);
    }, this);
}

void TokenExerciseViewController::slideSolutionRow(double rowHeight, double solutionHeight)
{
    QPointer<kit::View> row = solutionRowView_;
    const QList<QPointer<TokenButton>> tokens = solutionTokenButtons_;
    // The learner's row moves down far enough to clear the solution: a height of 73 and a side
    // space of 10 give 73 + 5 = 78.
    const double drop = solutionHeight + tokenSideSpace() / 2;
    QPointer<TokenExerciseViewController> self(this);
    // The views are held weakly, and a token or row that has gone is skipped without stopping the
    // others.
    kit::View::animateWithDuration(kSolutionRowSlide, [row, tokens, rowHeight, drop] {
        for (const QPointer<TokenButton> &token : tokens) {
            if (!token)
                continue;
            token->setAlpha(1);
            token->setFrame(token->frame().translated(0, rowHeight));
        }
        if (row) {
            row->setAlpha(kAnswerAlpha);
            row->setTransform(QTransform::fromScale(kAnswerScale, kAnswerScale));
            // With the anchor at the top left the centre stands for that corner, so the scaling
            // does not add to the drop.
            row->setCenter(row->center() + QPointF(0, drop));
        }
    }, [self](bool) {
        if (self)
            self->checkDisplayDidEnd();
    });
}
