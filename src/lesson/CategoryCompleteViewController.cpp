/*
 * Builds a full-screen celebration and fills it in two stages. loadView creates the views from one
 * CelebrationLayout, viewDidLoad blanks the texts and sets the fonts and background, and
 * viewDidAppear plays the sound and puts in the texts and the category's picture. The share row's
 * buttons call back into the three action methods.
 */
#include "lesson/CategoryCompleteViewController.h"

#include "lesson/CelebrationLayout.h"
#include "lesson/TwitterStatusShare.h"
#include "server/UserManager.h"
#include "shell/ControllerManager.h"
#include "shell/PresentedViewControllerDelegate.h"
#include "speech/AudioMng.h"
#include "store/MultiLang.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/text/StringKVXUtilities.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/layers/Layer.h"
#include "kit/text/Label.h"

void CategoryCompleteViewController::loadView()
{
    SuperViewController::loadView();
    const QSizeF screen = kit::Device::screenSize();
    const CelebrationLayout layout = CelebrationLayout::forScreen(screen);
    kit::View *root = view();
    // The stage goes in first so that its background lies beneath the picture, the name and the
    // share row added after it.
    const CelebrationLayout::Stage stage = layout.addStage(root, screen);
    imageViewBackground_ = stage.background;
    lblTitle_ = stage.title;
    imgCategory_ = new kit::ImageView(layout.picture);
    imgCategory_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    root->addSubview(imgCategory_);
    lblCategoryName_ = CelebrationLayout::makeLabel(layout.caption);
    root->addSubview(lblCategoryName_);
    shareRow_ = layout.addShareRow(root, screen, [this] { onFBClick(); }, [this] { onTwitterClick(); }, [this] { onContinueTap(); });
}

void CategoryCompleteViewController::viewDidLoad()
{
    SuperViewController::viewDidLoad();
    if (!ControllerManager::sharedManager().isPeriodicLesson())
        imageViewBackground_->setImage(getLessonBackgroundImage());
    lblTitle_->setText(QString());
    lblCategoryName_->setText(QString());
    const double big = IOUtilitiesGlobals::getValueByDeviceForPad(48, 30);
    KVXUtilities::setFontWithStyle(lblTitle_, 0, big);
    // From a title size of 48 on a pad the name gets 38.4 and the share caption 28.8; from 30 on a
    // phone, 24 and 18.
    KVXUtilities::setFontWithStyle(lblCategoryName_, 1, big * 0.8);
    shareRow_.prepare(1, big * 0.6);
}

void CategoryCompleteViewController::viewDidAppear(bool animated)
{
    SuperViewController::viewDidAppear(animated);
    AudioMng::sharedInstance().playSoundEffect(QStringLiteral("end_lesson_win.mp3"));
    lblTitle_->setText(MultiLang::localizedStringForKey(QStringLiteral("CATEGORY_COMPLETED")));
    shareRow_.showTexts();
    // When no category is found for the id, the name stays blank and the picture empty, but the
    // title and share row still show.
    if (const std::optional<SQLRow> category = MultiLang::localizedCategoryItem(getCategoryId())) {
        lblCategoryName_->setText(category->value(QStringLiteral("name")));
        imgCategory_->setImage(kit::Image::named(QStringLiteral("category_%1.jpg").arg(getCategoryId())));
    }
    // Half the width as radius makes a circle because the layout's picture frame is square.
    imgCategory_->layer()->setCornerRadius(imgCategory_->frame().width() / 2);
    imgCategory_->layer()->setMasksToBounds(true);
}

void CategoryCompleteViewController::onFBClick()
{
    // The callback may run after this screen is gone, so it holds a guarded pointer instead of a
    // plain one.
    const QPointer<CategoryCompleteViewController> self = this;
    UserManager::sharedManager().sharePostToFacebookFromViewController(this, [self] {
        // Shared once from this screen.
        if (self)
            self->shareRow_.facebook->setEnabled(false);
    });
}

void CategoryCompleteViewController::onTwitterClick()
{
    const QString message = MultiLang::localizedStringForKey(QStringLiteral("SHARE_CATEGORY_COMPLETE %@"))
                                .replace(QStringLiteral("%@"), MultiLang::getLanguageStringInSentence(MultiLang::getTargetLanguage()));
    // Both values go in through one arg call, so a percent sign in the message or the link is not
    // taken for a placeholder.
    const QString status = TwitterStatusShare::withHandle(QStringLiteral("%1 %2").arg(message, KVXUtilities::stringForAppStoreUrl()));
    TwitterStatusShare::postStatus(status, QStringLiteral("Category_complete: Twitter"), this);
}

void CategoryCompleteViewController::onContinueTap()
{
    // The delegate is told first, before the controllers are removed.
    if (PresentedViewControllerDelegate *presenter = delegate())
        presenter->viewWillDismissWithState(2);
    ControllerManager::sharedManager().removeControllers();
}
