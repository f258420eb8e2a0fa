#pragma once

#include "kit/images/Image.h"
#include "kit/services/ServiceRecord.h"

#include <QImage>
#include <QString>
#include <functional>

namespace kit {

class ViewController;

// Lets the learner pick a picture for a screen. The library is a file dialog for pictures; the
// camera is a camera screen presented over the presenting screen, fed by the machine's video input,
// and available only when there is one. Tests put a handler in the dialog's place that names the
// file picked, and a frame source in the video input's place. Each presentation is recorded
// ("present" with the source).
class ImagePicker : public ServiceRecord
{
public:
    enum class SourceType { PhotoLibrary, Camera };
    // The picked picture as it was (unedited); a null image when the learner cancelled or the file
    // could not be read (`error` then says why, empty for a cancel).
    using Completion = std::function<void(const Image &image, const QString &error)>;
    // Tests: the path of the file the learner picks; an empty path cancels.
    using Handler = std::function<QString(SourceType source)>;
    // Tests: the camera's next frame, asked for at the camera's frame rate on the kit clock; a null
    // image delivers none.
    using FrameSource = std::function<QImage()>;

    static ImagePicker &shared();

    // The library always; the camera when the machine has a video input or a test set a frame source.
    static bool isSourceTypeAvailable(SourceType source);
    // Shows the picker over `presenting` (the camera without one: over the key window's top screen);
    // the completion runs on the main queue, never inside the call. An unavailable source completes
    // at once as a cancel, with the reason as the error.
    void present(SourceType source, ViewController *presenting, Completion completion);
    void setHandler(Handler handler);
    // A stand-in camera: while set, the camera is available and its screen shows these frames.
    void setCameraFrameSource(FrameSource source);

private:
    ImagePicker() = default;
    void startAfresh() override
    {
        handler_ = nullptr;
        frameSource_ = nullptr;
    }
    void presentCamera(ViewController *presenting, FrameSource source, Completion completion);
    Handler handler_;
    FrameSource frameSource_;
};

} // namespace kit
