/*
 * Announces a new level on a screen built from a shared celebration layout. Views are created
 * empty in loadView, get their background and fonts in viewDidLoad, and receive the level texts
 * once the screen has appeared, so the level must be set before then. Continue reads the
 * category's progress from GameScore and either presents one further screen or reports to the
 * delegate and removes the flow's controllers. The delegate and category id are passed on to that
 * further screen.
 */
#include "lesson/LevelUpViewController.h"

#include "lesson/CategoryCompleteViewController.h"
#include "lesson/CelebrationLayout.h"
#include "lesson/TwitterStatusShare.h"
#include "progress/GameScore.h"
#include "server/UserManager.h"
#include "shell/ControllerManager.h"
#include "shell/PresentedViewControllerDelegate.h"
#include "speech/AudioMng.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/text/StringKVXUtilities.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/services/Analytics.h"
#include "kit/text/Label.h"

#include <QDebug>

namespace {

QString levelText(int level) { return QStringLiteral("%1 %2").arg(MultiLang::localizedStringForKey(QStringLiteral("LARGE_LEVEL"))).arg(level); }

// Used for the log line only. The delegate interface is not itself known to be a QObject, so a
// dynamic_cast looks for one to get a class name; otherwise just the address is printed in hex.
QString describe(const PresentedViewControllerDelegate *delegate)
{
    if (!delegate)
        return QStringLiteral("(null)");
    if (const auto *object = dynamic_cast<const QObject *>(delegate))
        return QStringLiteral("<%1: %2>").arg(QString::fromLatin1(object->metaObject()->className()))
            .arg(quintptr(object), 0, 16);
    return QStringLiteral("<%1>").arg(quintptr(delegate), 0, 16);
}

} // namespace

void LevelUpViewController::loadView()
{
    SuperViewController::loadView();
    const QSizeF screen = kit::Device::screenSize();
    const CelebrationLayout layout = CelebrationLayout::forScreen(screen);
    kit::View *root = view();
    const CelebrationLayout::Stage stage = layout.addStage(root, screen);
    imageViewBackground_ = stage.background;
    imageViewBackground_->setImage(kit::Image::named(QStringLiteral("lesson_background_1.jpg")));
    lblTitle_ = stage.title;
    imgLevel_ = new kit::ImageView(layout.picture);
    imgLevel_->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("level_up_badge"))));
    imgLevel_->setContentMode(kit::View::ContentMode::ScaleAspectFit);
    root->addSubview(imgLevel_);
    // Insets the badge area by a fifth at top and bottom, keeping its centre: a picture 200 high
    // gives a label 120 high, starting 40 below the top.
    levelLabel_ = CelebrationLayout::makeLabel(layout.picture.adjusted(0, layout.picture.height() * 0.2, 0, -layout.picture.height() * 0.2));
    root->addSubview(levelLabel_);
    lblLevel_ = CelebrationLayout::makeLabel(layout.caption);
    root->addSubview(lblLevel_);
    shareRow_ = layout.addShareRow(root, screen, [this] { onFBClick(); }, [this] { onTwitterClick(); }, [this] { onContinueTap(); });
}

void LevelUpViewController::viewDidLoad()
{
    SuperViewController::viewDidLoad();
    ControllerManager &manager = ControllerManager::sharedManager();
    // Periodic lessons keep the layout's own picture.
    if (manager.isTutorialIntro())
        imageViewBackground_->setImage(kit::Image::named(QStringLiteral("lesson_background_1.jpg")));
    else if (!manager.isPeriodicLesson())
        imageViewBackground_->setImage(getLessonBackgroundImage());
    // Stays blank until viewDidAppear writes the caption.
    lblLevel_->setText(QString());
    KVXUtilities::setFontWithStyle(lblLevel_, 1, IOUtilitiesGlobals::getValueByDeviceForPad(40, 26));
    KVXUtilities::setFontWithStyle(levelLabel_, 1, IOUtilitiesGlobals::getValueByDeviceForPad(120, 72, 56));
    shareRow_.prepare(0, IOUtilitiesGlobals::getValueByDeviceForPad(28, 18));
}

void LevelUpViewController::viewDidAppear(bool animated)
{
    SuperViewController::viewDidAppear(animated);
    // Only an animated appearance plays the sound; the texts below are set either way.
    if (animated)
        AudioMng::sharedInstance().playSoundEffect(QStringLiteral("end_lesson_win.mp3"));
    lblLevel_->setText(levelText(level_));
    levelLabel_->setText(QString::number(level_));
    shareRow_.showTexts();
    if (level_ == 2)
        Util::showNotificationsRequestAlertIn(nullptr);
}

// An empty result means the delegate is not told at all. Source 2 gives 1 with `periodic` true and
// nothing with false, while source 0 gives 1 in both cases.
std::optional<int> LevelUpViewController::dismissStateForSource(bool periodic) const
{
    switch (screenSource_) {
    case 0:
        return 1;
    case 2:
    case 3:
        return periodic ? std::optional<int>(1) : std::nullopt;
    case 5:
        return 3;
    default:
        return std::nullopt;
    }
}

// The delegate hears the state before the controllers are removed. A missing state or delegate
// skips only that call; the removal still happens.
void LevelUpViewController::closeLessonFlow(bool periodic)
{
    PresentedViewControllerDelegate *presenter = presentedViewControllerDelegate();
    if (const std::optional<int> state = dismissStateForSource(periodic); state && presenter)
        presenter->viewWillDismissWithState(*state);
    ControllerManager::sharedManager().removeControllers();
}

void LevelUpViewController::presentCategoryComplete()
{
    // Recorded before presenting, so a later Continue for this category takes the closing branch
    // instead.
    GameScore::setShownCategoryCompleted(getCategoryId());
    auto screen = std::make_shared<CategoryCompleteViewController>();
    screen->setCategoryId(getCategoryId());
    screen->setDelegate(presentedViewControllerDelegate());
    // Needs this screen to be owned by a shared_ptr already; shared_from_this throws otherwise.
    ControllerManager::sharedManager().addController(std::static_pointer_cast<kit::ViewController>(shared_from_this()));
    presentViewController(screen, true);
}

void LevelUpViewController::onContinueTap()
{
    if (GameScore::isCategoryCompleted(getCategoryId())) {
        if (!GameScore::isShownCategoryCompleted(getCategoryId())) {
            presentCategoryComplete();
            return;
        }
        closeLessonFlow(false);
        return;
    }
    // Reached for any source while the category is incomplete, so `periodic` is true here even for
    // an ordinary lesson, whose state is 1 regardless.
    qInfo().noquote() << QStringLiteral("PERIODIC LESSON: self.delegate: %1").arg(describe(presentedViewControllerDelegate()));
    closeLessonFlow(true);
}

void LevelUpViewController::onFBClick()
{
    kit::Analytics::shared().logEvent(QStringLiteral("LevelUP: Share FB - click"));
    // The share may finish after this screen is destroyed; the QPointer is then null and the
    // callback does nothing.
    const QPointer<LevelUpViewController> self = this;
    UserManager::sharedManager().sharePostToFacebookFromViewController(this, [self] {
        if (self)
            self->shareRow_.facebook->setEnabled(false);
    });
}

void LevelUpViewController::onTwitterClick()
{
    const QString message = TwitterStatusShare::withHandle(
        MultiLang::localizedStringForKey(QStringLiteral("SHARE_CATEGORY_COMPLETE %@"))
            .replace(QStringLiteral("%@"), MultiLang::getLanguageStringInSentence(MultiLang::getTargetLanguage())));
    // The three-argument arg fills all places in one pass, so a percent sequence such as %20
    // inside the message or link is not mistaken for a placeholder.
    const QString status = QStringLiteral("%1 %2 %3").arg(message, levelText(level_), KVXUtilities::stringForAppStoreUrl());
    TwitterStatusShare::postStatus(status, QStringLiteral("LevelUP: Twitter"), this);
}
