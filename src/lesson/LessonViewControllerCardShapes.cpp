// LessonViewController: the outlines of shaped cards and the cutting of the exercise's views to
// them. The tables live in CardShapeTables, the masking in CardShapeMasks.

#include "lesson/LessonViewController.h"

#include "lesson/CardShapeMasks.h"

const CardOutline &LessonViewController::getKidsMediumSpeechBubbleMaskCoordinates()
{
    return CardShapeTables::getKidsMediumSpeechBubbleMaskCoordinates();
}

const CardOutline &LessonViewController::getKidsSmallSpeechBubbleMaskCoordinates()
{
    return CardShapeTables::getKidsSmallSpeechBubbleMaskCoordinates();
}

const CardOutline &LessonViewController::getKidsSmallCardMaskCoordinates() { return CardShapeTables::getKidsSmallCardMaskCoordinates(); }

const CardOutline &LessonViewController::getKidsBigCardMaskCoordinates() { return CardShapeTables::getKidsBigCardMaskCoordinates(); }

const CardOutline &LessonViewController::getKidsOptionMaskCoordinates() { return CardShapeTables::getKidsOptionMaskCoordinates(); }

const CardOutline &LessonViewController::getKidsLargeRoundedButtonMaskCoordinates()
{
    return CardShapeTables::getKidsLargeRoundedButtonMaskCoordinates();
}

const CardOutline &LessonViewController::getKidsBigRoundedButtonMaskCoordinates()
{
    return CardShapeTables::getKidsBigRoundedButtonMaskCoordinates();
}

const CardOutline &LessonViewController::getKidsCreateAccountButtonMaskCoordinates()
{
    return CardShapeTables::getKidsCreateAccountButtonMaskCoordinates();
}

const CardOutline &LessonViewController::getKidsMediumButtonMaskCoordinates()
{
    return CardShapeTables::getKidsMediumButtonMaskCoordinates();
}

const CardOutline &LessonViewController::getKidsLogInButtonMaskCoordinates()
{
    return CardShapeTables::getKidsLogInButtonMaskCoordinates();
}

const CardOutline &LessonViewController::getKidsSmallButtonMaskCoordinates()
{
    return CardShapeTables::getKidsSmallButtonMaskCoordinates();
}

const CardOutline &LessonViewController::getKidsMediumRoundedButtonMaskCoordinates()
{
    return CardShapeTables::getKidsMediumRoundedButtonMaskCoordinates();
}

const CardOutline &LessonViewController::getKidsSmallRoundedButtonBorderMaskCoordinates()
{
    return CardShapeTables::getKidsSmallRoundedButtonBorderMaskCoordinates();
}

const CardOutline &LessonViewController::getKidsSmallRoundedButtonCutoutMaskCoordinates()
{
    return CardShapeTables::getKidsSmallRoundedButtonCutoutMaskCoordinates();
}

const CardOutline &LessonViewController::getKidsSmallRoundedButtonDotMaskCoordinates()
{
    return CardShapeTables::getKidsSmallRoundedButtonDotMaskCoordinates();
}

CardOutline LessonViewController::getKidsSpeechBubbleMaskCoordinatesWithTip(bool tip)
{
    return CardShapeTables::getKidsSpeechBubbleMaskCoordinatesWithTip(tip);
}

void LessonViewController::loadKidsViews(const QList<kit::View *> &views, const CardOutline &coordinates, bool border,
                                         const std::optional<QSet<int>> &shapes, const std::optional<QSet<int>> &shadows)
{
    CardShapeMasks::Loaded loaded = CardShapeMasks::loadViews(views, coordinates, border, shapes, shadows, this);
    setCardShadowLayers(loaded.shadowLayers);
    cardBorderViews_ = loaded.borderViews;
}

void LessonViewController::loadKidsSmallCardViews(const QList<kit::View *> &views, bool border, const std::optional<QSet<int>> &shapes,
                                                  const std::optional<QSet<int>> &shadows)
{
    loadKidsViews(views, getKidsSmallCardMaskCoordinates(), border, shapes, shadows);
}

void LessonViewController::loadKidsSmallCardViews(const QList<kit::View *> &views, bool border)
{
    loadKidsSmallCardViews(views, border, std::nullopt, std::nullopt);
}

void LessonViewController::loadKidsBigCardViews(const QList<kit::View *> &views, bool border)
{
    loadKidsViews(views, getKidsBigCardMaskCoordinates(), border, std::nullopt, std::nullopt);
}

void LessonViewController::loadKidsOptionViews(const QList<kit::View *> &views, bool border)
{
    loadKidsViews(views, getKidsOptionMaskCoordinates(), border, std::nullopt, std::nullopt);
}

void LessonViewController::loadKidsView(kit::View *view, const CardOutline &coordinates, QList<kit::View *> *borderViews, bool shape,
                                        QList<kit::Layer *> *shadowLayers, int index)
{
    CardShapeMasks::loadView(view, coordinates, borderViews, shape, shadowLayers, index, this);
}
