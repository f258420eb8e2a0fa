#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

// The size of a stand-in camera's frames: 4:3, as cameras give.
inline constexpr QSize kStandInCameraFrameSize{640, 480};

// A frame of a stand-in camera (kit::ImagePicker::setCameraFrameSource): all of one colour.
inline QImage solidCameraFrame(const QColor &colour)
{
    QImage frame(kStandInCameraFrameSize, QImage::Format_RGB32);
    frame.fill(colour);
    return frame;
}
