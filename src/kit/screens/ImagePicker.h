#pragma once

#include "kit/images/Image.h"
#include "kit/services/ServiceRecord.h"

#include <QString>
#include <functional>

namespace kit {

class ViewController;

// Lets the learner pick a picture for a screen. The library is a file dialog for pictures; the
// desktop has no camera, so that source is never available. Tests put a handler in the dialog's
// place that names the file picked. Each presentation is recorded ("present" with the source).
class ImagePicker : public ServiceRecord
{
public:
    enum class SourceType { PhotoLibrary, Camera };
    // The picked picture as it was (unedited); a null image when the learner cancelled or the file
    // could not be read (`error` then says why, empty for a cancel).
    using Completion = std::function<void(const Image &image, const QString &error)>;
    // Tests: the path of the file the learner picks; an empty path cancels.
    using Handler = std::function<QString(SourceType source)>;

    static ImagePicker &shared();

    static bool isSourceTypeAvailable(SourceType source);
    // Shows the picker over `presenting`; the completion runs on the main queue, never inside the
    // call. An unavailable source completes at once as a cancel, with the reason as the error.
    void present(SourceType source, ViewController *presenting, Completion completion);
    void setHandler(Handler handler);

private:
    ImagePicker() = default;
    void startAfresh() override { handler_ = nullptr; }
    Handler handler_;
};

} // namespace kit
