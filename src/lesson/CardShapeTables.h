#pragma once

#include <functional>
#include <vector>

// One point of an outline: (x, y) as fractions of a view's width and height. Entries that are not
// pairs are skipped when the path is drawn.
using CardOutline = std::vector<std::vector<double>>;

// The hand-drawn-looking outlines of the exercise screens' cards, option and account buttons,
// speech bubbles and rounded buttons, each a closed polygon in the unit square. The fixed tables are
// built on first use and live for the run, so every call hands back the same outline; only the
// speech bubble with a tip is drawn anew at each call.
class CardShapeTables
{
public:
    static const CardOutline &getKidsMediumSpeechBubbleMaskCoordinates();
    static const CardOutline &getKidsSmallSpeechBubbleMaskCoordinates();
    static const CardOutline &getKidsSmallCardMaskCoordinates();
    static const CardOutline &getKidsBigCardMaskCoordinates();
    // The skewed quadrilateral of the option cards; it also outlines every card with a shadow.
    static const CardOutline &getKidsOptionMaskCoordinates();
    static const CardOutline &getKidsLargeRoundedButtonMaskCoordinates();
    static const CardOutline &getKidsBigRoundedButtonMaskCoordinates();
    static const CardOutline &getKidsCreateAccountButtonMaskCoordinates();
    static const CardOutline &getKidsMediumButtonMaskCoordinates();
    static const CardOutline &getKidsLogInButtonMaskCoordinates();
    static const CardOutline &getKidsSmallButtonMaskCoordinates();
    static const CardOutline &getKidsMediumRoundedButtonMaskCoordinates();
    static const CardOutline &getKidsSmallRoundedButtonBorderMaskCoordinates();
    static const CardOutline &getKidsSmallRoundedButtonCutoutMaskCoordinates();
    static const CardOutline &getKidsSmallRoundedButtonDotMaskCoordinates();

    // A speech bubble. With the tip, the tip's three points come from one of three variants picked
    // at random (left, middle, right), so bubbles side by side differ; without it, ten fixed points.
    static CardOutline getKidsSpeechBubbleMaskCoordinatesWithTip(bool tip);
    // How many tip variants the bubble picks from.
    static constexpr int kSpeechBubbleTipVariants = 3;

    // The draw of the bubble's tip: a whole number in [0, bound); a value outside it takes the first
    // variant. Null restores the system's generator.
    static void setRandomSource(std::function<int(int bound)> source);
};
