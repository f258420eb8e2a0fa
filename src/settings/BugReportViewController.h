#pragma once

#include "settings/records/BugReport.h"

#include "kit/screens/ViewController.h"
#include "kit/views/View.h"

#include <QPointer>
#include <optional>

// The form that reports a problem with an exercise, laid over the exercise's area of the lesson
// page that opened it.
class BugReportViewController : public kit::ViewController
{
    Q_OBJECT
public:
    // A form over `view` (the lesson page's exercise area).
    static std::shared_ptr<BugReportViewController> initOverView(kit::View *view);

    kit::View *overView() const { return overView_; }
    const std::optional<BugReport> &bugReport() const { return bugReport_; }
    void setBugReport(const BugReport &report) { bugReport_ = report; }

    void viewDidLoad() override;

private:
    QPointer<kit::View> overView_;
    std::optional<BugReport> bugReport_;
};
