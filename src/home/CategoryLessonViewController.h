#pragma once

#include "home/PagedFlowView.h"
#include "home/PaginationDotView.h"
#include "shell/PresentedViewControllerDelegate.h"
#include "shell/SuperViewController.h"

#include "kit/images/Image.h"

#include <QList>
#include <QPointer>
#include <QSizeF>
#include <memory>
#include <optional>
#include <vector>

class ABTestingManager;
class UserDefaultsManager;
class UserManager;

namespace kit {
class Button;
class ImageView;
class Label;
class PageControl;
class ScrollView;
} // namespace kit

// The category screen: a category's lessons, conversation and vocabulary as the cards of a
// carousel over the category's picture, which moves behind them as a parallax layer and shows
// blurred through the header, the tab bar and the cards. In chatbot mode one card per chatbot over
// each chatbot's own picture, cross-faded while scrolling, with a row of chatbot dots in place of
// the tab bar. Presented by the home screen and the lessons tab; the units its pages start report
// to it how they ended. Main thread only.
class CategoryLessonViewController : public SuperViewController,
                                     public PresentedViewControllerDelegate,
                                     public PagedFlowViewDataSource,
                                     public PagedFlowViewDelegate,
                                     public PaginationDotViewDelegate
{
    Q_OBJECT
public:
    // The chatbots a chatbot-mode screen shows, ids 1 to this.
    static constexpr int kChatBotsCount = 3;
    // Tags of the tab bar's buttons; + 10 is each one's indicator, + 20 its second control.
    static constexpr int kLessonsTabTag = 111;
    static constexpr int kConversationTabTag = 112;
    static constexpr int kVocabularyTabTag = 113;
    // How far past either end the cards may be dragged.
    static constexpr double kOverscroll = 100;
    // The background layers move at this fraction of the cards' speed.
    static constexpr double kParallaxFactor = 0.32;

    // The per-device values, the same for every screen.
    struct Metrics
    {
        QSizeF pageSize;
        double dotsGap = 0;
        double dotsOffset = 0; // from the tab bar's top
        double pageCornerRadius = 0;
    };
    static Metrics metrics();

    CategoryLessonViewController();
    ~CategoryLessonViewController() override;

    // One page per chatbot instead of the category's units; set before the view loads.
    bool shouldShowChatBots() const { return shouldShowChatBots_; }
    void setShouldShowChatBots(bool show) { shouldShowChatBots_ = show; }
    // Not owned: the presenting screen, told when the category screen is closed by its back button.
    PresentedViewControllerDelegate *delegate() const { return delegate_; }
    void setDelegate(PresentedViewControllerDelegate *delegate) { delegate_ = delegate; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // A unit started from a page has ended (0 quit, 1 lesson, 2 category, 3 vocabulary, 4 chatbot
    // finished): the pages refresh, a finished lesson opens the next one not completed and moves
    // there a second later, and a finished unit may bring the rating prompt.
    void viewWillDismissWithState(qint32 state) override;

    // The carousel's source and delegate.
    int numberOfPagesInFlowView(PagedFlowView *flowView) override;
    kit::View *cellForPageAtIndex(PagedFlowView *flowView, int index) override;
    QSizeF sizeForPageInFlowView(PagedFlowView *flowView) override;
    void didScrollToPageAtIndex(PagedFlowView *flowView, int index) override;
    void didScroll(PagedFlowView *flowView, kit::ScrollView *scrollView) override;
    void didTapPaginationDotView(PaginationDotView *dot) override;

    // The tab bar: the lessons (the first one not completed), the conversation, the vocabulary.
    void showLessons(kit::Button *button);
    void showConversation(kit::Button *button);
    void showVocabulary(kit::Button *button);
    void onBackClick();
    void pageControlValueDidChange();
    void highlightButton(kit::Button *button);
    void highlightButtonByIndex(int index);

    // Asks for a rating when enough units were finished since the last prompt.
    void showRateAlert();
    void showCategoryCompleteRateAlert();
    void loadUserActivity();

    // The page controllers in page order.
    const std::vector<std::shared_ptr<SuperViewController>> &pages() const { return m_lessonVCArray; }
    // The page the carousel shows now (nearest to its offset).
    int currentPage() const;
    // Moves the carousel to a page (ignored outside the pages) and the page control with it.
    void scrollToPage(int page, bool animated);
    int passCompleteLesson() const { return passCompleteLesson_; }
    int items() const { return items_; }

    kit::ScrollView *firstScrollView() const { return firstScrollView_; }
    PagedFlowView *thirdScrollView() const { return thirdScrollView_; }
    kit::PageControl *pageControl() const { return pageControl_; }
    kit::Label *lblCategory() const { return lblCategory_; }
    kit::Button *btnBack() const { return btnBack_; }
    kit::View *header() const { return header_; }
    kit::View *tabBar() const { return tabBar_; }
    kit::Label *lessonTabBarLabel() const { return lessonTabBarLabel_; }
    kit::Label *conversationTabBarLabel() const { return conversationTabBarLabel_; }
    kit::Label *vocabularyTabBarLabel() const { return vocabularyTabBarLabel_; }
    const QList<kit::View *> &buttonsTabBar() const { return buttonsTabBar_; }
    kit::ImageView *background() const { return background_; }
    kit::ImageView *blurredBackgroundImageView() const { return blurredBackgroundImageView_; }
    const std::vector<kit::ImageView *> &blurredBackgroundImageViews() const { return blurredBackgroundImageViews_; }
    const std::vector<kit::ImageView *> &chatBotBackgroundImageViews() const { return chatBotBackgroundImageViews_; }
    const std::vector<PaginationDotView *> &paginationDotsViews() const { return paginationDotsViews_; }
    kit::Image categoryImage() const { return categoryImage_; }

private:
    void loadCategoryPages();
    void loadChatBotPages();
    void loadChatBotDots();
    void addPage(const std::shared_ptr<SuperViewController> &page);
    void loadBlurredBackgrounds();
    void loadChatBotBlurredBackgrounds();
    // Ids of the category's lessons in the content database's order.
    QList<int> lessonIds() const;
    // The index of the first lesson not completed at the current difficulty; none when all are.
    std::optional<int> firstUncompletedLesson() const;
    void scrollCarouselTo(int page);
    kit::Button *tabButton(int tag);

    bool shouldShowChatBots_ = false;
    PresentedViewControllerDelegate *delegate_ = nullptr;
    ABTestingManager *abTestingManager_ = nullptr;
    UserDefaultsManager *userDefaultsManager_ = nullptr;
    UserManager *userManager_ = nullptr;
    Metrics metrics_;

    std::vector<std::shared_ptr<SuperViewController>> m_lessonVCArray;
    int items_ = 0;
    int passCompleteLesson_ = -1;
    kit::Image categoryImage_;

    kit::ScrollView *firstScrollView_ = nullptr;
    QPointer<PagedFlowView> thirdScrollView_;
    kit::PageControl *pageControl_ = nullptr;
    kit::Label *lblCategory_ = nullptr;
    kit::Button *btnBack_ = nullptr;
    kit::View *header_ = nullptr;
    kit::View *tabBar_ = nullptr;
    kit::Label *lessonTabBarLabel_ = nullptr;
    kit::Label *conversationTabBarLabel_ = nullptr;
    kit::Label *vocabularyTabBarLabel_ = nullptr;
    QList<kit::View *> buttonsTabBar_;
    QList<kit::Label *> labelsFontRegular_;
    kit::ImageView *background_ = nullptr;
    kit::ImageView *blurredBackgroundImageView_ = nullptr;
    // Chatbot mode: made on the first appearance.
    bool chatBotBlurredLoaded_ = false;
    std::vector<kit::ImageView *> blurredBackgroundImageViews_;
    std::vector<kit::ImageView *> chatBotBackgroundImageViews_;
    std::vector<PaginationDotView *> paginationDotsViews_;
};
