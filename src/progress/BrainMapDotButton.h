#pragma once

#include "kit/controls/Button.h"

#include <QPointF>
#include <QStringList>
#include <functional>
#include <vector>

namespace kit {
class Image;
class ImageView;
}

// One dot of the brain map: a group of words the learner has learned in a target language, in one
// of four areas (0 lessons and the tutorial, 1 periodic lessons, 2 vocabularies, 3 conversations).
// The button is always 30 points square; only its glow grows with the words recorded for it in the
// user table brain_map_dot, and it pulses slowly. The class also answers the queries on that table
// that the learned words use to choose a dot for new words; those run on the caller's thread.
class BrainMapDotButton : public kit::Button
{
public:
    static constexpr double kSide = 30;
    static constexpr float kFullGlow = 30;

    // A hidden dot at the origin with a glow of `size` points; the caller owns it until it is
    // added to a view.
    static BrainMapDotButton *dotWithSize(float size);
    // A hidden dot of a random glow (10 to 30 points) centred on `point`.
    static BrainMapDotButton *dotAtPosition(const QPointF &point);

    int area() const { return area_; }
    void setArea(int area) { area_ = area; }
    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }
    // The glow's side for the recorded word count (after load).
    float initialSize() const { return initialSize_; }
    QPointF initialCenter() const { return initialCenter_; }
    // The area's capacity of one dot in words, and its number of dots (0 until load).
    float maximumTextResourcesPerDot() const { return maximumTextResourcesPerDot_; }
    float maximumDotsPerArea() const { return maximumDotsPerArea_; }
    kit::ImageView *glowImageView() const { return glowImageView_; }

    // Counts the dot's words off the main thread, then shows it with the glow of that count and
    // starts the pulse.
    void load();
    // Whether load has sized the dot from its words (until then initialSize is the size it was
    // made with).
    bool isLoaded() const { return loaded_; }
    // Runs `handler` once the dot is loaded: now when it is, else right after load (main thread).
    void whenLoaded(std::function<void()> handler);
    // Starts the pulse.
    void loadView();
    // The glow becomes size x size around the centre; touches follow the recorded size.
    void setDotSize(float size);
    void setImage(const kit::Image &image);
    // The dot's words in the current target language. Any thread.
    int getWordsCountInDot() const;

    // The glow side of `count` words in an area: none below one word, else 10 to 30 points.
    static float sizeForWordsCount(int count, int area);
    static float maximumTextResourcesPerDotInArea(int area);
    static float maximumDotsInArea(int area);

    // How many words the dot holds in the language.
    static int getTextResourcesCountInArea(int area, int dot, int targetLanguage);
    // How many dots of the area hold at least one word in the language (not how many words).
    static int getDotsCountInArea(int area, int targetLanguage);
    // The used dots of the area holding fewer than `maximum` words, as texts, in the database's
    // order; a dot without words is never among them.
    static QStringList getDotIndexIdsInArea(int area, int targetLanguage, int maximum);
    // Whether the area holds the word in the language.
    static bool isWord(int wordId, int area, int targetLanguage);
    // The area of a screen source: 0 lesson and 1 tutorial give 0, 2 daily and 3 weekly lessons
    // 1, 5 vocabulary 2, 4 conversation 3; any other source 0.
    static int getAreaForScreenSource(int screenSource);

private:
    explicit BrainMapDotButton(float size);
    void createSizeAnimation();

    int area_ = 0;
    int index_ = 0;
    float initialSize_ = 0;
    QPointF initialCenter_;
    float maximumTextResourcesPerDot_ = 0;
    float maximumDotsPerArea_ = 0;
    kit::ImageView *glowImageView_ = nullptr;
    bool loaded_ = false;
    std::vector<std::function<void()>> loadedHandlers_;
};
