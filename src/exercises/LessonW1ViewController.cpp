/*
 * Lets the learner build a word from shuffled letter tokens below a picture, acting as data source
 * and delegate of the token board. Loading prepares one letter list per written form of the
 * answer, and updateQuizData picks the list in use. loadViews settles the token size first, then
 * fits the areas to it and sets up the board, since both later steps read that size. The board
 * reports back how many lines of slots it laid out; growSlotRows makes room for them and keeps the
 * sum in slotRowsGrowth_, so that a rebuild can take it back. In the board's calls, location 1
 * means the slots and any other value the source tokens.
 */
#include "exercises/LessonW1ViewController.h"

#include "lesson/MainLessonViewController.h"
#include "lesson/TokenButton.h"
#include "lesson/TokensViewController.h"
#include "shell/ControllerManager.h"
#include "store/MultiLang.h"
#include "toolkit/foundation/ArrayIOUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorIOUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/text/StringKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/images/ImageView.h"
#include "kit/layers/Layer.h"

#include <algorithm>

// Shared by all instances and zero until the first one is made. loadViews may overwrite the side
// and the font size for a long word, so they describe the screen set up last.
double LessonW1ViewController::textSideSpace_ = 0;
double LessonW1ViewController::tokenSpacing_ = 0;
double LessonW1ViewController::tokenSide_ = 0;
double LessonW1ViewController::fontSize_ = 0;

namespace {

// A 3.5-inch screen starts from a taller plan and gives this much back at once.
constexpr double kPhone4Shortening = 22;

} // namespace

// ---- Layout values ----

void LessonW1ViewController::resetLayoutValues()
{
    // Run by the constructor, which also undoes the smaller side and font size that an earlier
    // screen may have left in the shared values.
    textSideSpace_ = IOUtilitiesGlobals::getValueByDeviceForPhone(10);
    tokenSpacing_ = IOUtilitiesGlobals::getValueByDeviceForPad(10, 2);
    tokenSide_ = IOUtilitiesGlobals::getValueByDeviceForPad(44, 33);
    fontSize_ = IOUtilitiesGlobals::getValueByDeviceForPad(30, 20);
}

// Smaller tokens for long words; an empty result means the default side and font size stay. The
// limits are tested from the highest down, so the first match decides: on a pad 29 letters give a
// side of 36 and a font size of 28, while 24 letters change nothing.
std::optional<LessonW1ViewController::TokenMeasures> LessonW1ViewController::tokenMeasuresForLettersCount(int n)
{
    if (IOUtilitiesGlobals::isPad()) {
        if (n >= 31)
            return TokenMeasures{32, 24};
        if (n >= 28)
            return TokenMeasures{36, 28};
        if (n >= 25)
            return TokenMeasures{42, 30};
        return std::nullopt;
    }
    if (IOUtilitiesGlobals::isPhone4()) {
        if (n >= 21)
            return TokenMeasures{24, 18};
        if (n >= 19)
            return TokenMeasures{26, 20};
        // Counts of 19 and more have returned already, so 18 is the lowest count that shrinks
        // tokens on this screen.
        if (n == 18)
            return TokenMeasures{30, 20};
        return std::nullopt;
    }
    if (n >= 28)
        return TokenMeasures{26, 20};
    if (n >= 25)
        return TokenMeasures{30, 20};
    return std::nullopt;
}

LessonW1ViewController::LessonW1ViewController() { resetLayoutValues(); }

// ---- Loading ----

void LessonW1ViewController::loadData()
{
    TokenExerciseViewController::loadData();
    loadWordData();
    if (const std::optional<SQLRow> resource = MultiLang::getWSResourceItem(wordId())) {
        const QString image = resource->value(QStringLiteral("image"));
        MainLessonViewController *container = mainLessonViewController();
        // An empty name and the database's null text both count as no picture. The container's
        // image lookup is preferred; the controller's own serves when there is no container.
        if (imageViewPicture_ && !image.isEmpty() && image != sqlNullText())
            imageViewPicture_->setImage(container ? container->getIAPLessonImage(image) : getIAPLessonImage(image));
    }
    // Needs the words from loadWordData, and must come before updateQuizData, which picks its list
    // from the ones built here.
    loadTokenCharacters();
    updateQuizData();
    loadTranslations();
}

void LessonW1ViewController::loadTokenCharacters()
{
    tokensCharacters_.clear();
    // Drawn for every word, used only by a one-letter word.
    const qint32 otherWordId = drawOtherWordId();
    // A lone letter would leave nothing to choose, so the letters of another word join it, without
    // duplicates: "a" with "cat" gives a, c, t. Words of two or more letters get no extras.
    auto lettersOf = [&](const QString &word, const QString &otherField) {
        QStringList letters = KVXUtilities::getTextCharacters(word);
        if (letters.size() == 1)
            IOUtilities::addUniqueObjectsFromArray(letters, KVXUtilities::getTextCharacters(answerLanguageWordField(otherWordId, otherField)));
        return letters;
    };
    // The order of the lists matters: plain text first, phonetic last. updateQuizData tells them
    // apart by position alone.
    if (quizReversed()) {
        tokensCharacters_.append(lettersOf(targetText(), QStringLiteral("text")));
        if (ControllerManager::targetHasPhonetic())
            tokensCharacters_.append(lettersOf(targetPhonetic(), QStringLiteral("phonetic")));
    } else {
        tokensCharacters_.append(lettersOf(motherText(), QStringLiteral("text")));
    }
    shuffleTokenLists(tokensCharacters_);
}

void LessonW1ViewController::updateQuizData()
{
    TokenExerciseViewController::updateQuizData();
    // The phonetic form matters just when the answer is in the target language. If the language
    // has no phonetic list, first and last are the same list, so the toggle still finds letters.
    const bool last = quizReversed() && isPhonetic();
    tokensTextCharacters_ = tokensCharacters_.isEmpty() ? QStringList() : (last ? tokensCharacters_.last() : tokensCharacters_.first());
}

int LessonW1ViewController::lettersCount() const
{
    if (!quizReversed())
        return int(KVXUtilities::getTextCharacters(motherText()).size());
    // The longer form decides, so the token size chosen once in loadViews also suits the other
    // form after a toggle. On an ordinary phone, 17 letters with a phonetic form of 26 count as 26
    // and give a side of 30.
    return int(std::max(KVXUtilities::getTextCharacters(targetText()).size(), KVXUtilities::getTextCharacters(targetPhonetic()).size()));
}

// ---- Views ----

void LessonW1ViewController::buildExerciseViews()
{
    // The question row on top; the answer area below it holds the picture and, under it, the slot
    // area, which is planned taller than a line of slots; the source area at the bottom. A 3.5-inch
    // phone starts from a taller plan that loadViews shortens. On phones extra slot rows grow into
    // the picture, so the slot area keeps to the answer area's bottom and the picture takes up what
    // the answer area gains or loses; on pads the slot area takes it.
    kit::View *root = view();
    const bool pad = IOUtilitiesGlobals::isPad();
    const bool phone4 = !pad && IOUtilitiesGlobals::isPhone4();
    const double w = root->bounds().width();
    struct Plan
    {
        QRectF sound, question, target, picture, slotArea, source;
    };
    // Picture and slot area in the answer area's coordinates.
    const Plan plan = pad ? Plan{QRectF(0, 20, 80, 80), QRectF(100, 0, w - 100, 120), QRectF(0, 130, w, 440),
                                 QRectF(16, 16, w - 32, 300), QRectF(0, 332, w, 100), QRectF(0, 580, w, 275)}
                      : phone4 ? Plan{QRectF(0, 4, 44, 44), QRectF(52, 0, w - 52, 52), QRectF(0, 56, w, 240),
                                      QRectF(8, 8, w - 16, 156), QRectF(0, 172, w, 60), QRectF(0, 304, w, 157)}
                               : Plan{QRectF(0, 6, 48, 48), QRectF(56, 0, w - 56, 60), QRectF(0, 66, w, 236),
                                      QRectF(8, 8, w - 16, 152), QRectF(0, 168, w, 60), QRectF(0, 310, w, 155)};

    // Has to come first, as the picture and the slot area are added to viewTarget_ below. The
    // plans leave a small space between answer and source area: on an ordinary phone the answer
    // area ends at 66 + 236 = 302 and the source starts at 310.
    buildQuestionAndAreas({plan.sound, plan.question, plan.target, plan.source});

    imageViewPicture_ = new kit::ImageView(plan.picture);
    imageViewPicture_->setContentMode(kit::View::ContentMode::ScaleAspectFit);
    imageViewPicture_->setAutoresizingMask(pad ? kit::View::FlexibleBottomMargin : kit::View::FlexibleHeight);
    viewTarget_->addSubview(imageViewPicture_);

    viewTargetTokensWrapper_ = new kit::View(plan.slotArea);
    viewTargetTokensWrapper_->setAutoresizingMask(pad ? kit::View::FlexibleHeight : kit::View::FlexibleTopMargin);
    viewTarget_->addSubview(viewTargetTokensWrapper_);
}

void LessonW1ViewController::loadViews()
{
    TokenExerciseViewController::loadViews();
    if (MainLessonViewController *container = mainLessonViewController())
        container->defaultLabelTitle()->setText(MultiLang::localizedStringForKey(QStringLiteral("LESSON_T1_TITLE")));
    // Stored before the fitting and the board setup below. Changed later, the areas would be cut
    // for one token size and the board filled with another.
    if (const std::optional<TokenMeasures> measures = tokenMeasuresForLettersCount(lettersCount())) {
        tokenSide_ = measures->side;
        fontSize_ = measures->fontSize;
    }
    fitAnswerAreaToOneLine();
    if (!IOUtilitiesGlobals::isPad() && IOUtilitiesGlobals::isPhone4())
        shortenForPhone4();
    soundPlayButton_->setDelegate(this);
    soundPlayButton_->setType(0);
    viewTarget_->layer()->setCornerRadius(4);
    setUpBoard();
    // Comes after setUpBoard, because the board asks this class for counts and texts and needs its
    // views and sizes in place.
    tokensViewController()->reloadData();
    // Without letters in the solution there is no slot to fill, and so no token move that could
    // switch Check on; the exercise is passed over.
    if (numberOfTokenButtonsAtLocation(1) == 0)
        continueWithoutExercise(QStringLiteral("loadViews"));
}

void LessonW1ViewController::fitAnswerAreaToOneLine()
{
    // The planned height beyond one line of slots. A slot area of 60 with a side of 33 gives 27:
    // the answer area shrinks from 236 to 209 and the source area moves up from 310 to 283.
    // Nothing changes when the tokens are as tall as the plan or taller.
    const double d = viewTargetTokensWrapper_->frame().height() - tokenSide_;
    if (d <= 0)
        return;
    IOUtilities::decrementAttribute(viewTarget_, IOUtilities::FrameHeight, d);
    IOUtilities::decrementAttribute(viewSource_, IOUtilities::FrameY, d);
    // On pads the resizing mask has already taken the whole difference from the slot area, which
    // is now one token high.
    if (IOUtilitiesGlobals::isPad())
        return;
    // On phones the mask took the 27 from the picture instead and moved the slot area up. These
    // steps turn that round: the slot area becomes 33 high and returns to y 168, and the picture
    // gets back its 152.
    IOUtilities::set(viewTargetTokensWrapper_, tokenSide_, IOUtilities::FrameHeight);
    IOUtilities::incrementAttribute(viewTargetTokensWrapper_, IOUtilities::FrameY, d);
    IOUtilities::incrementAttribute(imageViewPicture_, IOUtilities::FrameHeight, d);
}

void LessonW1ViewController::shortenForPhone4()
{
    // Gives up the fixed amount and then one token row with its spacing: 22 + 2 + 33 = 57 for a
    // side of 33 and a spacing of 2. The mask takes it from the picture, and the source area moves
    // up by as much.
    for (const double by : {kPhone4Shortening, tokenSpacing_ + tokenSide_}) {
        IOUtilities::decrementAttribute(viewTarget_, IOUtilities::FrameHeight, by);
        IOUtilities::decrementAttribute(viewSource_, IOUtilities::FrameY, by);
    }
}

void LessonW1ViewController::setUpBoard()
{
    tokensViewController_ = std::make_shared<TokensViewController>();
    tokensViewController_->setDataSource(this);
    tokensViewController_->setDelegate(this);
    tokensViewController_->setTargetWrapperView(viewTargetTokensWrapper_);
    tokensViewController_->setSourceWrapperView(viewSource_);
    tokensViewController_->setTargetStickyMargin(IOUtilitiesGlobals::isPad() ? 0 : 1);
    tokensViewController_->setSourceStickyMargin(0);
    tokensViewController_->setTargetView(viewTarget_);
    tokensViewController_->setParentView(view());
    tokensViewController_->setTokensAlignment(1);
    tokensViewController_->setTokensStyle(0);
    // Works on tokensViewController_, so it must follow the creation above; without a board it
    // does nothing.
    updateTokensAnimationDirection();
    tokensViewController_->setTokensSize(QSizeF(tokenSide_, tokenSide_));
    tokensViewController_->setTargetTokensPadding(tokenSpacing_);
    tokensViewController_->setSourceTokensPadding(tokenSpacing_);
    tokensViewController_->setTokensMargin(QSizeF(tokenSpacing_, tokenSpacing_));
    tokensViewController_->setTokensFont(KVXUtilities::lightFontWithSize(fontSize_));
}

void LessonW1ViewController::updateTokensAnimationDirection()
{
    if (tokensViewController_)
        tokensViewController_->setAnimationDirection(isAnswerRTL() ? 1 : 0);
}

void LessonW1ViewController::updateViewsAnimated(bool animated)
{
    TokenExerciseViewController::updateViewsAnimated(animated);
    // A reversed quiz stays silent at the start unless auto play is on; tokenCheck asks for the
    // word's audio after the check.
    if (animated && (!quizReversed() || isAutoPlayAudioActive()))
        playQuestionSoundWithSpeed(0);
}

// The growth is taken back before the base rebuilds, because the new slots report their lines
// again and would otherwise add to the old room. With 35 gained, the call passes -35 and the sum
// returns to zero. If nothing is rebuilt, the slots and their room both stay.
void LessonW1ViewController::reloadTokensAfterPhoneticToggle()
{
    // A rebuild lays the slots out afresh: the room made for the old rows goes first.
    if (shouldReplaceTokenButtons())
        growSlotRows(-slotRowsGrowth_);
    TokenExerciseViewController::reloadTokensAfterPhoneticToggle();
}

// ---- Board ----

int LessonW1ViewController::numberOfTokenButtonsAtLocation(int location)
{
    // Slots follow the solution and source tokens the shuffled list. The two differ for a
    // one-letter word, which has one slot but may have several tokens.
    if (location == 1)
        return int(KVXUtilities::getTextCharacters(solutionText()).size());
    return int(tokensTextCharacters_.size());
}

bool LessonW1ViewController::shouldReplaceTokenButtons()
{
    // The base also rebuilds when the two token lists differ in length: a one-letter word's
    // distractor letters can make them differ while the word's two forms have as many letters.
    if (TokenExerciseViewController::shouldReplaceTokenButtons())
        return true;
    return KVXUtilities::getTextCharacters(targetText()).size() != KVXUtilities::getTextCharacters(targetPhonetic()).size();
}

QString LessonW1ViewController::textForTokenButton(TokenButton *token)
{
    // The position is looked up in the list now in use, so the same token can give another text
    // after a phonetic toggle. A position outside that list gives an empty text.
    const qint32 index = token->tokenPosition().index;
    if (index < 0 || index >= tokensTextCharacters_.size())
        return QString();
    return tokensTextCharacters_[index];
}

std::optional<QColor> LessonW1ViewController::backgroundColorForTokenPlaceholderViewsAtLocation(int)
{
    return IOUtilities::blackColorWithAlpha(0.06);
}

void LessonW1ViewController::didMoveTokenButton(TokenButton *, int, bool, bool isLast, bool)
{
    // Passed on at each reported move, so a move that leaves the answer incomplete switches Check
    // off again.
    if (MainLessonViewController *container = mainLessonViewController())
        container->enableBtnCheck(isLast);
}

void LessonW1ViewController::didReplaceTokenButtons()
{
    // Replaced tokens make the earlier arrangement void, so Check waits for the next move that
    // completes the answer.
    if (MainLessonViewController *container = mainLessonViewController())
        container->enableBtnCheck(false);
}

void LessonW1ViewController::didLoadTokenPlaceholdersAtLocation(int location, int linesCount)
{
    if (location != 1 || linesCount < 2)
        return;
    // The first line already has its room from fitAnswerAreaToOneLine, so just the further ones
    // count: three lines with a side of 33 and a spacing of 2 ask for 2 * 35 = 70.
    growSlotRows((linesCount - 1) * (tokenSpacing_ + tokenSide_));
}

void LessonW1ViewController::growSlotRows(double e)
{
    if (e == 0)
        return;
    // Adds up signed amounts, so passing the negated sum restores the layout and clears the record
    // together.
    slotRowsGrowth_ += e;
    if (!IOUtilitiesGlobals::isPad()) {
        // The slot area grows upwards into the picture while its bottom stays put. With 35 more, a
        // picture of 152 becomes 117, and slots at 168 with height 33 move to 133 with height 68,
        // still ending at 201.
        IOUtilities::decrementAttribute(imageViewPicture_, IOUtilities::FrameHeight, e);
        IOUtilities::decrementAttribute(viewTargetTokensWrapper_, IOUtilities::FrameY, e);
        IOUtilities::incrementAttribute(viewTargetTokensWrapper_, IOUtilities::FrameHeight, e);
        return;
    }
    // The slot area grows with the answer area; the picture keeps its place.
    IOUtilities::incrementAttribute(viewTarget_, IOUtilities::FrameHeight, e);
    // The source area moves down and loses the same height, so its bottom edge stays where it was.
    IOUtilities::incrementAttribute(viewSource_, IOUtilities::FrameY, e);
    IOUtilities::decrementAttribute(viewSource_, IOUtilities::FrameHeight, e);
}

// ---- Check ----

TokenExerciseViewController::TokenCheck LessonW1ViewController::tokenCheck() const
{
    return TokenCheck{.quizType = 9, .answer = TokenCheck::Answer::Joined, .autoContinueInTutorial = true, .wordAudioAfterCheck = true};
}

// Split in the same way as the slot count for location 1, so there is one unit for each slot.
QStringList LessonW1ViewController::checkSolutionUnits() const { return KVXUtilities::getTextCharacters(solutionText()); }
