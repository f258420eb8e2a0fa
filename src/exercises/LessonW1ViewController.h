#pragma once

#include "exercises/TokenExerciseViewController.h"

#include <QPointer>
#include <optional>

namespace kit {
class ImageView;
}

// The word-building exercise (type code 9): under the word's picture the learner reads the word in
// one language and builds it in the other letter by letter, moving square letter tokens from the
// source area into a grid of letter slots. The tokens are the word's own letters, shuffled; only a
// word of a single letter gets the letters of a neighbouring content word besides. Check is enabled
// while every slot holds a letter; the built word is judged with the answer validator.
class LessonW1ViewController : public TokenExerciseViewController
{
    Q_OBJECT
public:
    // The size of a letter token and its font.
    struct TokenMeasures
    {
        double side = 0;
        double fontSize = 0;
        bool operator==(const TokenMeasures &) const = default;
    };

    LessonW1ViewController();

    // ---- Layout values shared by every word-building screen, set anew by each new screen for the
    // device and adapted to the word's length when its views load ----
    // Space left and right of a letter in the solution row's tokens.
    static double textSideSpace() { return textSideSpace_; }
    // Gap between cells of the letter grid and inset from its areas.
    static double tokenSpacing() { return tokenSpacing_; }
    // The side of a square letter token and slot.
    static double tokenSide() { return tokenSide_; }
    static double fontSize() { return fontSize_; }
    // The device's values for an ordinary word.
    static void resetLayoutValues();
    // Smaller tokens for a word of `lettersCount` letters on the current device; nullopt when the
    // word is short enough for the ordinary ones.
    static std::optional<TokenMeasures> tokenMeasuresForLettersCount(int lettersCount);

    double tokenSideSpace() const override { return textSideSpace_; }
    double tokenHeight() const override { return tokenSide_; }

    // ---- Views ----
    kit::ImageView *imageViewPicture() const { return imageViewPicture_; }
    // The letter slots' area inside the answer area.
    kit::View *viewTargetTokensWrapper() const { return viewTargetTokensWrapper_; }

    // ---- The letters ----
    // The token lists: the text form's letters, then (a reversed quiz in a language with a phonetic
    // form) the phonetic form's; the one in use, in which a token's index is its place.
    const QList<QStringList> &tokensCharacters() const { return tokensCharacters_; }
    const QStringList &tokensTextCharacters() const { return tokensTextCharacters_; }
    // The number of letters the token sizes are chosen by: the mother-language word's, or the
    // longer of the target word's two forms in a reversed quiz.
    int lettersCount() const;

    // ---- Hooks ----
    void loadData() override;
    void loadViews() override;
    void updateViewsAnimated(bool animated) override;
    void updateQuizData() override;
    // Only the direction in which grid rows fill follows the answer's script; the grid stays centred.
    void updateTokensAnimationDirection();
    void updateTokensAlignmentAndAnimationDirection() override { updateTokensAnimationDirection(); }

    // ---- Board ----
    int numberOfTokenButtonsAtLocation(int location) override;
    // A rebuild when the two forms' token lists, or the word's letter counts in its two forms,
    // differ, or when a reversed quiz's target language is written right to left; else the built
    // tokens only change their letters.
    bool shouldReplaceTokenButtons() override;
    QString textForTokenButton(TokenButton *token) override;
    std::optional<QColor> backgroundColorForTokenPlaceholderViewsAtLocation(int location) override;
    void didMoveTokenButton(TokenButton *token, int location, bool isAtLeastOne, bool isLast, bool isAuto) override;
    void didReplaceTokenButtons() override;
    // Room for a second and further line of letter slots: upwards into the picture on phones, by
    // growing the answer area on pads.
    void didLoadTokenPlaceholdersAtLocation(int location, int linesCount) override;

protected:
    TokenCheck tokenCheck() const override;
    const QList<QStringList> &tokenLists() const override { return tokensCharacters_; }
    const QStringList &tokensInUse() const override { return tokensTextCharacters_; }
    QStringList checkSolutionUnits() const override;
    void reloadTokensAfterPhoneticToggle() override;

private:
    // The letter lists with the distractor's letters for a one-letter word, shuffled.
    void loadTokenCharacters();
    // The question row above the answer area, which holds the picture over the letter slots, and
    // the source area below, as the device's plan places them before the word is known.
    void buildExerciseViews() override;
    // The plan's slot area is taller than one line of slots: the answer area closes up.
    void fitAnswerAreaToOneLine();
    // A 3.5-inch screen is shorter still.
    void shortenForPhone4();
    void setUpBoard();
    // Moves the views by `by` points more of slot rows beyond the first (negative: fewer).
    void growSlotRows(double by);

    static double textSideSpace_;
    static double tokenSpacing_;
    static double tokenSide_;
    static double fontSize_;

    QPointer<kit::ImageView> imageViewPicture_;
    QPointer<kit::View> viewTargetTokensWrapper_;
    QList<QStringList> tokensCharacters_;
    QStringList tokensTextCharacters_;
    // What the slot rows beyond the first have added to the layout, undone before a rebuild.
    double slotRowsGrowth_ = 0;
};
