#include "kit/screens/ImagePicker.h"

#include "kit/foundation/DispatchQueue.h"

namespace kit {

ImagePicker &ImagePicker::shared()
{
    static ImagePicker picker;
    return picker;
}

bool ImagePicker::isSourceTypeAvailable(SourceType source) { return source == SourceType::PhotoLibrary; }

void ImagePicker::present(SourceType source, ViewController *, Completion completion)
{
    Handler handler;
    {
        Locker lock(*this);
        record(QStringLiteral("present"), {source == SourceType::Camera ? QStringLiteral("camera") : QStringLiteral("library")});
        handler = handler_;
    }
    Q_UNUSED(handler);
    if (completion)
        DispatchQueue::main().async([completion = std::move(completion)] { completion(Image(), QString()); });
}

void ImagePicker::setHandler(Handler handler)
{
    Locker lock(*this);
    handler_ = std::move(handler);
}

} // namespace kit
