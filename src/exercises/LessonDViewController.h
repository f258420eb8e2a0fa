#pragma once

#include "exercises/PictureCardsViewController.h"
#include "kit/text/Label.h"

#include <QRectF>

namespace kit {
class GestureRecognizer;
class ImageView;
}

// The drag-to-picture exercise (type code 7): up to four picture cards and, between their rows,
// one tile at a time with the mother-language text of one of the words. The learner drags the tile
// onto its card, or taps a card to hear its word and answer with that card once the word ends. A
// right tile docks on its card and the next one comes in; a wrong one docks in the wrong colour,
// shakes and flies home. No life is lost here and there is no check: after the last tile the
// container's button continues (by itself after 1 s with auto-continue, not in the tutorial).
// The first-run tutorial places the tiles in a fixed order and its hand shows the drag.
class LessonDViewController : public PictureCardsViewController
{
    Q_OBJECT
public:
    // The tile waiting between the rows, on a pad and on a phone.
    static QSizeF tileSize();

    LessonDViewController();

    // The mother-language rows of the words still to place, parallel to the cards' words.
    const QList<QVariantMap> &tileStack() const { return tileStack_; }
    // The tile on screen (the last one made) and where it waits.
    kit::Label *tileLabel() const { return tileLabel_; }
    QRectF tileFrame() const { return tileFrame_; }
    // The tile's index in tileStack.
    int currentAnswerIndex() const { return currentAnswerIndex_; }
    bool isTileMoving() const { return isTileMoving_; }
    bool isCardSoundPlaying() const { return isCardSoundPlaying_; }
    // The tutorial's container sets it once the page is shown; only then does the tile speak there.
    bool lessonAppeared() const { return lessonAppeared_; }
    void setLessonAppeared(bool appeared) { lessonAppeared_ = appeared; }
    kit::ImageView *imageView(int index) const;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // The cards' words and, while not reloading, the tiles' words, both of the ids found in both
    // languages; then the cards.
    void loadData() override;
    // The next tile, or the page's end when every tile is placed.
    void createTile();
    void playQuestionSound();
    void handlePan(kit::GestureRecognizer &recognizer);
    // Judges a tile of frame `rect` dropped with its centre on a card.
    void checkForCollisionWithFrame(const QRectF &rect);
    void handleCardTap(kit::GestureRecognizer &recognizer);
    // Flies the tile home.
    void resetTile();
    // Where a tile docks on wrapper `wrapper`.
    QRectF dockedFrame(const kit::View *wrapper) const;
    QString getAudioPath(qint64 wordId) const;

    // ---- The first-run tutorial ----
    void showTutorialHand();
    // Where the hand drags the tile: on the first card of the tile's word; the zero point if none.
    QPointF getPointForCorrectAnswer() const;
    QList<kit::View *> addMoreSteps() override;
    // Judges the drop the hand showed.
    void tutorialIsOver() override;
    // The first card of the word (index 0 when it has none) and its card view.
    int getIndexOfWord(qint64 wordId) const;
    kit::View *getCardForId(qint64 wordId) const;
    kit::Label *getTile() const { return tileLabel_; }

protected:
    CardPlan cardPlan() const override;
    kit::View *makePicture(const QRectF &frame) override;
    void setPicture(int index, const kit::Image &image) override;

private:
    double cornerRadius() const;
    void tileEntranceEnded(int index, bool finished);
    void rightDrop(int slot);
    void wrongDrop(int slot);
    void nudgeTile();
    void untilt();
    void complete();

    QList<QVariantMap> tileStack_;
    QPointer<kit::Label> tileLabel_;
    QRectF tileFrame_;
    int currentAnswerIndex_ = 0;
    bool isTileMoving_ = false;
    bool isCardSoundPlaying_ = false;
    bool lessonAppeared_ = false;
};
