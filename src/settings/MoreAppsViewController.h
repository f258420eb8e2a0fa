#pragma once

#include "settings/MoreAppsTableViewCell.h"
#include "store/AppInfo.h"

#include "kit/controls/Button.h"
#include "kit/images/ImageView.h"
#include "kit/screens/ViewController.h"
#include "kit/scrolling/TableView.h"
#include "kit/scrolling/TableViewDataSource.h"
#include "kit/scrolling/TableViewDelegate.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"

#include <QList>
#include <QPointer>

// The maker's other apps, one per target language, opened from the settings list: each row has
// the language's app icon and name and a button to the app's store page. The stored list shows at
// once and the server's fresh one replaces it when it comes; without an answer the stored one stays.
// Laid out in code per device. Main thread only.
class MoreAppsViewController : public kit::ViewController,
                               public MoreAppsDelegate,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate
{
    Q_OBJECT
public:
    MoreAppsViewController();
    ~MoreAppsViewController() override;

    void loadView() override;
    void viewDidLoad() override;

    // The apps shown, in the order the list has them.
    const QList<AppInfo> &appsInfo() const { return appsInfo_; }
    // Keeps the apps of offered target languages and reloads the list.
    void setAppsInfo(const QList<AppInfo> &apps);

    // The close button: dismisses the screen.
    void onCloseClick();
    // Opens the app's store page outside the app.
    void onApplicationRedirect(const QString &appId, kit::ActivityIndicatorView *indicator, kit::Button *button) override;

    int numberOfRowsInSection(kit::TableView *, int section) override;
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *tableView, const kit::IndexPath &indexPath) override;
    double heightForRowAtIndexPath(kit::TableView *, const kit::IndexPath &) override;

    kit::Label *labelHeaderTitle() const { return labelHeaderTitle_; }
    kit::Button *buttonClose() const { return buttonClose_; }
    kit::TableView *tableViewApps() const { return tableViewApps_; }

private:
    QList<AppInfo> appsInfo_;
    QPointer<kit::ImageView> background_;
    QPointer<kit::View> viewHeader_;
    QPointer<kit::Label> labelHeaderTitle_;
    QPointer<kit::Button> buttonClose_;
    QPointer<kit::TableView> tableViewApps_;
};
