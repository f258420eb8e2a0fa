#pragma once

#include "shell/SuperViewController.h"
#include "store/MultiLang.h"

#include "kit/controls/Button.h"
#include "kit/controls/ProgressView.h"
#include "kit/scrolling/TableView.h"
#include "kit/scrolling/TableViewDataSource.h"
#include "kit/scrolling/TableViewDelegate.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"

#include <QPointer>
#include <memory>

class ResourcesDownloader;
namespace kit {
class AlertView;
}

// Every category of the course in the mother language, one row each: a tap downloads (again) the
// category's pictures and audio in the target language behind the progress alert, whose Cancel
// stops it. The screen owns its own downloader; the downloader reports and shows a failure
// itself, so the screen shows nothing but the alert. The category that ships with the app cannot
// be tapped. Laid out in code per device. Main thread only.
class CategoriesResourcesViewController : public SuperViewController, public kit::TableViewDataSource, public kit::TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr double kRowHeightPad = 60;
    static constexpr double kRowHeightPhone = 40;

    CategoriesResourcesViewController();
    ~CategoriesResourcesViewController() override;

    void loadView() override;
    void viewDidLoad() override;

    // Builds the progress alert once; it is shown and closed for every download.
    void createResourcesDownloadProgressAlert();
    // Back: dismisses the screen.
    void onCloseClick();

    // --- The list.
    int numberOfRowsInSection(kit::TableView *tableView, int section) override;
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *tableView, const kit::IndexPath &indexPath) override;
    double heightForRowAtIndexPath(kit::TableView *tableView, const kit::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView *tableView, const kit::IndexPath &indexPath) override;

    // --- State and views (tests and screenshots).
    ResourcesDownloader &resourcesDownloader() const { return *resourcesDownloader_; }
    const SQLRows &categoryList() const { return categoryList_; }
    const std::shared_ptr<kit::AlertView> &progressAlert() const { return progressAlert_; }
    kit::ProgressView *progressBar() const { return progressBar_; }
    kit::Label *progressViewLabel() const { return progressViewLabel_; }
    kit::Label *labelTitle() const { return labelTitle_; }
    kit::TableView *tableView() const { return tableView_; }
    kit::Button *buttonBack() const { return buttonBack_; }
    // The label showing a row's category name, or nullptr when the row has no cell on screen.
    kit::Label *nameLabelForRow(int row) const;

private:
    std::unique_ptr<ResourcesDownloader> resourcesDownloader_;
    SQLRows categoryList_;
    std::shared_ptr<kit::AlertView> progressAlert_;
    QPointer<kit::ProgressView> progressBar_;
    QPointer<kit::Label> progressViewLabel_;
    QPointer<kit::Label> labelTitle_;
    QPointer<kit::TableView> tableView_;
    QPointer<kit::Button> buttonBack_;
    QPointer<kit::View> imageViewBackground_;
    QPointer<kit::View> imageViewSeparator_;
};
