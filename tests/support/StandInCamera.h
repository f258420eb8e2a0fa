#pragma once

#include "store/MultiLang.h"

#include "kit/screens/AlertView.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QStringList>

// The size of a stand-in camera's frames: 4:3, as cameras give.
inline constexpr QSize kStandInCameraFrameSize{640, 480};

// A frame of a stand-in camera (kit::ImagePicker::setCameraFrameSource): all of one colour.
inline QImage solidCameraFrame(const QColor &colour)
{
    QImage frame(kStandInCameraFrameSize, QImage::Format_RGB32);
    frame.fill(colour);
    return frame;
}

// The titles of a sheet's buttons, top to bottom.
inline QStringList sheetButtonTitles(const kit::AlertView &sheet)
{
    QStringList titles;
    for (int i = 0; i < sheet.numberOfButtons(); ++i)
        titles << sheet.buttonTitleAtIndex(i);
    return titles;
}

// The photo sheet's buttons: "Take photo" only where the machine has a camera.
inline QStringList photoSheetTitles(bool camera)
{
    QStringList titles{MultiLang::localizedStringForKey(QStringLiteral("ACCOUNT_CHOOSE_PHOTO")),
                       MultiLang::localizedStringForKey(QStringLiteral("MESSAGE_CANCEL"))};
    if (camera)
        titles.prepend(MultiLang::localizedStringForKey(QStringLiteral("ACCOUNT_TAKE_PHOTO")));
    return titles;
}
