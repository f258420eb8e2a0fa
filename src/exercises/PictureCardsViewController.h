#pragma once

#include "lesson/LessonViewController.h"
#include "lesson/TutorialDataSource.h"
#include "lesson/TutorialDelegate.h"
#include "lesson/TutorialView.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QVariantMap>
#include <memory>

class SoundPlayButton;
namespace kit {
class Image;
class Label;
}

// What the picture-choice and the drag-to-picture exercises share: four picture cards in a two by
// two grid (wrapper 500 + i carrying the shadow, card 400 + i, picture 100 + i, label 300 + i;
// 500 top left, 501 top right, 502 bottom left, 503 bottom right), card i showing word i of the
// quiz with its picture and its target text, the normal / slow alternation of a card's word, the
// phonetic toggle of the card texts and the tutorial hand over the screen. Main thread only.
class PictureCardsViewController : public LessonViewController, public TutorialDataSource, public TutorialDelegate
{
    Q_OBJECT
public:
    static constexpr int kSlotCount = 4;
    static constexpr int kWrapperTag = 500;
    static constexpr int kCardTag = 400;
    static constexpr int kPictureTag = 100;
    static constexpr int kLabelTag = 300;

    PictureCardsViewController();
    ~PictureCardsViewController() override;

    // The views of slot i (0 to 3); null outside.
    kit::View *wrapperView(int index) const;
    kit::View *cardView(int index) const;
    kit::View *pictureView(int index) const;
    kit::Label *labelView(int index) const;
    // Labels switched to the light font when the view loads.
    const QList<kit::Label *> &labelsFontLight() const { return labelsFontLight_; }

    // Never shown: it only holds the normal / slow alternation of the card audio.
    SoundPlayButton *soundPlayButtonGroup() const { return soundPlayButtonGroup_.get(); }
    int lastPlayedSoundCardIndex() const { return lastPlayedSoundCardIndex_; }
    // The quiz's words in card order (target-language rows as maps of text).
    const QList<QVariantMap> &wordList() const { return wordList_; }
    // "phonetic" in phonetic display, else "text".
    QString cardTextKey() const;

    // The ids of the item's "other_word_list"; empty pieces and ids of 0 or less are no word.
    static QList<qint64> otherWordIds(const QVariantMap &item);
    // A word's row in the target or the mother language; empty without one.
    static QVariantMap wordRecord(qint64 wordId, bool target);
    // "lesson_<target tag>/<audio>" of the word; null without a resource row.
    static QString cardAudioName(const QVariantMap &record);

    // Switches the card texts between text and phonetic form until the quiz is completed.
    void phonetic() override;
    void loadView() override;

    // The tutorial overlay while it is shown.
    TutorialView *tutorialView() const { return tutorialView_; }

protected:
    // Where the four wrappers stand on the device (before the small-phone adjustment) and the
    // height of the label strip at the foot of each card.
    struct CardPlan
    {
        QRectF wrappers[kSlotCount];
        double labelHeight = 0;
    };
    virtual CardPlan cardPlan() const = 0;
    // The slot's picture view (tag 100 + index) for a card of `frame` (card coordinates).
    virtual kit::View *makePicture(const QRectF &frame) = 0;
    // Shows the picture, or nothing for a null image.
    virtual void setPicture(int index, const kit::Image &image) = 0;

    // The container's header grows to 183 points on a pad, 113 on a phone, except in the tutorial.
    void adjustHeaderHeight();
    // Small phone: the top row loses 34 points of height, the bottom row moves up by `bottomRowUp`
    // and loses 34; then every direct subview moves by `subviewsBy` (negative: up).
    void shrinkForSmallPhone(double bottomRowUp, double subviewsBy);
    // Slot i's background, picture and text for `record`, with the card's corner radius.
    void fillCard(int index, const QVariantMap &record, double cornerRadius);
    // Plays word `index` of the list through the container: at normal speed when it differs from
    // the word played last, else alternating with slow. Returns the speed played (0 or 1).
    int playCardWord(int index);
    // The index-error event of `method` for `index` in the word list, at `position`.
    void logIndexError(const QString &method, qint64 index, int position = 1) const;
    // A tutorial hand over the whole screen, this screen its data source and delegate.
    void showTutorialHandWithGesture(int gesture, const QPointF &point);
    // Reloads the card texts only (after the phonetic toggle) when `reload()` is set.
    bool reload() const { return reload_; }

    QList<QVariantMap> wordList_;

private:
    kit::View *slotView(int tag, int index) const;

    std::unique_ptr<SoundPlayButton> soundPlayButtonGroup_;
    int lastPlayedSoundCardIndex_ = -1;
    bool reload_ = false;
    QList<kit::Label *> labelsFontLight_;
    QPointer<TutorialView> tutorialView_;
};
