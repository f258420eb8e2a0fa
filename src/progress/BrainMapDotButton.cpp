/*
 * Shows one dot of a brain map area as a pulsing glow whose size grows with the words stored for
 * that dot. The button starts hidden; load counts the words on a background queue, then sizes,
 * animates and shows the dot on the main queue and runs the waiting handlers. The area, the index
 * and the target language select the rows, so area and index must be set before load. The static
 * queries read the same brain_map_dot table for whole areas.
 */
#include "progress/BrainMapDotButton.h"

#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "toolkit/foundation/NumberIOUtilities.h"

#include "kit/animation/BasicAnimation.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/layers/Layer.h"

#include <QPointer>

namespace {

SQLRows userRows(const QString &sql, const QVariantList &values)
{
    return ZivSQLiteHelper::readFromDBForUser(true, SQLStatement{sql, values});
}

// Per area: the words one dot holds at full glow, and the dots of the area.
struct AreaShape
{
    float capacity;
    float dots;
};
constexpr AreaShape kAreas[] = {{30, 13}, {30, 10}, {50, 6}, {25, 14}};

bool isArea(int area)
{
    // Guards each lookup in kAreas; for other areas the capacity, the number of dots and the glow
    // size come out as 0.
    return area >= 0 && area < int(std::size(kAreas));
}

} // namespace

BrainMapDotButton::BrainMapDotButton(float size)
    : kit::Button(QRectF(0, 0, kSide, kSide))
{
    initialSize_ = size;
    // The button itself keeps its kSide square whatever the glow's size, so small dots have as
    // much room for a tap as large ones.
    glowImageView_ = new kit::ImageView(QRectF(kSide / 2 - size / 2, kSide / 2 - size / 2, size, size));
    glowImageView_->setUserInteractionEnabled(false);
    initialCenter_ = glowImageView_->center();
    addSubview(glowImageView_);
    setHidden(true);
}

BrainMapDotButton *BrainMapDotButton::dotWithSize(float size)
{
    return new BrainMapDotButton(size);
}

BrainMapDotButton *BrainMapDotButton::dotAtPosition(const QPointF &point)
{
    // Draws a size from 10 to 30, the range sizeForWordsCount gives to dots with words. The frame
    // is then moved so that its centre, not its corner, lies on the point.
    BrainMapDotButton *dot = dotWithSize(float(10 + Util::getRandomNumberBelow(21)));
    QRectF frame = dot->frame();
    frame.moveTopLeft(point - QPointF(kSide / 2, kSide / 2));
    dot->setFrame(frame);
    return dot;
}

float BrainMapDotButton::maximumTextResourcesPerDotInArea(int area)
{
    return isArea(area) ? kAreas[area].capacity : 0;
}

float BrainMapDotButton::maximumDotsInArea(int area)
{
    return isArea(area) ? kAreas[area].dots : 0;
}

float BrainMapDotButton::sizeForWordsCount(int count, int area)
{
    const float capacity = maximumTextResourcesPerDotInArea(area);
    if (count < 1 || capacity <= 0)
        return 0;
    // In area 0 a dot holds 30 words: 15 give a size of 20 and 30 give 30. Even one word shows at
    // just over 10, while no words give 0.
    return 10 + 20 * IOUtilities::constrainPercent(float(count) / capacity);
}

void BrainMapDotButton::load()
{
    QPointer<BrainMapDotButton> self(this);
    // Area, index and language are copied here so that the background work reads no members; the
    // button may be deleted meanwhile, which the main queue checks through the guarded pointer.
    const int area = area_;
    const int dot = index_;
    const int language = int(MultiLang::getTargetLanguage());
    kit::DispatchQueue::background().async([self, area, dot, language] {
        const float size = sizeForWordsCount(getTextResourcesCountInArea(area, dot, language), area);
        kit::DispatchQueue::main().async([self, area, size] {
            if (!self)
                return;
            if (isArea(area)) {
                self->maximumTextResourcesPerDot_ = kAreas[area].capacity;
                self->maximumDotsPerArea_ = kAreas[area].dots;
            }
            // Must come before setDotSize, which decides from initialSize_ whether the dot takes
            // touches.
            self->initialSize_ = size;
            self->setDotSize(size);
            self->loadView();
            self->setHidden(false);
            self->loaded_ = true;
            // The list is emptied before the handlers run and loaded_ is already true, so a
            // handler that calls whenLoaded is served at once and does not change the list being
            // walked.
            for (const auto &handler : std::exchange(self->loadedHandlers_, {}))
                handler();
        });
    });
}

void BrainMapDotButton::whenLoaded(std::function<void()> handler)
{
    if (loaded_)
        handler();
    else
        loadedHandlers_.push_back(std::move(handler));
}

void BrainMapDotButton::loadView()
{
    createSizeAnimation();
}

void BrainMapDotButton::createSizeAnimation()
{
    // Each dot draws its own peak and period once, so the dots pulse out of step.
    auto pulse = kit::BasicAnimation::make(QStringLiteral("transform.scale"));
    pulse->setFromValue(1.0);
    // The peak lies between 1.2 and 2.1 times the dot's size, and one way takes 1 or 2 seconds;
    // the way back doubles that.
    pulse->setToValue(1.2 + Util::getRandomNumberBelow(10) / 10.0);
    pulse->setDuration(1 + Util::getRandomNumberBelow(2));
    pulse->setAutoreverses(true);
    pulse->setRepeatCount(kit::Animation::repeatForever);
    pulse->setRemovedOnCompletion(false);
    pulse->setFillMode(kit::FillMode::Forwards);
    glowImageView_->layer()->addAnimation(pulse, QStringLiteral("size"));
}

void BrainMapDotButton::setDotSize(float size)
{
    // Touches depend on the loaded size, not on the argument: a dot without words stays untappable
    // even if it is given a larger size later.
    setUserInteractionEnabled(initialSize_ > 0);
    size = std::max(0.0f, size);
    glowImageView_->setBounds(QRectF(0, 0, size, size));
    glowImageView_->setCenter(initialCenter_);
}

void BrainMapDotButton::setImage(const kit::Image &image)
{
    glowImageView_->setImage(image);
}

int BrainMapDotButton::getWordsCountInDot() const
{
    return getTextResourcesCountInArea(area_, index_, int(MultiLang::getTargetLanguage()));
}

int BrainMapDotButton::getTextResourcesCountInArea(int area, int dot, int targetLanguage)
{
    return int(userRows(QStringLiteral("SELECT id FROM brain_map_dot WHERE target_language_id = ? AND area_index = ? AND dot_index = ?"),
                        {targetLanguage, area, dot})
                   .size());
}

int BrainMapDotButton::getDotsCountInArea(int area, int targetLanguage)
{
    // One row comes back per dot that has words, so the number of rows is the answer: words in
    // dots 0, 0 and 3 give 2.
    return int(userRows(QStringLiteral("SELECT dot_index, COUNT(dot_index) AS count FROM brain_map_dot\t\tWHERE target_language_id = ? "
                                       "AND area_index = ?\t\tGROUP BY dot_index"),
                        {targetLanguage, area})
                   .size());
}

QStringList BrainMapDotButton::getDotIndexIdsInArea(int area, int targetLanguage, int maximum)
{
    QStringList dots;
    // Lists dots that have words but fewer than `maximum`. A dot without words has no rows to
    // group and is not listed.
    for (const SQLRow &row : userRows(QStringLiteral("SELECT dot_index, COUNT(dot_index) AS count FROM brain_map_dot\t\tWHERE "
                                                     "target_language_id = ? AND area_index = ?\t\tGROUP BY dot_index\t\tHAVING count < ?"),
                                      {targetLanguage, area, maximum}))
        dots << row.value(QStringLiteral("dot_index"));
    return dots;
}

bool BrainMapDotButton::isWord(int wordId, int area, int targetLanguage)
{
    return !userRows(QStringLiteral("SELECT id FROM brain_map_dot WHERE target_language_id = ? AND word_id = ? AND area_index = ?"),
                     {targetLanguage, wordId, area})
                .isEmpty();
}

int BrainMapDotButton::getAreaForScreenSource(int screenSource)
{
    // Sources without a case of their own fall to area 0, so the result is a valid index into
    // kAreas.
    switch (screenSource) {
    case 2:
    case 3: return 1;
    case 4: return 3;
    case 5: return 2;
    default: return 0;
    }
}
