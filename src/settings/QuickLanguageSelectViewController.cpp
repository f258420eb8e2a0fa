/*
 * Builds a popup of language cards over a dimmed background and switches the target language when
 * a card is tapped. show() notes the current language, rebuilds the cards from the latest profiles
 * and fades in. A tap on another card stores it as the selected one, switches the language and
 * calls hide(), which compares the selected card's language with the noted one. After the fade out
 * the cards are built again and TargetLanguageSwitch settles the change. The selected card must
 * therefore be set before hide() runs and read before the rebuild clears it.
 */
#include "settings/QuickLanguageSelectViewController.h"

#include "server/UserManager.h"
#include "settings/ChooseLangViewController.h"
#include "settings/TargetLanguageSwitch.h"
#include "store/MultiLang.h"
#include "toolkit/controls/ButtonIOUtilities.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/foundation/Device.h"
#include "kit/layers/Layer.h"

QuickLanguageSelectViewController::QuickLanguageSelectViewController()
{
    setUserManager(&UserManager::sharedManager());
}

QuickLanguageSelectViewController::~QuickLanguageSelectViewController()
{
    // The cards may outlive the switcher by a turn: they must not call back into it.
    for (LanguageInfoView *card : languageInfoViews())
        card->setDelegate(nullptr);
}

// ---- Building -----------------------------------------------------------------------------------

void QuickLanguageSelectViewController::loadView()
{
    // Only the parts and their widths are fixed here. The popup and the card wrapper start with
    // height 0 and the add button at y 0, because the number of cards is not known until
    // buildLanguageInfoViews().
    const QSizeF screen = kit::Device::screenSize();
    const QSizeF card = LanguageInfoView::cardSize();
    auto *root = new kit::View(QRectF(QPointF(), screen));
    root->setBackgroundColor(Qt::transparent);

    viewBackground_ = new kit::View(root->bounds());
    viewBackground_->setBackgroundColor(QColor(0, 0, 0, 128));
    root->addSubview(viewBackground_);

    // Below the hosts' language buttons, as wide as a card.
    const double top = IOUtilitiesGlobals::getValueByDeviceForPad(112, 78, 58);
    viewPopup_ = new kit::View(QRectF((screen.width() - card.width()) / 2, top, card.width(), 0));
    viewPopup_->setBackgroundColor(KVXUtilities::getDarkCyanColor());
    // Without clipping, the square corners of the cards would stick out of the popup's rounded
    // ones, set in loadViews().
    viewPopup_->setClipsToBounds(true);
    root->addSubview(viewPopup_);

    viewLanguageInfoWrapper_ = new kit::View(QRectF(0, 0, card.width(), 0));
    viewLanguageInfoWrapper_->setBackgroundColor(Qt::transparent);
    viewPopup_->addSubview(viewLanguageInfoWrapper_);

    const double buttonHeight = IOUtilitiesGlobals::getValueByDeviceForPad(72, 54, 46);
    buttonAddNewLanguage_ = IOUtilities::buttonWithFrame(QRectF(0, 0, card.width(), buttonHeight));
    buttonAddNewLanguage_->setTitleColor(Qt::white);
    KVXUtilities::setFontWithStyle(buttonAddNewLanguage_, 0, IOUtilitiesGlobals::getValueByDeviceForPad(24, 18, 16));
    buttonAddNewLanguage_->setTitle(MultiLang::localizedStringForKey(QStringLiteral("ADD_LANGUAGE")));
    buttonAddNewLanguage_->addTarget(this, [this](kit::Control *) { onAddNewLanguageTap(); }, kit::Control::TouchUpInside);
    viewPopup_->addSubview(buttonAddNewLanguage_);
    setView(root);
}

void QuickLanguageSelectViewController::viewDidLoad()
{
    // Set before the base call so that the base already finds the flag when it runs.
    setLoadViewsOnLoad(true);
    BaseViewController::viewDidLoad();
}

void QuickLanguageSelectViewController::loadViews()
{
    BaseViewController::loadViews();
    view()->setFrame(QRectF(QPointF(), kit::Device::screenSize()));
    IOUtilities::setTapAction(viewBackground_, [this](kit::GestureRecognizer &) { onBackgroundTap(); });
    viewPopup_->layer()->setCornerRadius(IOUtilitiesGlobals::getValueByDeviceForPad(8, 4));
    KVXUtilities::setRegularFont(buttonAddNewLanguage_);
}

void QuickLanguageSelectViewController::updateTexts()
{
    BaseViewController::updateTexts();
    KVXUtilities::transitionWithLocalizedText(buttonAddNewLanguage_, QStringLiteral("ADD_LANGUAGE"));
}

void QuickLanguageSelectViewController::updateViewsAnimated(bool animated)
{
    BaseViewController::updateViewsAnimated(animated);
    // An animated update leaves the cards alone; show() and hide() pass false to have them
    // rebuilt.
    if (!animated)
        buildLanguageInfoViews();
}

// Replaces all cards and then sizes the popup from the inside out: wrapper, button, popup. With
// three cards of height 60 they sit at 0, 60 and 120, the wrapper is 180 high, and a button of 54
// below it makes the popup 234 high.
void QuickLanguageSelectViewController::buildLanguageInfoViews()
{
    const QList<Profile> profiles = Profile::getLatestProfiles();
    const qint64 target = MultiLang::getTargetLanguage();

    // The old cards are cut off first, so that none of them can report a tap while it is being
    // removed.
    for (LanguageInfoView *card : languageInfoViews())
        card->setDelegate(nullptr);
    IOUtilities::empty(viewLanguageInfoWrapper_);
    selectedLanguageInfoView_ = nullptr;

    double cardHeight = 0;
    for (int i = 0; i < profiles.size(); ++i) {
        auto *card = new LanguageInfoView();
        card->setDelegate(this);
        card->setProfile(profiles[i]);
        card->setIndex(i);
        // The selection is marked before loadView(), so the card is built in its selected state.
        // If no profile has the target language, selectedLanguageInfoView_ stays null, which
        // hide() takes into account.
        if (profiles[i].targetLanguage() == target) {
            card->setSelected(true);
            selectedLanguageInfoView_ = card;
        }
        card->loadView();
        // The card's height is read after loadView(), and the card is then moved to its place in
        // the column.
        cardHeight = card->frame().height();
        card->setFrame(QRectF(QPointF(0, i * cardHeight), card->frame().size()));
        viewLanguageInfoWrapper_->addSubview(card);
    }

    const QRectF wrapper = viewLanguageInfoWrapper_->frame();
    // Without profiles cardHeight is still 0, so the wrapper collapses and the popup shows just
    // the add button.
    viewLanguageInfoWrapper_->setFrame(QRectF(wrapper.topLeft(), QSizeF(wrapper.width(), profiles.size() * cardHeight)));
    const QRectF button = buttonAddNewLanguage_->frame();
    buttonAddNewLanguage_->setFrame(QRectF(QPointF(button.left(), viewLanguageInfoWrapper_->frame().bottom()), button.size()));
    const QRectF popup = viewPopup_->frame();
    viewPopup_->setFrame(QRectF(popup.topLeft(), QSizeF(popup.width(), buttonAddNewLanguage_->frame().bottom())));
}

// The wrapper exists only after loadView(), and the destructor calls this too, so a controller
// whose view was never loaded gets an empty list.
QList<LanguageInfoView *> QuickLanguageSelectViewController::languageInfoViews() const
{
    QList<LanguageInfoView *> cards;
    if (viewLanguageInfoWrapper_)
        for (kit::View *subview : viewLanguageInfoWrapper_->subviews())
            if (auto *card = qobject_cast<LanguageInfoView *>(subview))
                cards << card;
    return cards;
}

// ---- Showing and hiding -------------------------------------------------------------------------

void QuickLanguageSelectViewController::show()
{
    // Must be noted before a card can be tapped: hide() detects a switch by comparing against this
    // value.
    initialTargetLanguage_ = MultiLang::getTargetLanguage();
    // The cards are built before the fade, so the old ones never show.
    updateViewsAnimated(false);
    IOUtilities::fadeInWithDuration(view(), kFadeDuration);
}

void QuickLanguageSelectViewController::hide()
{
    // Without a selected card (no profile of the current language) nothing was switched: the
    // current language stands, so the host is not told and the last played category stays.
    const qint64 chosen = selectedLanguageInfoView_ ? selectedLanguageInfoView_->profile().targetLanguage() : MultiLang::getTargetLanguage();
    // Both languages are copied into locals for the callback: the rebuild after the fade clears
    // the selected card, and another show() could overwrite the member.
    const qint64 initial = initialTargetLanguage_;
    // The host is told before the fade starts, so its progress is already updated while the popup
    // disappears.
    if (chosen != initial && parentBaseViewController_)
        parentBaseViewController_->updateProgress();
    // The controller may be destroyed during the fade; the guarded pointer then skips the rebuild,
    // while the static settle() still runs.
    const QPointer<QuickLanguageSelectViewController> self(this);
    IOUtilities::fadeOutWithDuration(view(), kFadeDuration, [self, initial, chosen](bool) {
        if (self)
            self->updateViewsAnimated(false);
        // The language was switched either way: its quick actions and category follow even when
        // the host has gone meanwhile.
        TargetLanguageSwitch::settle(initial, chosen);
    });
}

void QuickLanguageSelectViewController::onBackgroundTap() { hide(); }

void QuickLanguageSelectViewController::onAddNewLanguageTap() { openChooseLanguageViewController(); }

void QuickLanguageSelectViewController::openChooseLanguageViewController()
{
    // The switcher is not hidden here, so nothing is settled by opening the choice.
    presentViewController(std::make_shared<ChooseLangViewController>(), true);
}

// ---- The cards ----------------------------------------------------------------------------------

void QuickLanguageSelectViewController::didSelectLanguageInfoView(LanguageInfoView *view)
{
    // Just the previously selected card is redrawn. The null check covers the case where no
    // profile matched the current language.
    if (selectedLanguageInfoView_ && selectedLanguageInfoView_ != view) {
        selectedLanguageInfoView_->setSelected(false);
        selectedLanguageInfoView_->updateView();
    }
    // Has to be set before hide(), which reads the chosen language from this card.
    selectedLanguageInfoView_ = view;

    const int language = view->profile().targetLanguage();
    // The switch comes before hide() as well, since the rebuild after the fade marks the card of
    // the language that is the target by then.
    TargetLanguageSwitch::switchTo(language);
    userManager()->createProfileWithTargetLanguage(language, view->profile().difficultyLevel());
    hide();
}

void QuickLanguageSelectViewController::didTapSelectedLanguageInfoView(LanguageInfoView *) { openChooseLanguageViewController(); }
