/*
 * Builds the waiting alert in one pass: a fixed 280 by 100 container takes the label and the bar
 * and becomes the alert's content view. The returned struct shares the alert and gives plain
 * pointers to the two views, through which the owner can change the text and the progress.
 */
#include "toolkit/controls/ResourcesDownloadProgressAlert.h"

#include "store/MultiLang.h"

#include "kit/controls/ProgressView.h"
#include "kit/layers/Layer.h"
#include "kit/screens/AlertView.h"
#include "kit/text/Label.h"

ResourcesDownloadProgressAlert ResourcesDownloadProgressAlert::make(const QFont &labelFont, kit::AlertViewDelegate *delegate,
                                                                    std::function<void()> cancelled)
{
    auto *container = new kit::View(QRectF(0, 0, 280, 100));
    container->setBackgroundColor(Qt::transparent);
    container->layer()->setCornerRadius(5);
    container->layer()->setBorderWidth(0);

    ResourcesDownloadProgressAlert built;
    built.label = new kit::Label(QRectF(0, 20, 280, 25));
    built.label->setTextAlignment(kit::TextAlignment::Center);
    built.label->setFont(labelFont);
    built.label->setText(MultiLang::localizedStringForKey(QStringLiteral("IAP_PLEASE_WAIT")));
    container->addSubview(built.label);

    // 40 points stay free on each side (40 + 200 + 40 = 280), and the bar starts 20 below the
    // label's lower edge at 45.
    built.bar = new kit::ProgressView(kit::ProgressView::Style::Default, QRectF(40, 65, 200, 20));
    container->addSubview(built.bar);

    // The desktop has no tilt: the alert stays where it is shown.
    built.alert = kit::AlertView::make(QString(), QString());
    built.alert->setContentView(container);
    built.alert->addButtonWithTitle(QStringLiteral("Cancel"), kit::AlertView::ButtonStyle::Cancel);
    built.alert->setDelegate(delegate);
    // The alert tells its delegate before its handler.
    kit::ProgressView *bar = built.bar; // the alert owns it, and this handler
    // The handler captures the bar and not the shared alert: an alert held by its own handler
    // would keep itself alive.
    built.alert->setClickedHandler([cancelled = std::move(cancelled), bar](int) {
        if (cancelled)
            cancelled();
        bar->setProgress(0);
    });
    return built;
}
