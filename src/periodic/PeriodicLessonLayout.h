#pragma once

#include "toolkit/foundation/IOUtilitiesGlobals.h"

#include <QRectF>
#include <QSizeF>

// Where the periodic-lesson popup's parts stand on each device class (pad, phone, small phone).
// `popup` is in the screen's coordinates; `upper` and `lower` in the popup's; the calendar, strip
// and top-bar buttons in the upper half's; the panels' parts in the lower half's.
struct PeriodicLessonLayout
{
    QRectF popup;
    QRectF upper;
    QRectF lower;
    double tabHeight = 0;
    double topBar = 0;
    // Upper half.
    QRectF calendar;
    QRectF previousMonthButton;
    QRectF todayButton;
    QRectF notificationsButton;
    double stripWidth = 0;
    // The week ring's side; its square is two points wider.
    double ringSide = 0;
    // Lower half.
    QRectF header;
    QRectF actionButton;
    double countdownTop = 0;
    double countdownTopWithoutLast = 0;
    double countdownBlockHeight = 0;
    QRectF inactiveText;
    QRectF weekCalendar;
    QRectF loadingBar;

    static PeriodicLessonLayout forScreen(const QSizeF &screen)
    {
        auto by = [](double pad, double phone, double phone4) { return IOUtilitiesGlobals::getValueByDeviceForPad(pad, phone, phone4); };
        PeriodicLessonLayout m;
        const double width = std::min(by(600, 308, 308), screen.width() - 12);
        const double height = std::min(by(880, 548, 464), screen.height() - 16);
        m.popup = QRectF((screen.width() - width) / 2, (screen.height() - height) / 2, width, height);
        m.tabHeight = by(56, 44, 40);
        m.topBar = by(48, 34, 32);
        const double lowerHeight = by(250, 170, 160);
        m.upper = QRectF(0, 0, width, height - m.tabHeight - lowerHeight);
        m.lower = QRectF(0, m.upper.bottom(), width, lowerHeight);

        m.ringSide = by(36, 24, 24);
        m.stripWidth = m.ringSide + 2 + by(16, 10, 10);
        m.calendar = QRectF(0, m.topBar, width - m.stripWidth, m.upper.height() - m.topBar - 4);
        const double buttonHeight = m.topBar - by(14, 10, 10);
        const double inset = (m.topBar - buttonHeight) / 2;
        m.previousMonthButton = QRectF(by(10, 6, 6), inset, buttonHeight * 1.2, buttonHeight);
        m.todayButton = QRectF(m.previousMonthButton.right() + by(10, 6, 6), inset, by(100, 64, 64), buttonHeight);
        const double bell = m.topBar * 0.62;
        m.notificationsButton = QRectF(width - m.topBar - bell - by(6, 2, 2), (m.topBar - bell) / 2, bell, bell);

        const QSizeF button(by(260, 180, 180), by(56, 40, 36));
        m.actionButton = QRectF((width - button.width()) / 2, lowerHeight - button.height() - by(28, 16, 12), button.width(), button.height());
        m.header = QRectF(10, by(16, 8, 6), width - 20, by(70, 50, 46));
        m.countdownTop = by(19, 38, 38);
        m.countdownTopWithoutLast = by(41, 49, 49);
        m.countdownBlockHeight = m.actionButton.top() - m.countdownTop - 4;
        m.inactiveText = QRectF(10, 2, width - 20, by(52, 34, 34));
        m.weekCalendar = QRectF(4, m.inactiveText.bottom(), width - 8, m.actionButton.top() - m.inactiveText.bottom() - 4);
        const double barHeight = by(12, 8, 8);
        m.loadingBar = QRectF(width * 0.15, (m.header.bottom() + m.actionButton.top() - barHeight) / 2, width * 0.7, barHeight);
        return m;
    }
};
