#pragma once

#include "toolkit/controls/AKLookups.h"
#include "toolkit/controls/AKLookupsListViewController.h"
#include "toolkit/controls/AKLookupsProtocols.h"
#include "toolkit/labels/DefaultLabel.h"

#include "kit/screens/ViewController.h"

#include <QPointer>


// One language of the drop-downs: its id in the languages table, the name shown and its flag.
class LanguageSettingsItem : public AKLookupsBasicItem
{
public:
    using AKLookupsBasicItem::AKLookupsBasicItem;
};

// The host of the language drop-downs; dropdown 0 is the mother language's, 1 the target's.
class LanguageSettingsDelegate
{
public:
    virtual ~LanguageSettingsDelegate() = default;

    virtual void willOpenDropdown(int) {}
    virtual void willCloseDropdown(int) {}
    // After the list has gone; `hasItem`: that drop-down's button shows a language.
    virtual void didCloseDropdown(int, bool) {}
};

// The two language drop-downs, "I_SPEAK" over "I_LEARN", as a child screen of a host. A choice
// takes effect at once: the mother language switches the interface texts, the target language
// the course (TargetLanguageSwitch). The language chosen on one side is disabled on the other.
// The host sets the delegate and the two flags before the view loads. Main thread only.
class LanguageSettingsViewController : public kit::ViewController, public AKLookupsDatasource, public AKLookupsListDelegate
{
    Q_OBJECT
public:
    static constexpr double kContentFadeDuration = 0.2;
    // The empty target button's title pulse: to this scale and back, again and again, starting
    // this long after the screen appeared.
    static constexpr double kPulseScale = 1.1;
    static constexpr double kPulseDuration = 0.4;
    static constexpr double kPulseDelay = 3.0;

    // `host`: the screen this one is a child of; not kept alive (it owns this screen). The lists
    // open in this screen's view, below their buttons.
    explicit LanguageSettingsViewController(kit::ViewController *host);
    ~LanguageSettingsViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    LanguageSettingsDelegate *delegate() const { return delegate_; }
    void setDelegate(LanguageSettingsDelegate *delegate) { delegate_ = delegate; }
    bool autoselectTargetLanguage() const { return autoselectTargetLanguage_; }
    void setAutoselectTargetLanguage(bool autoselect) { autoselectTargetLanguage_ = autoselect; }
    bool disabledTargetLanguage() const { return disabledTargetLanguage_; }
    void setDisabledTargetLanguage(bool disabled) { disabledTargetLanguage_ = disabled; }

    qint64 selectedMotherLanguage() const { return selectedMotherLanguage_; }
    qint64 selectedTargetLanguage() const { return selectedTargetLanguage_; }
    // Whether that drop-down's button shows a language; false for any number but 0 and 1.
    bool dropdownHasSelectedItem(int dropdown) const;
    // The drop-down being worked: 0 mother, 1 target.
    int currentDropdown() const { return currentDropdown_; }
    QList<AKLookupsItem> motherLanguageItems() const { return motherLanguageItems_; }
    QList<AKLookupsItem> targetLanguageItems() const { return targetLanguageItems_; }
    AKLookupsItem selectedMotherLanguageItem() const { return selectedMotherLanguageItem_; }
    AKLookupsItem selectedTargetLanguageItem() const { return selectedTargetLanguageItem_; }

    AKLookups *motherLanguageDropdownButton() const { return motherLanguageDropdownButton_; }
    AKLookups *targetLanguageDropdownButton() const { return targetLanguageDropdownButton_; }
    AKLookupsListViewController *motherLanguageDropdownList() const { return motherLanguageDropdownList_.get(); }
    AKLookupsListViewController *targetLanguageDropdownList() const { return targetLanguageDropdownList_.get(); }
    DefaultLabel *motherLanguageHeaderLabel() const { return motherLanguageHeaderLabel_; }
    DefaultLabel *targetLanguageHeaderLabel() const { return targetLanguageHeaderLabel_; }

    // AKLookupsDatasource
    QList<AKLookupsItem> lookupsItems(AKLookupsListViewController *list) override;
    AKLookupsItem lookupsSelectedItem(AKLookupsListViewController *list) override;
    // AKLookupsListDelegate
    void lookupsWillOpen(AKDropdownViewController *list) override;
    void lookups(AKLookupsListViewController *list, const AKLookupsItem &item) override;
    void lookupsWillClose(AKDropdownViewController *list) override;
    void lookupsDidClose(AKDropdownViewController *list) override;
    void lookupsDidCancel(AKDropdownViewController *list) override;

private:
    void initViews();
    // 0 mother, 1 target, 2 neither, by identity.
    int getDropdownForList(const AKDropdownViewController *list) const;
    AKLookups *dropdownButton(int dropdown) const;
    AKLookupsItem getItemById(qint64 lookupId, const QList<AKLookupsItem> &list) const;
    void disableItem(const AKLookupsItem &item, AKLookupsListViewController *list);
    // Shows the item as the choice of `currentDropdown` and disables it in the other list.
    void selectItem(const AKLookupsItem &item);
    void updateLocalizedTexts();
    void fadeContentInForDropdown(int dropdown);
    void fadeContentOutForDropdown(int dropdown);
    // Ids without a row in the languages table are left out. `localized`: the name in the mother
    // language, else the language's own name.
    static QList<AKLookupsItem> getLanguageItemsForIds(const QList<qint64> &ids, bool localized);
    DefaultLabel *getHeaderLabelFor(int dropdown, const QRectF &frame);
    std::shared_ptr<AKLookupsListViewController> createDropdownList();
    AKLookups *createDropdownButtonWithList(const std::shared_ptr<AKLookupsListViewController> &list, const QRectF &frame);
    // Ends the target title's pulse, its scale back at 1.
    void stopTargetTitlePulse();

    kit::ViewController *parentViewController_ = nullptr;
    LanguageSettingsDelegate *delegate_ = nullptr;
    bool autoselectTargetLanguage_ = false;
    bool disabledTargetLanguage_ = false;
    int currentDropdown_ = 0;
    qint64 selectedMotherLanguage_ = 0;
    qint64 selectedTargetLanguage_ = 0;
    QList<AKLookupsItem> motherLanguageItems_;
    QList<AKLookupsItem> targetLanguageItems_;
    AKLookupsItem selectedMotherLanguageItem_;
    AKLookupsItem selectedTargetLanguageItem_;
    QPointer<DefaultLabel> motherLanguageHeaderLabel_;
    QPointer<DefaultLabel> targetLanguageHeaderLabel_;
    QPointer<AKLookups> motherLanguageDropdownButton_;
    QPointer<AKLookups> targetLanguageDropdownButton_;
    std::shared_ptr<AKLookupsListViewController> motherLanguageDropdownList_;
    std::shared_ptr<AKLookupsListViewController> targetLanguageDropdownList_;
};
