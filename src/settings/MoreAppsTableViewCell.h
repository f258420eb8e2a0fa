#pragma once

#include "kit/controls/ActivityIndicatorView.h"
#include "kit/controls/Button.h"
#include "kit/images/ImageView.h"
#include "kit/scrolling/TableViewCell.h"
#include "kit/text/Label.h"

#include <QPointer>
#include <QString>

class AppInfo;

// Told when a row's store button is tapped.
class MoreAppsDelegate
{
public:
    virtual ~MoreAppsDelegate() = default;
    // `appId` is the app's store id as decimal text; the row's indicator and button come along.
    virtual void onApplicationRedirect(const QString &appId, kit::ActivityIndicatorView *indicator, kit::Button *button) = 0;
};

// One of the maker's other apps: the app icon of its language, the language's name in the mother
// language and the green "free" button to the app's store page. Laid out in code per device.
// Main thread only.
class MoreAppsTableViewCell : public kit::TableViewCell
{
    Q_OBJECT
public:
    // The green of the store button.
    static QColor buttonColor() { return QColor(48, 191, 88); }

    explicit MoreAppsTableViewCell(const QString &reuseIdentifier = QString());
    ~MoreAppsTableViewCell() override;

    // The row's height on this device: 100 on a pad, 80 on a phone.
    static double rowHeight();

    // Fills the row from the app's language and id.
    void setAppInfo(const AppInfo &appInfo);
    int appId() const { return appId_; }

    // Not owned; the list outlives its rows.
    MoreAppsDelegate *delegate() const { return delegate_; }
    void setDelegate(MoreAppsDelegate *delegate) { delegate_ = delegate; }

    // The store button's action.
    void onRedirectClick();

    kit::ImageView *imageViewIcon() const { return imageViewIcon_; }
    kit::Label *labelAppName() const { return labelAppName_; }
    kit::Button *buttonRedirect() const { return buttonRedirect_; }
    kit::ActivityIndicatorView *activityIndicatorLoading() const { return activityIndicatorLoading_; }

private:
    QPointer<kit::ImageView> imageViewIcon_;
    QPointer<kit::Label> labelAppName_;
    QPointer<kit::Button> buttonRedirect_;
    QPointer<kit::ActivityIndicatorView> activityIndicatorLoading_;
    MoreAppsDelegate *delegate_ = nullptr;
    int appId_ = 0;
};
