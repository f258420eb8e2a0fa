#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

namespace kit {
class Button;
class ImageView;
class Label;
class View;
class ViewController;
} // namespace kit

// What the category's item pages (lesson, vocabulary, conversation, chatbot) share: the card's
// per-device layout, the start/review bar, the star pictures and the attempt record a start makes.
// Main thread only.
namespace ItemPage {

// A page's card in its own coordinates. Phones share one card (it fits the 3.5-inch screen); the
// pad's is twice as large.
struct Layout
{
    QSizeF page;
    double cornerRadius = 0;
    QRectF title;
    QRectF position;
    double titleFontSize = 0;
    double positionFontSize = 0;
    double buttonFontSize = 0;
    // First, second (the big one) and third star.
    QRectF stars[3];
    // The conversation's ring, and its check mark in the ring's middle.
    QRectF ring;
    QRectF checkmark;
    // The start button at its full width; the review button takes the right end of it.
    QRectF startButton;
    double reviewButtonWidth = 0;
    // The chatbot page's start button, the size of its picture.
    QRectF chatBotStartButton;
    double buttonCornerRadius = 4;
};
Layout layoutForCurrentDevice();

// The gap between the start and the review button: 3 points on a phone, 6 on a pad.
double buttonGap();

// The page's card with its title, position and the start and review buttons (review hidden);
// fonts: title, position and start light, review regular.
struct Card
{
    kit::View *contentView = nullptr;
    kit::Label *title = nullptr;
    kit::Label *position = nullptr;
    kit::Button *start = nullptr;
    kit::Button *review = nullptr;
};
// The page's root view (the card's size) with the card in it. Without `withReview` no review button.
kit::View *makePageView(Card &card, bool withReview);
// The start and review buttons' taps, for as long as `owner` lives.
void connectUnitButtons(const QObject *owner, const Card &card, std::function<void(kit::Button *)> onStart,
                        std::function<void(kit::Button *)> onReview);
// The three stars at the layout's places, showing the empty pictures until a result is shown.
QList<kit::ImageView *> makeStars(kit::View *contentView);

// Masks the view to its bounds with the two left (or the two right) corners rounded by 4 points.
void maskWithRoundedCorners(kit::View *view, bool leftCorners);

// The start/review bar: completed, the review button beside a start button shortened by the
// review's width and the gap, the two rounded only at the bar's outer ends; not completed, the
// start button alone at `initialStartWidth`, all corners rounded.
void layoutUnitButtons(kit::Button *start, kit::Button *review, double initialStartWidth, double gap, bool completed);

// The start button's title: "MESSAGE_REDO" for a completed unit, else "CATEGORY_LESSON_START".
void setStartButtonText(kit::Button *start, bool completed);
// Presents over `page` the review of a unit's words, phrases and verbs.
void presentReview(kit::ViewController *page, int categoryId, int unitType, int unitId);

// "star" + "_fill" / "_empty" + "_big" for the second star + "_ipad" on a pad.
QString starImageName(int index, int starsCount, bool pad);
// With 0 stars the pictures stay as they are; else each star gets its picture, each name logged
// "NAME: %@" when `log`.
void showStars(const QList<kit::ImageView *> &stars, int starsCount, bool log);

// Records the start of an attempt: the unit's learning-unit log, saved and made the current one,
// then time counting for the category under the screen source.
void recordAttempt(int unitType, int unitId, int categoryId, int screenSource);

} // namespace ItemPage
