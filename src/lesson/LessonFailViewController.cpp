#include "lesson/LessonFailViewController.h"

#include "progress/LearningUnitLog.h"
#include "server/TimeSpentManager.h"
#include "server/UserManager.h"
#include "shell/ControllerManager.h"
#include "speech/AudioMng.h"
#include "store/MultiLang.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/text/Label.h"

std::shared_ptr<LessonFailViewController> LessonFailViewController::showOver(kit::ViewController &screen, int categoryId, int lessonId)
{
    auto fail = std::make_shared<LessonFailViewController>();
    if (const std::shared_ptr<LearningUnitLog> failed = ControllerManager::sharedManager().currentLearningUnitLog()) {
        auto next = std::make_shared<LearningUnitLog>();
        next->setTargetLanguage(failed->targetLanguage());
        next->setUnitType(failed->unitType());
        next->setUnitId(failed->unitId());
        next->setDifficultyLevel(failed->difficultyLevel());
        next->saveObject();
        fail->setLearningUnitLog(next);
    }
    fail->setCategoryLessonId(categoryId, lessonId, false);
    screen.addChildViewController(fail);
    screen.view()->addSubview(fail->view());
    fail->didMoveToParentViewController(&screen);
    return fail;
}

void LessonFailViewController::loadView()
{
    SuperViewController::loadView();
    const QSizeF screen = kit::Device::screenSize();
    kit::View *root = view();
    root->setFrame(QRectF(QPointF(0, 0), screen));
    root->setBackgroundColor(QColor(0, 0, 0, 200));

    const double pad = IOUtilitiesGlobals::isPad();
    const double width = pad ? 360 : 240;
    const double height = pad ? 60 : 46;
    auto *title = new kit::Label(QRectF(20, screen.height() / 2 - 2.5 * height, screen.width() - 40, height));
    title->setText(MultiLang::localizedStringForKey(QStringLiteral("HEARTS_REFILL_OUT_OF_HEARTS")));
    title->setTextColor(Qt::white);
    title->setTextAlignment(kit::TextAlignment::Center);
    title->setFont(KVXUtilities::lightFontWithSize(pad ? 36 : 26));
    root->addSubview(title);

    auto button = [&](double y, const QString &key, const QColor &colour) {
        kit::Button *made = kit::Button::withType(kit::Button::Type::Custom);
        made->setFrame(QRectF((screen.width() - width) / 2, y, width, height));
        made->setTitle(MultiLang::localizedStringForKey(key), kit::Control::Normal);
        made->setTitleColor(Qt::white, kit::Control::Normal);
        made->setBackgroundColor(colour);
        made->layer()->setCornerRadius(height / 2);
        root->addSubview(made);
        return made;
    };
    buttonRedo_ = button(screen.height() / 2 - height / 2, QStringLiteral("MESSAGE_REDO"), QColor(1, 169, 176));
    buttonMenu_ = button(screen.height() / 2 + height, QStringLiteral("MAINLESSON_UI_QUIT"), QColor(255, 255, 255, 50));
    buttonRedo_->addTarget(this, [this](kit::Control *) { redo(); }, kit::Control::TouchUpInside);
    buttonMenu_->addTarget(this, [this](kit::Control *) { menu(); }, kit::Control::TouchUpInside);
}

void LessonFailViewController::viewDidLoad()
{
    SuperViewController::viewDidLoad();
    view()->setTag(kRootTag);
    view()->setFrame(QRectF(QPointF(0, 0), kit::Device::screenSize()));
    ControllerManager &manager = ControllerManager::sharedManager();
    if (const std::shared_ptr<LearningUnitLog> failed = manager.currentLearningUnitLog()) {
        failed->setFailed(true);
        failed->setFinished(true);
        failed->saveObject();
        UserManager::sharedManager().sendLearningUnitLog(failed);
    }
    manager.setCurrentLearningUnitLog(nullptr);
    AudioMng::sharedInstance().playSoundEffect(QStringLiteral("end_game_lose.mp3"));
}

void LessonFailViewController::redo()
{
    // The handler may take this screen off its parent; what follows must not need it.
    const std::function<void()> handler = redoHandler_;
    const std::shared_ptr<LearningUnitLog> log = learningUnitLog_;
    const int category = getCategoryId();
    const int source = screenSource_;
    if (!handler)
        return;
    handler();
    ControllerManager::sharedManager().setCurrentLearningUnitLog(log);
    TimeSpentManager &time = TimeSpentManager::sharedTimeSpentManager();
    time.setCategoryId(category);
    time.setScreenSource(source);
    time.start();
}

void LessonFailViewController::menu()
{
    TimeSpentManager::sharedTimeSpentManager().stop();
    ControllerManager::sharedManager().removeControllers();
    // A screen that was not registered (the vocabulary quiz under this one) still leaves.
    kit::ViewController *top = this;
    while (top->parentViewController())
        top = top->parentViewController();
    if (top->presentingViewController() && !top->isBeingDismissed())
        dismissViewController(true);
}
