#pragma once

#include "kit/images/Image.h"

#include <QString>
#include <QtGlobal>

#include <memory>

class AKDropdownViewController;
class AKLookupsListViewController;

// An item a drop-down can show: an id, a title and a round picture.
class AKLookupsCapableItem
{
public:
    virtual ~AKLookupsCapableItem() = default;

    virtual qint64 lookupId() const = 0;
    virtual void setLookupId(qint64 lookupId) = 0;
    virtual QString lookupTitle() const = 0;
    virtual void setLookupTitle(const QString &title) = 0;
    virtual kit::Image lookupImage() const = 0;
    virtual void setLookupImage(const kit::Image &image) = 0;
};

using AKLookupsItem = std::shared_ptr<AKLookupsCapableItem>;

// An item that holds its three values.
class AKLookupsBasicItem : public AKLookupsCapableItem
{
public:
    AKLookupsBasicItem(qint64 lookupId, const QString &title, const kit::Image &image)
        : lookupId_(lookupId), lookupTitle_(title), lookupImage_(image)
    {
    }

    qint64 lookupId() const override { return lookupId_; }
    void setLookupId(qint64 lookupId) override { lookupId_ = lookupId; }
    QString lookupTitle() const override { return lookupTitle_; }
    void setLookupTitle(const QString &title) override { lookupTitle_ = title; }
    kit::Image lookupImage() const override { return lookupImage_; }
    void setLookupImage(const kit::Image &image) override { lookupImage_ = image; }

private:
    qint64 lookupId_ = 0;
    QString lookupTitle_;
    kit::Image lookupImage_;
};

// Where a list takes its items and the chosen one from; asked at every opening.
class AKLookupsDatasource
{
public:
    virtual ~AKLookupsDatasource() = default;

    virtual QList<AKLookupsItem> lookupsItems(AKLookupsListViewController *list) = 0;
    // Null: nothing chosen.
    virtual AKLookupsItem lookupsSelectedItem(AKLookupsListViewController *list) = 0;
};

// Told of a drop-down panel's opening and closing; every member may be left as it is.
class AKLookupsDelegate
{
public:
    virtual ~AKLookupsDelegate() = default;

    virtual void lookupsWillOpen(AKDropdownViewController *) {}
    virtual void lookupsDidOpen(AKDropdownViewController *) {}
    virtual void lookupsWillClose(AKDropdownViewController *) {}
    virtual void lookupsDidClose(AKDropdownViewController *) {}
    // After a tap outside the panel closed it.
    virtual void lookupsDidCancel(AKDropdownViewController *) {}
};

// A list's delegate also hears of the tapped item; the list stays open: the delegate closes it.
class AKLookupsListDelegate : public AKLookupsDelegate
{
public:
    virtual void lookups(AKLookupsListViewController *list, const AKLookupsItem &item) = 0;
};
