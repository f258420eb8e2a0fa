#include "home/CategoryLessonViewController.h"

#include "home/ChatBotItemViewController.h"
#include "home/ConversationItemViewController.h"
#include "home/ItemPageViews.h"
#include "home/LessonItemViewController.h"
#include "home/VocabularyItemViewController.h"
#include "progress/GameScore.h"
#include "server/UserManager.h"
#include "store/MultiLang.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/images/ImageView.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/text/Label.h"

#include <cmath>

namespace {

// The bar with the close button and the screen's name.
constexpr double kHeaderHeight = 64;

} // namespace

CategoryLessonViewController::CategoryLessonViewController() = default;
CategoryLessonViewController::~CategoryLessonViewController() = default;

void CategoryLessonViewController::loadView()
{
    const QSizeF screen = kit::Device::screenSize();
    auto *view = new kit::View(QRectF(QPointF(), screen));
    view->setBackgroundColor(QColor(24, 30, 46));

    background_ = new kit::ImageView(view->bounds());
    background_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    background_->setClipsToBounds(true);
    view->addSubview(background_);

    scrollView_ = new kit::ScrollView(QRectF(0, kHeaderHeight, screen.width(), screen.height() - kHeaderHeight));
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setDelegate(this);
    view->addSubview(scrollView_);

    auto *header = new kit::View(QRectF(0, 0, screen.width(), kHeaderHeight));
    header->setBackgroundColor(QColor(0, 0, 0, 90));
    view->addSubview(header);
    lblCategory_ = new kit::Label(QRectF(56, 20, screen.width() - 112, 44));
    lblCategory_->setTextColor(Qt::white);
    lblCategory_->setTextAlignment(kit::TextAlignment::Center);
    lblCategory_->setFont(KVXUtilities::fontWithStyle(6, IOUtilitiesGlobals::getValueByDeviceForPad(28, 20)));
    header->addSubview(lblCategory_);
    btnBack_ = new kit::Button(QRectF(8, 20, 44, 44));
    btnBack_->setTitle(QStringLiteral("\u2715"));
    btnBack_->setTitleColor(Qt::white);
    btnBack_->titleLabel()->setFont(KVXUtilities::fontWithStyle(0, IOUtilitiesGlobals::getValueByDeviceForPad(26, 18)));
    btnBack_->addTarget(this, [this](kit::Control *) { onBackClick(); }, kit::Control::TouchUpInside);
    header->addSubview(btnBack_);

    setView(view);
}

void CategoryLessonViewController::viewDidLoad()
{
    SuperViewController::viewDidLoad();
    if (shouldShowChatBots_) {
        lblCategory_->setText(QStringLiteral("Chatbot"));
        loadChatBotPages();
        backgroundChatBot_ = 1;
        background_->setImage(getBackgroundImageForChatBotWithId(1));
    } else {
        if (const std::optional<SQLRow> item = MultiLang::localizedCategoryItem(getCategoryId()))
            lblCategory_->setText(item->value(QStringLiteral("name")));
        loadCategoryPages();
        background_->setImage(getCategoryBackgroundImage());
    }
    const QSizeF size = scrollView_->bounds().size();
    scrollView_->setContentSize(QSizeF(size.width() * double(m_lessonVCArray.size()), size.height()));
}

QList<int> CategoryLessonViewController::lessonIds() const
{
    QList<int> ids;
    for (const SQLRow &row : MultiLang::getLessonsOfCategory(getCategoryId()))
        ids << row.value(QStringLiteral("id")).toInt();
    return ids;
}

void CategoryLessonViewController::loadCategoryPages()
{
    const int category = getCategoryId();
    const QList<int> lessons = lessonIds();
    // A category has at most one conversation, which carries the category's id.
    QList<int> conversations;
    if (MultiLang::getConversationResourceItem(category))
        conversations << category;
    const int vocabularies = int(MultiLang::getVocabulariesOfCategory(category).size());
    const int total = int(lessons.size() + conversations.size()) + vocabularies;
    const int difficulty = UserManager::sharedManager().getDifficultyLevel();

    // Lessons open one after another: every lesson after the first one not completed is locked.
    bool locked = false;
    for (int i = 0; i < lessons.size(); ++i) {
        auto page = std::make_shared<LessonItemViewController>();
        page->setCategoryId(category);
        page->setContents(int(lessons.size()), lessons[i], locked, i, total);
        addPage(page);
        if (!GameScore::isLessonCompleted(lessons[i], difficulty))
            locked = true;
    }
    for (int i = 0; i < conversations.size(); ++i) {
        auto page = std::make_shared<ConversationItemViewController>();
        page->setCategoryId(category);
        page->setContents(int(conversations.size()), conversations[i], i, total);
        page->setLessonCount(int(lessons.size()));
        addPage(page);
    }
    for (int i = 0; i < vocabularies; ++i) {
        auto page = std::make_shared<VocabularyItemViewController>();
        page->setContents(category, int(lessons.size() + conversations.size()) + i + 1);
        addPage(page);
    }
}

void CategoryLessonViewController::loadChatBotPages()
{
    for (int i = 0; i < kChatBotsCount; ++i) {
        auto page = std::make_shared<ChatBotItemViewController>();
        page->setChatBotId(i + 1);
        page->setIndex(i + 1);
        page->setTotal(kChatBotsCount);
        addPage(page);
    }
}

void CategoryLessonViewController::addPage(const std::shared_ptr<SuperViewController> &page)
{
    // Each page's card sits in the middle of its own screen-wide slot.
    const QSizeF slot = scrollView_->bounds().size();
    const double x = slot.width() * double(m_lessonVCArray.size());
    addChildViewController(page);
    kit::View *card = page->view();
    const QSizeF size = card->bounds().size();
    card->setFrame(QRectF(QPointF(x + (slot.width() - size.width()) / 2, (slot.height() - size.height()) / 2), size));
    scrollView_->addSubview(card);
    page->didMoveToParentViewController(this);
    m_lessonVCArray.push_back(page);
}

int CategoryLessonViewController::currentPage() const
{
    const double width = scrollView_->bounds().width();
    return width > 0 ? int(std::lround(scrollView_->contentOffset().x() / width)) : 0;
}

void CategoryLessonViewController::scrollToPage(int page, bool animated)
{
    if (page < 0 || std::size_t(page) >= m_lessonVCArray.size())
        return;
    scrollView_->setContentOffset(QPointF(scrollView_->bounds().width() * page, 0), animated);
}

void CategoryLessonViewController::scrollViewDidScroll(kit::ScrollView * /*scrollView*/)
{
    if (!shouldShowChatBots_)
        return;
    const int chatBot = std::clamp(currentPage(), 0, kChatBotsCount - 1) + 1;
    if (chatBot != backgroundChatBot_) {
        backgroundChatBot_ = chatBot;
        background_->setImage(getBackgroundImageForChatBotWithId(chatBot));
    }
}

void CategoryLessonViewController::onBackClick()
{
    if (delegate_)
        delegate_->viewWillDismissWithState(0);
    dismissViewController(true);
}

void CategoryLessonViewController::viewWillDismissWithState(qint32 state)
{
    if (state == 0)
        return;
    for (const auto &page : m_lessonVCArray)
        page->updateViewsAnimated(false);
    if (state != 1)
        return;
    // The next lesson not completed opens, and with it any completed lesson that was locked behind
    // the one just finished. The lesson pages come first, in the lessons' order.
    const int difficulty = UserManager::sharedManager().getDifficultyLevel();
    for (const auto &page : m_lessonVCArray) {
        auto *lesson = qobject_cast<LessonItemViewController *>(page.get());
        if (!lesson)
            break;
        const bool completed = GameScore::isLessonCompleted(lesson->getLessonId(), difficulty);
        if (lesson->isLocked() || !completed)
            lesson->unlockLesson();
        if (!completed)
            break;
    }
}
