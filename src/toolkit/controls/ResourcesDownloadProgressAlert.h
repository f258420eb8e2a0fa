#pragma once

#include <QFont>
#include <functional>
#include <memory>

namespace kit {
class AlertView;
class AlertViewDelegate;
class Label;
class ProgressView;
} // namespace kit

// The alert that covers a screen while a category's pictures and audio (or a daily lesson) load:
// "IAP_PLEASE_WAIT" above a progress bar, and one "Cancel" button. The home screen and the lessons
// tab show the same one. The alert owns its views; the pointers stay valid while it lives.
struct ResourcesDownloadProgressAlert
{
    std::shared_ptr<kit::AlertView> alert;
    kit::Label *label = nullptr;
    kit::ProgressView *bar = nullptr;

    // `labelFont`: the screen's font for the label. A tap on "Cancel" tells `delegate` (may be null)
    // first, then runs `cancelled` and puts the bar back to 0 for the next download; the alert then
    // closes itself.
    static ResourcesDownloadProgressAlert make(const QFont &labelFont, kit::AlertViewDelegate *delegate,
                                               std::function<void()> cancelled);
};
