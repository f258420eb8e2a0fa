#pragma once

#include "shell/onboarding/CategoriesTableView.h"
#include "shell/onboarding/IntroCards.h"
#include "shell/onboarding/WordBubbleLabel.h"

#include "kit/controls/Button.h"
#include "kit/controls/PageControl.h"
#include "kit/foundation/Timer.h"
#include "kit/images/ImageView.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/scrolling/ScrollViewDelegate.h"
#include "kit/screens/ViewController.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <memory>

namespace kit {
class Button;
class CollisionBehavior;
class DynamicAnimator;
class ImageView;
class Label;
class Layer;
class PageControl;
class ScrollView;
class View;
} // namespace kit

// The layout values of the intro, computed once from the frame it is made with and the device;
// the intro's cards, bubbles and pages read them.
struct IntroLayout
{
    double edgeMargin = 10;         // page control inset; rise of the closing page's button
    QSizeF screen;                  // W x H
    double titleSideInset = 0;      // extra left and right inset of every title
    QSizeF headSize;                // the head picture of page 0
    double headDrop = 150;          // how far the head hangs below the bottom edge
    double bubbleSize = 55;         // side of a word bubble
    double bubbleSideMargin = 20;   // left and right margin of the bubble box
    double bubbleTop = 100;         // top of the bubble box
    double courseIconSize = 80;     // side of the course icon (page 1)
    QSizeF deviceSize;              // the phone or tablet outline of pages 2 to 4
    QPointF deviceScreenInset;      // left and top inset of the outline's screen
    QSizeF cardSize;                // device size less twice the inset
    int cardStep = 60;              // card width plus inset x
    QColor green;                   // flash of a correct card
    QColor red;                     // flash of a wrong card

    // From the intro's frame and the device this runs on.
    static IntroLayout forFrame(const QRectF &frame);
    // The values of the running intro (set when an intro is made).
    static const IntroLayout &current();
    // A phone value: v on phones, 2v on a pad.
    static double phoneValue(double value);
    static void setCurrent(const IntroLayout &layout);
};

// The animated introduction between the language choice and the tutorial lesson: ten pages on one
// horizontally paged scroll view over a background picture. Pages 0 and 1 float the course's words
// as bubbles above a head and drop them into the course icon; pages 2 to 4 scroll cards inside a
// device outline and count a score; pages 5 to 7 let the learner tick categories; page 8 asks for
// notifications; page 9 ends the intro and hands back to its presenter. Main thread only.
class IntroViewController : public kit::ViewController, public kit::ScrollViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kPageCount = 10;
    // The analytics numbers of the pages, in page order, and of the completion.
    static constexpr int kCompleteAnalyticsNumber = 11;
    static int analyticsNumberForPage(int page);

    // Computes the layout values, then loads the view, so that every page is built.
    explicit IntroViewController(const QRectF &frame);
    ~IntroViewController() override;

    void loadView() override;
    void viewDidAppear(bool animated) override;

    // ---- Paging ----
    void onNextPageButtonTap(kit::Button *sender);
    void moveToPreviousPage();
    void moveToNextPage();
    void moveToPage(int page);
    void centerNextButton(kit::Button *button, int page);
    QSizeF getSizeByDevice(const QSizeF &pad, const QSizeF &phone) const;
    QPointF getOriginByDevice(const QPointF &pad, const QPointF &phone) const;

    // ---- Scroll view ----
    void scrollViewWillBeginDragging(kit::ScrollView *scrollView) override;
    void scrollViewDidEndDecelerating(kit::ScrollView *scrollView) override;
    void scrollViewDidScroll(kit::ScrollView *scrollView) override;

    // ---- Word pages (0 and 1) ----
    void loadWords();
    void addPhysicsToWords();
    void pushRandomWord();
    void pushItem(kit::View *item, int direction, int speed);
    void collisionBeganContact(kit::View *item, const QString &identifier, const QPointF &point);
    // The word bubbles, in word order (kept for the whole run).
    static const QList<QPointer<WordBubbleLabel>> &wordBubbles();

    // ---- Cards (pages 2 to 4) ----
    void initFirstVerticalCards();
    void initHorizontalCards();
    void initThirdVerticalCards();
    void animateViewsAtPage(int page);
    void switchThirdCard();

    // ---- Closing (pages 5 to 9) ----
    // The tap on the closing page's continue button: ends the intro.
    void startTutorialIntro(kit::Button *button);

    // ---- What tests and screenshots look at ----
    kit::ScrollView *scrollViewContent() const { return scrollViewContent_; }
    kit::PageControl *pageControlContent() const { return pageControlContent_; }
    kit::Button *buttonBackPage() const { return buttonBackPage_; }
    kit::Button *buttonNextPage() const { return buttonNextPage_; }
    kit::ImageView *imageViewHead() const { return imageViewHead_; }
    kit::ImageView *imageViewLogo() const { return imageViewLogo_; }
    kit::Label *labelLogoDescription() const { return labelLogoDescription_; }
    kit::Label *labelLogoScroll() const { return labelLogoScroll_; }
    kit::DynamicAnimator *physicsAnimator() const { return physicsAnimator_.get(); }
    bool isPhysicsActive() const { return isPhysicsActive_; }
    kit::Timer *physicsTimer() const { return physicsTimer_.get(); }
    kit::Timer *thirdCardColorTimer() const { return thirdCardColorTimer_.get(); }
    ScoreLabel *labelScore() const { return labelScore_; }
    kit::View *viewScoreWrapper() const { return viewScoreWrapper_; }
    kit::View *viewDeviceWrapper() const { return viewDeviceWrapper_; }
    CategoriesTableView *tableViewCategories(int index) const;
    kit::Button *buttonCategoriesContinue() const { return buttonCategoriesContinue_; }
    kit::Label *labelCategoriesTitle() const { return labelCategoriesTitle_; }
    kit::View *viewAlertWrapper() const { return viewAlertWrapper_; }
    kit::Button *lastScreenContinueButton() const { return lastScreenContinueButton_; }
    const QList<QPointer<kit::View>> &lastScreenInfoViews() const { return lastScreenInfoViews_; }
    bool isAlertShown() const { return isAlertShown_; }
    bool isLastScreenAnimated() const { return isLastScreenAnimated_; }
    int lastPage() const { return lastPage_; }
    CardLayer *cardLayerFirst() const { return cardLayerFirst_; }
    CardLayer *cardLayerFirstReplicated() const { return cardLayerFirstReplicated_; }
    CardLayer *cardLayerSecond() const { return cardLayerSecond_; }
    CardLayer *cardLayerSecondReplicatedLeft() const { return cardLayerSecondReplicatedLeft_; }
    CardLayer *cardLayerSecondReplicatedRight() const { return cardLayerSecondReplicatedRight_; }
    CardLayer *cardLayerThirdGreen() const { return cardLayerThirdGreen_; }
    CardLayer *cardLayerThirdRed() const { return cardLayerThirdRed_; }
    CardLayer *cardLayerThirdReplicated() const { return cardLayerThirdReplicated_; }
    kit::View *viewDevice() const { return viewDevice_; }
    kit::Layer *deviceMaskLayer() const { return deviceMaskLayer_; }

    // ---- The pieces the pages are built and moved with (the scroll dispatch calls them) ----
    // Word pages: built in initView, after the titles.
    void buildWordPages();
    // Scrolling from page 0 towards page 1 (every scroll event), page 1 settled, page 2 settled.
    void scrollWordPages(double offsetX);
    void wordPageOneSettled();
    void wordPagesLeft();
    // Closing pages: built last in initView.
    void buildCategoryPages();
    void buildNotificationPage();
    void buildLastPage();
    // Keeps the categories title and button on screen (pages 5 and 6).
    void holdCategoriesControls(double offsetX);
    void notificationPageSettled();
    void lastPageSettled();
    // Scrolling between pages (progress p) and settling.
    void scrollBetweenPages(int page, double offsetX);
    void pageSettled(int page);
    void reportPagesUpTo(int page);

private:
    void initView();
    void buildTitles();
    void buildDevice();
    void buildScore();
    // Scrolling from page 3 to 4: the device moves aside for the score, the third cards come in.
    void slideDeviceAside(double offsetX, double progress, double shift);
    // The page the scroll view shows (whole pages of the view's width).
    int visiblePage() const;
    // Starts the repeating flash of page 4's cards, replacing a running one.
    void startFlashing();

    IntroLayout layout_;
    QRectF frame_;
    double lastOffset_ = 0;
    int lastPage_ = 0;
    QList<QColor> wordBubbleColors_;

    std::unique_ptr<kit::DynamicAnimator> physicsAnimator_;
    std::shared_ptr<kit::CollisionBehavior> collisionBehavior_;
    std::shared_ptr<kit::Timer> physicsTimer_;
    bool isPhysicsActive_ = true;
    // Counts the settles of page 1: the delayed steps of an earlier settle are dropped.
    int wordPageOneSequence_ = 0;

    QHash<int, QString> pagesTitles_;
    QHash<int, QString> pagesDescriptions_;
    QPointer<kit::ScrollView> scrollViewContent_;
    QPointer<kit::PageControl> pageControlContent_;
    QPointer<kit::Button> buttonBackPage_;
    QPointer<kit::Button> buttonNextPage_;

    QPointer<kit::ImageView> imageViewHead_;
    QPointer<kit::ImageView> imageViewLogo_;
    QPointer<kit::Label> labelLogoDescription_;
    QPointer<kit::Label> labelLogoScroll_;

    QPointer<kit::View> viewDeviceWrapper_;
    QPointer<kit::View> viewDevice_;
    QPointF deviceMaskLayerPosition_;
    kit::Layer *deviceMaskLayer_ = nullptr;
    CardLayer *cardLayerFirst_ = nullptr;
    CardLayer *cardLayerFirstReplicated_ = nullptr;
    CardLayer *cardLayerSecond_ = nullptr;
    CardLayer *cardLayerSecondReplicatedLeft_ = nullptr;
    CardLayer *cardLayerSecondReplicatedRight_ = nullptr;
    CardLayer *cardLayerThirdGreen_ = nullptr;
    CardLayer *cardLayerThirdRed_ = nullptr;
    CardLayer *cardLayerThirdReplicated_ = nullptr;
    QPointF firstCardLayerPosition_;
    QPointF firstReplicatedCardLayerPosition_;
    QPointF secondCardLayerPosition_;
    QPointF secondLeftCardLayerPosition_;
    QPointF secondRightCardLayerPosition_;
    QPointF thirdCardLayerPosition_;
    QPointF thirdReplicatedCardLayerPosition_;
    std::shared_ptr<kit::Timer> thirdCardColorTimer_;

    QPointer<kit::View> viewScoreWrapper_;
    QPointer<ScoreLabel> labelScore_;

    QPointer<kit::Label> labelCategoriesTitle_;
    QPointer<kit::Button> buttonCategoriesContinue_;
    double categoriesNextButtonLeftMargin_ = 0;
    QPointer<CategoriesTableView> tableViewCategoriesFirst_;
    QPointer<CategoriesTableView> tableViewCategoriesSecond_;
    QPointer<CategoriesTableView> tableViewCategoriesThird_;

    QPointer<kit::View> viewAlertWrapper_;
    bool isAlertShown_ = false;

    QPointer<kit::ImageView> lastScreenLogoImageView_;
    QPointer<kit::Label> lastScreenHeaderTextLabel_;
    QList<QPointer<kit::View>> lastScreenInfoViews_;
    QPointer<kit::Button> lastScreenContinueButton_;
    bool isLastScreenAnimated_ = false;
};
