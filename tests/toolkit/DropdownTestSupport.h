#pragma once

// A host screen for the drop-down tests: one drop-down button on a blue screen
// over a list of language-like items, acting as the language drop-downs do (a choice is shown on
// the button and closes the list; a cancel turns the arrow back), and recording what it hears.

#include "toolkit/controls/AKLookups.h"
#include "toolkit/controls/AKLookupsListViewController.h"
#include "toolkit/controls/AKLookupsProtocols.h"

#include "kit/images/Image.h"
#include "kit/screens/ViewController.h"
#include "kit/views/View.h"

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <memory>

// Round language pictures of the app's art, in the order the items take them.
inline const QStringList &dropdownTestPictureNames()
{
    static const QStringList names{
        QStringLiteral("english"), QStringLiteral("german"), QStringLiteral("french"), QStringLiteral("italian"),
        QStringLiteral("dutch"), QStringLiteral("danish"), QStringLiteral("czech"), QStringLiteral("croatian"),
        QStringLiteral("chinese"), QStringLiteral("bulgarian"), QStringLiteral("brazilian"), QStringLiteral("bengali"),
        QStringLiteral("arabic"), QStringLiteral("american"), QStringLiteral("afrikaans"), QStringLiteral("finnish"),
        QStringLiteral("greek"), QStringLiteral("hebrew"), QStringLiteral("hindi"), QStringLiteral("hungarian"),
        QStringLiteral("indonesian"), QStringLiteral("japanese")};
    return names;
}

// Items with ids 1..count, titled "Language <id>", unless ids are given.
inline QList<AKLookupsItem> makeDropdownTestItems(int count, const QList<qint64> &ids = {})
{
    QList<AKLookupsItem> items;
    const QStringList &pictures = dropdownTestPictureNames();
    for (int i = 0; i < (ids.isEmpty() ? count : int(ids.size())); ++i) {
        const qint64 id = ids.isEmpty() ? i + 1 : ids[i];
        items.append(std::make_shared<AKLookupsBasicItem>(id, QStringLiteral("Language %1").arg(id),
                                                        kit::Image::named(pictures[i % pictures.size()])));
    }
    return items;
}

class DropdownHostScreen : public kit::ViewController, public AKLookupsDatasource, public AKLookupsListDelegate
{
public:
    static constexpr double kButtonHeight = 44;
    static constexpr double kSideMargin = 10;
    static constexpr double kBottomMargin = 10;

    explicit DropdownHostScreen(double buttonY) : buttonY_(buttonY) {}

    void viewDidLoad() override
    {
        kit::ViewController::viewDidLoad();
        view()->setBackgroundColor(QColor(38, 112, 207));
        list = std::make_shared<AKLookupsListViewController>(this);
        list->setDataSource(this);
        list->setListDelegate(this);
        list->setTopMargin(0);
        list->setBottomMargin(kBottomMargin);
        button = new AKLookups(list, QRectF(kSideMargin, buttonY_, view()->bounds().width() - 2 * kSideMargin, kButtonHeight));
        button->setTitleColor(Qt::white);
        button->setBackgroundColor(QColor(0, 0, 0, 26));
        button->layer()->setCornerRadius(4);
        button->setArrowPosition(AKLookups::ArrowRight);
        view()->addSubview(button);
    }

    // The item of an id among `items`, or null.
    AKLookupsItem itemWithId(qint64 id) const
    {
        for (const AKLookupsItem &item : items)
            if (item->lookupId() == id)
                return item;
        return nullptr;
    }

    QList<AKLookupsItem> lookupsItems(AKLookupsListViewController *) override { return items; }
    AKLookupsItem lookupsSelectedItem(AKLookupsListViewController *) override { return selected; }

    void lookupsWillOpen(AKDropdownViewController *) override { heard << QStringLiteral("willOpen"); }
    void lookupsDidOpen(AKDropdownViewController *) override { heard << QStringLiteral("didOpen"); }
    void lookupsWillClose(AKDropdownViewController *) override { heard << QStringLiteral("willClose"); }
    void lookupsDidClose(AKDropdownViewController *) override { heard << QStringLiteral("didClose"); }
    void lookupsDidCancel(AKDropdownViewController *) override
    {
        heard << QStringLiteral("didCancel");
        button->closeAnimation();
    }
    void lookups(AKLookupsListViewController *, const AKLookupsItem &item) override
    {
        heard << QStringLiteral("chose %1").arg(item->lookupId());
        selected = item;
        button->selectItem(item);
        button->closeLookup();
    }

    QList<AKLookupsItem> items;
    AKLookupsItem selected;
    std::shared_ptr<AKLookupsListViewController> list;
    QPointer<AKLookups> button;
    QStringList heard;

private:
    double buttonY_;
};
