#pragma once

#include "shell/SuperViewController.h"

#include "kit/controls/Button.h"
#include "kit/images/ImageView.h"
#include "kit/scrolling/TableView.h"
#include "kit/scrolling/TableViewDataSource.h"
#include "kit/scrolling/TableViewDelegate.h"
#include "kit/text/Label.h"

#include <QPointer>

// The about screen the settings open: a list of the app's information entries. Its one entry is
// the licence of the cloud speech service the spoken answers can use, named as the vendor names
// it (not translated), which opens the licence text. Main thread only.
class AboutViewController : public SuperViewController, public kit::TableViewDataSource, public kit::TableViewDelegate
{
    Q_OBJECT
public:
    // The list's one entry.
    static inline const QString kSpeechLicenceEntry = QStringLiteral("Nuance");

    AboutViewController();
    ~AboutViewController() override;

    void loadView() override;
    void viewDidLoad() override;

    int numberOfRowsInSection(kit::TableView *table, int section) override;
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath) override;
    double heightForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath) override;
    // Opens the licence text.
    void didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath) override;

    void onCloseClick();

    kit::Label *lblTitle() const { return lblTitle_; }
    kit::Button *btnClose() const { return btnClose_; }
    kit::TableView *tableView() const { return tableView_; }
    kit::ImageView *imageViewBackground() const { return imageViewBackground_; }
    kit::View *imageViewSeparator() const { return imageViewSeparator_; }

private:
    QPointer<kit::Label> lblTitle_;
    QPointer<kit::Button> btnClose_;
    QPointer<kit::TableView> tableView_;
    QPointer<kit::ImageView> imageViewBackground_;
    QPointer<kit::View> imageViewSeparator_;
};
