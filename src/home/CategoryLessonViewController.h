#pragma once

#include "shell/PresentedViewControllerDelegate.h"
#include "shell/SuperViewController.h"

#include "kit/scrolling/ScrollViewDelegate.h"

#include <memory>
#include <vector>

namespace kit {
class Button;
class ImageView;
class Label;
class ScrollView;
} // namespace kit

// The category screen: a category's lessons, conversation and vocabulary as pages, or in chatbot
// mode one page per chatbot. Presented by the home screen; the units its pages start report to it
// how they ended. Main thread only.
//
// For now the pages lie side by side in a plain paged scroll view over the category's picture
// (the chatbot's picture in chatbot mode), with a close button and the category's name above.
class CategoryLessonViewController : public SuperViewController,
                                     public PresentedViewControllerDelegate,
                                     public kit::ScrollViewDelegate
{
    Q_OBJECT
public:
    // The chatbots a chatbot-mode screen shows, ids 1 to this.
    static constexpr int kChatBotsCount = 3;

    CategoryLessonViewController();
    ~CategoryLessonViewController() override;

    // One page per chatbot instead of the category's units; set before the view loads.
    bool shouldShowChatBots() const { return shouldShowChatBots_; }
    void setShouldShowChatBots(bool show) { shouldShowChatBots_ = show; }
    // Not owned: the home screen, told how the category screen closes.
    PresentedViewControllerDelegate *delegate() const { return delegate_; }
    void setDelegate(PresentedViewControllerDelegate *delegate) { delegate_ = delegate; }

    void loadView() override;
    void viewDidLoad() override;
    // A unit started from a page has ended: 0 nothing finished; otherwise the pages show the new
    // results, and after a finished lesson (1) the first lesson not completed opens.
    void viewWillDismissWithState(qint32 state) override;
    void scrollViewDidScroll(kit::ScrollView *scrollView) override;

    // The page controllers in page order.
    const std::vector<std::shared_ptr<SuperViewController>> &pages() const { return m_lessonVCArray; }
    kit::ScrollView *scrollView() const { return scrollView_; }
    kit::Button *btnBack() const { return btnBack_; }
    kit::Label *lblCategory() const { return lblCategory_; }
    kit::ImageView *background() const { return background_; }
    // The page shown now.
    int currentPage() const;
    void scrollToPage(int page, bool animated);

private:
    void loadCategoryPages();
    void loadChatBotPages();
    void addPage(const std::shared_ptr<SuperViewController> &page);
    void onBackClick();
    // Ids of the category's lessons in the content database's order.
    QList<int> lessonIds() const;

    bool shouldShowChatBots_ = false;
    PresentedViewControllerDelegate *delegate_ = nullptr;
    std::vector<std::shared_ptr<SuperViewController>> m_lessonVCArray;
    kit::ScrollView *scrollView_ = nullptr;
    kit::Button *btnBack_ = nullptr;
    kit::Label *lblCategory_ = nullptr;
    kit::ImageView *background_ = nullptr;
    int backgroundChatBot_ = 0;
};
