/*
 * Builds the card on which the category's item pages place their own content, and holds the steps
 * those pages share. The measures are worked out afresh at each call, and makePageView turns them
 * into views whose pointers it hands back through Card. A page then connects the taps and, once
 * its unit is completed, has the review button fitted into the start button's width. No state is
 * kept here: the functions change the views they are given, and recordAttempt also changes the
 * shared controller and time managers.
 */
#include "home/ItemPageViews.h"

#include "home/records/LearningUnit.h"
#include "progress/LearningUnitLog.h"
#include "server/TimeSpentManager.h"
#include "server/UserManager.h"
#include "shell/ControllerManager.h"
#include "store/MultiLang.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"
#include "vocabulary/LearningUnitReviewViewController.h"

#include "kit/controls/Button.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/layers/ShapeLayer.h"
#include "kit/screens/ViewController.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"

#include <QPainterPath>
#include <QtDebug>

namespace ItemPage {

namespace {

constexpr double kMaskRadius = 4;

// Scales the position along with the size, so the drawing keeps its proportions: (10, 26, 200, 34)
// at 2 becomes (20, 52, 400, 68).
QRectF scaled(const QRectF &r, double s) { return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s); }

kit::Label *makeLabel(const QRectF &frame, double fontSize, const QColor &colour)
{
    auto *label = new kit::Label(frame);
    label->setFont(KVXUtilities::fontWithStyle(0, fontSize));
    label->setTextColor(colour);
    label->setTextAlignment(kit::TextAlignment::Center);
    return label;
}

} // namespace

Layout layoutForCurrentDevice()
{
    // Drawn for the phone's 220 x 260 card; the pad's card is the same drawing at twice the size,
    // except for the chatbot's start picture, which has its own pad size.
    const double s = IOUtilitiesGlobals::isPad() ? 2 : 1;
    Layout l;
    l.page = QSizeF(220 * s, 260 * s);
    l.cornerRadius = 4 * s;
    l.title = scaled(QRectF(10, 26, 200, 34), s);
    l.position = scaled(QRectF(10, 62, 200, 22), s);
    // Font sizes are chosen per device instead of doubled: the title goes from 26 to 40, not to
    // 52.
    l.titleFontSize = IOUtilitiesGlobals::getValueByDeviceForPad(40, 26);
    l.positionFontSize = IOUtilitiesGlobals::getValueByDeviceForPad(26, 16);
    l.buttonFontSize = IOUtilitiesGlobals::getValueByDeviceForPad(26, 17);
    l.stars[0] = scaled(QRectF(37, 116, 36, 36), s);
    l.stars[1] = scaled(QRectF(86, 104, 48, 48), s);
    l.stars[2] = scaled(QRectF(147, 116, 36, 36), s);
    l.ring = scaled(QRectF(72, 96, 76, 76), s);
    const double mark = IOUtilitiesGlobals::getValueByDeviceForPad(44, 30);
    // Half the mark is taken off the ring's centre: on a phone (110, 134) less 15 each way puts
    // its corner at (95, 119).
    l.checkmark = QRectF(l.ring.center() - QPointF(mark / 2, mark / 2), QSizeF(mark, mark));
    l.startButton = scaled(QRectF(20, 196, 180, 44), s);
    l.reviewButtonWidth = 70 * s;
    l.chatBotStartButton = IOUtilitiesGlobals::isPad() ? QRectF(20, 424, 400, 72) : QRectF(10, 190, 200, 52);
    // Not scaled, unlike the card's own radius: it has to match kMaskRadius and the radius in
    // layoutUnitButtons, or the corners would change shape when the bar switches between its two
    // states.
    l.buttonCornerRadius = 4;
    return l;
}

double buttonGap() { return IOUtilitiesGlobals::getValueByDeviceForPhone(3); }

// Card receives plain pointers to views placed under the returned page and owns none of them.
// Without the review button its review pointer is left untouched.
kit::View *makePageView(Card &card, bool withReview)
{
    const Layout l = layoutForCurrentDevice();
    auto *page = new kit::View(QRectF(QPointF(), l.page));

    card.contentView = new kit::View(QRectF(QPointF(), l.page));
    // A dark, translucent card: the category's picture shows through it.
    card.contentView->setBackgroundColor(QColor(16, 22, 38, 178));
    card.contentView->layer()->setCornerRadius(l.cornerRadius);
    // Keeps whatever a page adds to the card inside the rounded corners.
    card.contentView->setClipsToBounds(true);
    page->addSubview(card.contentView);

    card.title = makeLabel(l.title, l.titleFontSize, Qt::white);
    card.contentView->addSubview(card.title);
    card.position = makeLabel(l.position, l.positionFontSize, QColor(255, 255, 255, 190));
    card.contentView->addSubview(card.position);

    card.start = new kit::Button(l.startButton);
    card.start->titleLabel()->setFont(KVXUtilities::fontWithStyle(0, l.buttonFontSize));
    card.start->setTitleColor(Qt::white);
    card.start->setBackgroundColor(KVXUtilities::getLightBlueColor());
    card.start->layer()->setCornerRadius(l.buttonCornerRadius);
    card.contentView->addSubview(card.start);

    if (withReview) {
        const QRectF start = l.startButton;
        // Shares the start button's right edge: on a phone that button runs from 20 to 200, so a
        // review button 70 wide begins at 130.
        card.review = new kit::Button(QRectF(start.right() - l.reviewButtonWidth, start.y(), l.reviewButtonWidth, start.height()));
        // A smaller font for the narrower button: 17 becomes 13.6 on a phone.
        card.review->titleLabel()->setFont(KVXUtilities::fontWithStyle(0, l.buttonFontSize * 0.8));
        card.review->setTitleColor(Qt::white);
        card.review->setBackgroundColor(KVXUtilities::getVeryLightBlueColor());
        card.review->setTitle(MultiLang::localizedStringForKey(QStringLiteral("UNIT_REVIEW")));
        // It lies over the end of the full-width start button, so it stays hidden until
        // layoutUnitButtons has made room for it.
        card.review->setHidden(true);
        card.contentView->addSubview(card.review);
        KVXUtilities::setRegularFont(card.review);
    }
    for (kit::Label *label : {card.title, card.position})
        KVXUtilities::setLightFont(label);
    KVXUtilities::setLightFont(card.start);
    return page;
}

// Dereferences both buttons, so the card must have been made with the review button.
void connectUnitButtons(const QObject *owner, const Card &card, std::function<void(kit::Button *)> onStart,
                        std::function<void(kit::Button *)> onReview)
{
    // The cast relies on the sender being the button to which the handler is attached.
    card.start->addTarget(owner, [onStart](kit::Control *sender) { onStart(static_cast<kit::Button *>(sender)); },
                          kit::Control::TouchUpInside);
    card.review->addTarget(owner, [onReview](kit::Control *sender) { onReview(static_cast<kit::Button *>(sender)); },
                           kit::Control::TouchUpInside);
}

// The list runs from left to right, the order in which showStars and starImageName count.
QList<kit::ImageView *> makeStars(kit::View *contentView)
{
    const Layout l = layoutForCurrentDevice();
    QList<kit::ImageView *> stars;
    for (int k = 0; k < 3; ++k) {
        auto *star = new kit::ImageView(l.stars[k]);
        star->setContentMode(kit::View::ContentMode::ScaleAspectFit);
        star->setImage(kit::Image::named(k == 1 ? QStringLiteral("star_empty_big") : QStringLiteral("star_empty")));
        contentView->addSubview(star);
        stars << star;
    }
    return stars;
}

void maskWithRoundedCorners(kit::View *view, bool leftCorners)
{
    // A rounded rectangle with the straight side's corners squared off again by a plain rectangle.
    const QRectF bounds = view->bounds();
    QPainterPath path;
    // With winding fill the overlap of the two shapes counts as inside; the default odd-even rule
    // would cut a hole there.
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(bounds, kMaskRadius, kMaskRadius);
    const double half = bounds.width() / 2;
    // The plain rectangle covers the half that stays square: for the left corners of a view 107
    // wide it runs from 53.5 to 107.
    path.addRect(leftCorners ? QRectF(bounds.x() + half, bounds.y(), bounds.width() - half, bounds.height())
                             : QRectF(bounds.x(), bounds.y(), half, bounds.height()));
    auto *mask = new kit::ShapeLayer;
    // The mask is cut for the present bounds and does not follow a later resize, so set the view's
    // width before calling this.
    mask->setFrame(bounds);
    mask->setPath(path.simplified());
    view->layer()->setMask(mask);
}

// Counts from the initial width, so repeated calls do not shrink the button further. On a phone a
// completed unit gives 180 - 70 - 3 = 107: the start button ends at 127 and the review button
// begins at 130.
void layoutUnitButtons(kit::Button *start, kit::Button *review, double initialStartWidth, double gap, bool completed)
{
    if (completed) {
        review->setHidden(false);
        IOUtilities::set(start, initialStartWidth - review->frame().width() - gap, IOUtilities::FrameWidth);
        // The layer's own radius would round the inner corners as well, so the mask alone shapes
        // the shortened button.
        start->layer()->setCornerRadius(0);
        maskWithRoundedCorners(start, true);
    } else {
        review->setHidden(true);
        IOUtilities::set(start, initialStartWidth, IOUtilities::FrameWidth);
        start->layer()->setCornerRadius(4);
        // A mask left from the shortened state would cut off the right part of the full-width
        // button.
        start->layer()->setMask(nullptr);
    }
}

void setStartButtonText(kit::Button *start, bool completed)
{
    KVXUtilities::setNormalLocalizedText(start, completed ? QStringLiteral("MESSAGE_REDO") : QStringLiteral("CATEGORY_LESSON_START"));
}

// The unit type is one of LearningUnit's type values, as in recordAttempt.
void presentReview(kit::ViewController *page, int categoryId, int unitType, int unitId)
{
    auto review = std::make_shared<LearningUnitReviewViewController>();
    review->setCategoryId(categoryId);
    review->setLearningUnitType(unitType);
    review->setLearningUnitId(unitId);
    page->presentViewController(review, true);
}

// With 2 stars on a pad, index 1 gives "star_fill_big_ipad" and index 2 gives "star_empty_ipad".
QString starImageName(int index, int starsCount, bool pad)
{
    QString name = QStringLiteral("star");
    name += index < starsCount ? QStringLiteral("_fill") : QStringLiteral("_empty");
    if (index == 1)
        name += QStringLiteral("_big");
    if (pad)
        name += QStringLiteral("_ipad");
    return name;
}

void showStars(const QList<kit::ImageView *> &stars, int starsCount, bool log)
{
    if (starsCount == 0)
        return;
    for (int k = 0; k < stars.size(); ++k) {
        const QString name = starImageName(k, starsCount, IOUtilitiesGlobals::isPad());
        if (log)
            qInfo().noquote() << QStringLiteral("NAME: %1").arg(name);
        stars[k]->setImage(kit::Image::named(name));
    }
}

void recordAttempt(int unitType, int unitId, int categoryId, int screenSource)
{
    LearningUnit unit = LearningUnit::unit();
    unit.setType(unitType);
    unit.setUnitId(unitId);
    // When no log is created the current one stays in place, and time counting still starts below.
    if (std::shared_ptr<LearningUnitLog> log = UserManager::sharedManager().createLogWithLearningUnit(&unit)) {
        log->saveObject();
        ControllerManager::sharedManager().setCurrentLearningUnitLog(log);
    }
    TimeSpentManager &time = TimeSpentManager::sharedTimeSpentManager();
    // The category and the source are set before the start, so that counting begins under them.
    time.setCategoryId(categoryId);
    time.setScreenSource(screenSource);
    time.start();
}

} // namespace ItemPage
