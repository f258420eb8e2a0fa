#pragma once

// The alerts on screen, as tests read and close them.

#include "kit/screens/AlertView.h"

#include <QString>
#include <QStringList>

// The messages of the alerts on screen, the one on top last.
inline QStringList alertMessages()
{
    QStringList messages;
    for (const auto &alert : kit::AlertView::visibleAlerts())
        messages << alert->message();
    return messages;
}

// The message of the alert on top; a null string without one.
inline QString alertMessage()
{
    const auto alerts = kit::AlertView::visibleAlerts();
    return alerts.empty() ? QString() : alerts.back()->message();
}

// The title of the alert on top; a null string without one.
inline QString alertTitle()
{
    const auto alerts = kit::AlertView::visibleAlerts();
    return alerts.empty() ? QString() : alerts.back()->title();
}

// Closes every alert on screen with its first button, without animation.
inline void dismissAlerts()
{
    for (const auto &alert : kit::AlertView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(0, false);
}
