/*
 * Shows two language drop-downs, one for the mother language and one for the target language, and
 * applies a choice as soon as it is made. Each button is built around a list that calls back here
 * for its items, its selected item and its open, pick and close events; the list is matched by
 * identity to a drop-down number. That number is kept in currentDropdown_, which selectItem()
 * reads to know which side to fill, so it has to be set before each call. A pick on one side
 * becomes the disabled item of the other side's list. A new mother language also rebuilds the
 * target items, because their names are shown in the mother language.
 */
#include "settings/LanguageSettingsViewController.h"

#include "settings/TargetLanguageSwitch.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/layers/Layer.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"

#include <QTransform>

namespace {

// These numbers also go out to the delegate and come in through dropdownHasSelectedItem(), so
// changing them here alone would break the host. currentDropdown_ starts at 0 in the header, which
// has to stay the mother side.
constexpr int kMother = 0;
constexpr int kTarget = 1;
constexpr int kNeither = 2;
constexpr double kTop = 30;

QString selectText() { return MultiLang::localizedStringForKey(QStringLiteral("SHOP_IAP_SELECT")); }

} // namespace

LanguageSettingsViewController::LanguageSettingsViewController(kit::ViewController *host) : parentViewController_(host) {}

LanguageSettingsViewController::~LanguageSettingsViewController() = default;

// The base class goes first; initViews() then measures view()->bounds(), so the view must exist by
// now.
void LanguageSettingsViewController::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    initViews();
}

// ---- Building ----------------------------------------------------------------------------------

void LanguageSettingsViewController::initViews()
{
    // Four rows of equal height are stacked from kTop: header, button, header, button. With a row
    // of 44 they start at 30, 74, 118 and 162; with a row of 60, at 30, 90, 150 and 210. A view
    // 320 wide with a margin of 10 gives rows 300 wide.
    const double margin = IOUtilitiesGlobals::getValueByDeviceForPad(20, 10);
    const double row = IOUtilitiesGlobals::getValueByDeviceForPad(60, 44);
    const double width = view()->bounds().width() - 2 * margin;

    // No id list at all counts as an empty one, so the drop-down is still built, just without
    // items. The mother items carry each language's own name, which is why they are built once and
    // not again when the mother language changes.
    motherLanguageItems_ = getLanguageItemsForIds(MultiLang::getMotherLanguageIds().value_or(QList<qint64>()), false);
    motherLanguageHeaderLabel_ = getHeaderLabelFor(kMother, QRectF(margin, kTop, width, row));
    motherLanguageDropdownList_ = createDropdownList();
    motherLanguageDropdownButton_ = createDropdownButtonWithList(motherLanguageDropdownList_, QRectF(margin, kTop + row, width, row));
    view()->addSubview(motherLanguageHeaderLabel_);
    view()->addSubview(motherLanguageDropdownButton_);

    targetLanguageItems_ = getLanguageItemsForIds(MultiLang::getTargetLanguageIds().value_or(QList<qint64>()), true);
    targetLanguageHeaderLabel_ = getHeaderLabelFor(kTarget, QRectF(margin, kTop + 2 * row, width, row));
    targetLanguageDropdownList_ = createDropdownList();
    targetLanguageDropdownButton_ = createDropdownButtonWithList(targetLanguageDropdownList_, QRectF(margin, kTop + 3 * row, width, row));
    view()->addSubview(targetLanguageHeaderLabel_);
    view()->addSubview(targetLanguageDropdownButton_);

    // A current language the list does not offer leaves its button empty ("SHOP_IAP_SELECT").
    currentDropdown_ = kMother;
    // Both lists and both buttons have to exist here: selectItem() fills the button of one side
    // and disables the item in the list of the other.
    if (const AKLookupsItem mother = getItemById(MultiLang::getMotherLanguage(), motherLanguageItems_))
        selectItem(mother);
    // Without autoselection the target button stays empty and selectedTargetLanguage_ stays 0,
    // even if a target language is set; viewDidAppear() then pulses the button's title.
    if (autoselectTargetLanguage_) {
        currentDropdown_ = kTarget;
        if (const AKLookupsItem target = getItemById(MultiLang::getTargetLanguage(), targetLanguageItems_))
            selectItem(target);
    }
    // A locked target still shows its language, but takes no taps, loses its arrow and gets a
    // fainter background: alpha 0.03 in place of the 0.1 set at creation.
    if (disabledTargetLanguage_) {
        targetLanguageDropdownButton_->setUserInteractionEnabled(false);
        targetLanguageDropdownButton_->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.03));
        targetLanguageDropdownButton_->hideArrow();
    }
    // Runs after the selections, since it looks at which buttons are still empty to give them
    // their placeholder title.
    updateLocalizedTexts();
}

// Keeps the order of the ids, but the result can be shorter: for ids 4, 5 and 6 with no info for
// 5, it holds the items of 4 and 6. Every call makes new item objects, so items from two calls
// have to be matched by lookupId(), not by pointer.
QList<AKLookupsItem> LanguageSettingsViewController::getLanguageItemsForIds(const QList<qint64> &ids, bool localized)
{
    QList<AKLookupsItem> items;
    items.reserve(ids.size());
    for (const qint64 id : ids) {
        const std::optional<LanguageInfo> info = Util::getInfoForLanguage(id);
        if (!info)
            continue;
        const QString title = localized ? MultiLang::localizedStringForKey(info->languageNameKey) : info->defaultLanguageName;
        items << std::make_shared<LanguageSettingsItem>(id, title, kit::Image::named(info->countryFlagImageName));
    }
    return items;
}

DefaultLabel *LanguageSettingsViewController::getHeaderLabelFor(int dropdown, const QRectF &frame)
{
    auto *label = new DefaultLabel(frame);
    label->setTextColor(Qt::white);
    label->setFont(KVXUtilities::lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(30, 20)));
    label->setText(MultiLang::localizedStringForKey(dropdown == kMother ? QStringLiteral("I_SPEAK") : QStringLiteral("I_LEARN")));
    return label;
}

// The list calls back into this screen both for its data and for its events, so
// getDropdownForList() must be able to recognise it by the pointer stored in the member.
std::shared_ptr<AKLookupsListViewController> LanguageSettingsViewController::createDropdownList()
{
    auto list = std::make_shared<AKLookupsListViewController>(this);
    list->setDataSource(this);
    list->setListDelegate(this);
    list->setTopMargin(0);
    list->setBottomMargin(10);
    return list;
}

AKLookups *LanguageSettingsViewController::createDropdownButtonWithList(const std::shared_ptr<AKLookupsListViewController> &list,
                                                                        const QRectF &frame)
{
    auto *button = new AKLookups(list, frame);
    button->setTitleColor(Qt::white);
    button->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.1));
    button->layer()->setCornerRadius(4);
    button->setArrowPosition(AKLookups::ArrowRight);
    KVXUtilities::setFontWithStyle(button, 6, IOUtilitiesGlobals::getValueByDeviceForPad(30, 20));
    return button;
}

// ---- Choices -----------------------------------------------------------------------------------

int LanguageSettingsViewController::getDropdownForList(const AKDropdownViewController *list) const
{
    // The null check matters before the lists are created: a null argument would otherwise equal
    // the still empty mother pointer and be taken for the mother list.
    if (list && list == motherLanguageDropdownList_.get())
        return kMother;
    if (list && list == targetLanguageDropdownList_.get())
        return kTarget;
    return kNeither;
}

// Null for a number that is neither side, and also while the buttons are not built yet, so callers
// have to check the result.
AKLookups *LanguageSettingsViewController::dropdownButton(int dropdown) const
{
    if (dropdown == kMother)
        return motherLanguageDropdownButton_;
    return dropdown == kTarget ? targetLanguageDropdownButton_.data() : nullptr;
}

// Linear search; the first match wins if an id occurs twice, and null means that the id is not
// offered.
AKLookupsItem LanguageSettingsViewController::getItemById(qint64 lookupId, const QList<AKLookupsItem> &list) const
{
    for (const AKLookupsItem &item : list)
        if (item && item->lookupId() == lookupId)
            return item;
    return nullptr;
}

void LanguageSettingsViewController::disableItem(const AKLookupsItem &item, AKLookupsListViewController *list)
{
    if (list)
        list->setDisabledItem(item);
}

// Records a choice for the side in currentDropdown_, in the fields, on the button and as the
// disabled item of the other list. Picking item 7 as mother language, for example, sets
// selectedMotherLanguage_ to 7 and disables that item in the target list. A null item changes
// nothing, so this can replace a choice but not clear it.
void LanguageSettingsViewController::selectItem(const AKLookupsItem &item)
{
    if (!item)
        return;
    if (currentDropdown_ == kMother) {
        selectedMotherLanguage_ = item->lookupId();
        disableItem(item, targetLanguageDropdownList_.get());
        selectedMotherLanguageItem_ = item;
        motherLanguageDropdownButton_->selectItem(item);
    } else if (currentDropdown_ == kTarget) {
        selectedTargetLanguage_ = item->lookupId();
        disableItem(item, motherLanguageDropdownList_.get());
        selectedTargetLanguageItem_ = item;
        targetLanguageDropdownButton_->selectItem(item);
    }
}

// Asks the button, not the selected item fields, so the answer follows what is on screen.
bool LanguageSettingsViewController::dropdownHasSelectedItem(int dropdown) const
{
    const AKLookups *button = dropdownButton(dropdown);
    return button && button->selectedItem() != nullptr;
}

void LanguageSettingsViewController::updateLocalizedTexts()
{
    if (!motherLanguageDropdownButton_->selectedItem()) {
        motherLanguageDropdownButton_->setTitle(selectText());
    } else if (targetLanguageDropdownButton_->selectedItem()) {
        // The same language, named in the current mother language.
        if (const AKLookupsItem renamed = getItemById(targetLanguageDropdownButton_->selectedItem()->lookupId(), targetLanguageItems_)) {
            // The item is looked up by id because a change of mother language has replaced the
            // whole target list. The button is set directly, not through selectItem(), which would
            // act on whichever side currentDropdown_ names. If the id is no longer offered, the
            // button keeps its old item.
            selectedTargetLanguageItem_ = renamed;
            targetLanguageDropdownButton_->selectItem(renamed);
        }
    } else {
        targetLanguageDropdownButton_->setTitle(selectText());
    }
    motherLanguageHeaderLabel_->setText(MultiLang::localizedStringForKey(QStringLiteral("I_SPEAK")));
    targetLanguageHeaderLabel_->setText(MultiLang::localizedStringForKey(QStringLiteral("I_LEARN")));
    motherLanguageHeaderLabel_->updateRTL();
    targetLanguageHeaderLabel_->updateRTL();
}

// ---- The lists -----------------------------------------------------------------------------------

QList<AKLookupsItem> LanguageSettingsViewController::lookupsItems(AKLookupsListViewController *list)
{
    // The items are handed out on request, so a rebuilt target list is what the drop-down gets the
    // next time it asks.
    switch (getDropdownForList(list)) {
    case kMother:
        return motherLanguageItems_;
    case kTarget:
        return targetLanguageItems_;
    default:
        return {};
    }
}

AKLookupsItem LanguageSettingsViewController::lookupsSelectedItem(AKLookupsListViewController *list)
{
    switch (getDropdownForList(list)) {
    case kMother:
        return selectedMotherLanguageItem_;
    case kTarget:
        return selectedTargetLanguageItem_;
    default:
        return nullptr;
    }
}

void LanguageSettingsViewController::lookupsWillOpen(AKDropdownViewController *list)
{
    const int dropdown = getDropdownForList(list);
    if (dropdown == kMother && targetLanguageDropdownButton_->isLookupOpened()) {
        // The target list closes first, and reports its close as the target's: the block it
        // fades back in is faded out again just below.
        targetLanguageDropdownButton_->closeLookup();
    }
    // Set before the selectItem() calls below, which write to the side named here.
    currentDropdown_ = dropdown;
    fadeContentOutForDropdown(dropdown);
    if (dropdown == kMother) {
        // Choosing the current item again renews its disabled state in the other list. With
        // nothing chosen yet the item is null and the call does nothing.
        selectItem(selectedMotherLanguageItem_);
    } else if (dropdown == kTarget) {
        selectItem(selectedTargetLanguageItem_);
        stopTargetTitlePulse();
    }
    if (delegate_)
        delegate_->willOpenDropdown(dropdown);
}

// Applies a pick: first the app-wide switch, then the closing of the list, and last the selection
// on this screen. A null item or an unknown list leaves everything as it was.
void LanguageSettingsViewController::lookups(AKLookupsListViewController *list, const AKLookupsItem &item)
{
    if (!item)
        return;
    const int dropdown = getDropdownForList(list);
    if (dropdown == kTarget) {
        TargetLanguageSwitch::switchTo(item->lookupId());
        targetLanguageDropdownButton_->closeLookup();
    } else if (dropdown == kMother) {
        // The mother language has to change before the target items are rebuilt, as their titles
        // are localized while they are built. updateLocalizedTexts() then swaps the shown target
        // item for its renamed counterpart and refreshes both headers.
        MultiLang::setMotherLanguage(item->lookupId());
        targetLanguageItems_ = getLanguageItemsForIds(MultiLang::getTargetLanguageIds().value_or(QList<qint64>()), true);
        updateLocalizedTexts();
        motherLanguageDropdownButton_->closeLookup();
    } else {
        return;
    }
    // The selection comes last on purpose: on a first mother choice the button is still empty when
    // updateLocalizedTexts() runs and gets the placeholder title, which the chosen language
    // replaces here.
    currentDropdown_ = dropdown;
    selectItem(item);
}

void LanguageSettingsViewController::lookupsWillClose(AKDropdownViewController *list)
{
    // The closing list's own number: a target list closed by the mother list's opening is the
    // target's close, whatever drop-down is worked by then.
    const int dropdown = getDropdownForList(list);
    fadeContentInForDropdown(dropdown);
    // With a mother language shown and no target chosen, this writes the target's placeholder
    // again in the current interface language.
    if (!targetLanguageDropdownButton_->selectedItem())
        updateLocalizedTexts();
    if (delegate_)
        delegate_->willCloseDropdown(dropdown);
}

void LanguageSettingsViewController::lookupsDidClose(AKDropdownViewController *list)
{
    const int dropdown = getDropdownForList(list);
    if (delegate_)
        delegate_->didCloseDropdown(dropdown, dropdownHasSelectedItem(dropdown == kMother ? kMother : kTarget));
}

// A cancelled list changes no selection; only its button plays the closing animation.
void LanguageSettingsViewController::lookupsDidCancel(AKDropdownViewController *list)
{
    if (AKLookups *button = dropdownButton(getDropdownForList(list)))
        button->closeAnimation();
}

// ---- Fades and the pulse ----------------------------------------------------------------------

void LanguageSettingsViewController::fadeContentOutForDropdown(int dropdown)
{
    // Only the mother list needs this: it opens below its button, right where the target header
    // and button are. The target's own list has no other row beneath it.
    if (dropdown != kMother)
        return;
    IOUtilities::fadeOutWithDuration(targetLanguageHeaderLabel_, kContentFadeDuration);
    IOUtilities::fadeOutWithDuration(targetLanguageDropdownButton_, kContentFadeDuration);
}

void LanguageSettingsViewController::fadeContentInForDropdown(int dropdown)
{
    if (dropdown != kMother)
        return;
    IOUtilities::fadeInWithDuration(targetLanguageHeaderLabel_, kContentFadeDuration);
    IOUtilities::fadeInWithDuration(targetLanguageDropdownButton_, kContentFadeDuration);
}

void LanguageSettingsViewController::viewDidAppear(bool animated)
{
    kit::ViewController::viewDidAppear(animated);
    // The pulse invites a choice, so it is left out when the target is preselected. The second
    // check covers a button that does not exist.
    if (autoselectTargetLanguage_ || !targetLanguageDropdownButton_)
        return;
    kit::Label *title = targetLanguageDropdownButton_->titleLabel();
    kit::View::animateWithDuration(kPulseDuration, kPulseDelay, kit::AnimationOption::Autoreverse | kit::AnimationOption::Repeat,
                                   [title] { title->setTransform(QTransform::fromScale(kPulseScale, kPulseScale)); });
}

// Also runs when no pulse was started; the title is then simply left at its normal scale.
void LanguageSettingsViewController::stopTargetTitlePulse()
{
    kit::Label *title = targetLanguageDropdownButton_->titleLabel();
    title->layer()->removeAllAnimations();
    // The pulse left its end scale as the title's own: without this the title stays enlarged.
    title->setTransform(QTransform());
}
