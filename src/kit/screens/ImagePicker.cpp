/*
 * Gets one picture for a caller, either from a file dialog or from a camera screen, and reports it
 * through a completion. present copies the handler and frame source under the lock, checks that
 * the source is available, then branches: the library path asks for a file name in a block on the
 * main queue and decodes that file, while the camera path presents a CameraViewController that
 * answers for itself. Refusals go through completeLater, which answers after present has returned.
 */
#include "kit/screens/ImagePicker.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/screens/CameraViewController.h"
#include "kit/screens/ViewController.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"

#include <QCameraDevice>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageReader>
#include <QMediaDevices>
#include <QPointer>
#include <QStandardPaths>

namespace kit {

namespace {

void completeLater(ImagePicker::Completion completion, const Image &image, const QString &error)
{
    if (completion)
        DispatchQueue::main().async([completion = std::move(completion), image, error] { completion(image, error); });
}

// The picture in the file, or why there is none.
Image readPicture(const QString &path, QString *error)
{
    QImageReader reader(path);
    reader.setAutoTransform(true); // as the photo was taken, not as the sensor stored it
    const QImage pixels = reader.read();
    if (pixels.isNull()) {
        *error = QStringLiteral("the picture could not be read: %1").arg(reader.errorString());
        return Image();
    }
    return Image(pixels);
}

// The window to show the file dialog over: the presenting screen's, else the key window.
QWidget *dialogParent(ViewController *presenting)
{
    if (presenting) {
        // A screen whose view is in no window falls back to its host window. The screen itself may
        // be null here, because it can be destroyed before the block that asks runs.
        if (Window *window = presenting->view()->window())
            return window;
        if (Window *window = presenting->hostWindow())
            return window;
    }
    return Window::keyWindow();
}

// The screen to show the camera over when the caller names none: the top of the key window's chain.
ViewController *cameraPresenter(ViewController *presenting)
{
    if (presenting)
        return presenting;
    Window *window = Window::keyWindow();
    ViewController *top = window ? window->rootViewController() : nullptr;
    // A screen that already presents refuses another presentation, so the walk goes to the end of
    // the chain.
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

} // namespace

ImagePicker &ImagePicker::shared()
{
    static ImagePicker picker;
    return picker;
}

bool ImagePicker::isSourceTypeAvailable(SourceType source)
{
    if (source == SourceType::PhotoLibrary)
        return true;
    {
        ImagePicker &picker = shared();
        Locker lock(picker);
        if (picker.frameSource_)
            return true;
    }
    return !QMediaDevices::videoInputs().isEmpty();
}

void ImagePicker::present(SourceType source, ViewController *presenting, Completion completion)
{
    Handler handler;
    FrameSource frames;
    {
        // Copied under the lock, so a handler or source set later affects the next presentation
        // and not this one. The block ends before isSourceTypeAvailable, which takes the same lock
        // again.
        Locker lock(*this);
        record(QStringLiteral("present"), {source == SourceType::Camera ? QStringLiteral("camera") : QStringLiteral("library")});
        handler = handler_;
        frames = frameSource_;
    }
    // Only the camera can be unavailable, since the library is reported available unconditionally,
    // so the one message fits.
    if (!isSourceTypeAvailable(source)) {
        completeLater(std::move(completion), Image(), QStringLiteral("this device has no camera"));
        return;
    }
    if (source == SourceType::Camera) {
        presentCamera(presenting, std::move(frames), std::move(completion));
        return;
    }
    // The dialog (or the test's handler) answers after this call returns, as a picker would.
    const QPointer<ViewController> screen = presenting;
    DispatchQueue::main().async([handler, screen, source, completion = std::move(completion)] {
        const auto complete = [&completion](const Image &image, const QString &error) {
            if (completion)
                completion(image, error);
        };
        QString path;
        // Camera requests have returned above, so the handler is asked for the library alone.
        if (handler) {
            path = handler(source);
        } else {
            // getOpenFileName does not return until the dialog is closed, which nobody could do on
            // these platforms.
            const QString platform = QGuiApplication::platformName();
            if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
                complete(Image(), QStringLiteral("no display to show the picture library on"));
                return;
            }
            path = QFileDialog::getOpenFileName(dialogParent(screen.data()), QStringLiteral("Choose a picture"),
                                                QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                                QStringLiteral("Pictures (*.png *.jpg *.jpeg *.gif *.bmp *.webp)"));
        }
        // The dialog returns an empty path when dismissed without a choice, and a handler can do
        // the same; both count as a cancel, with no error text.
        if (path.isEmpty()) {
            complete(Image(), QString());
            return;
        }
        QString error;
        const Image image = readPicture(path, &error);
        complete(image, error);
    });
}

void ImagePicker::presentCamera(ViewController *presenting, FrameSource source, Completion completion)
{
    ViewController *presenter = cameraPresenter(presenting);
    if (!presenter || !presenter->hostWindow()) {
        completeLater(std::move(completion), Image(), QStringLiteral("no screen to show the camera over"));
        return;
    }
    // The completion is copied rather than moved, because the refusal below still needs it.
    auto camera = std::make_shared<CameraViewController>(std::move(source), completion);
    presenter->presentViewController(camera, true);
    // Refused (the presenter already presents, or another transition runs): the camera never
    // shows, so its completion never runs; this one answers instead.
    if (!camera->presentingViewController())
        completeLater(std::move(completion), Image(), QStringLiteral("the camera could not be shown over this screen now"));
}

void ImagePicker::setCameraFrameSource(FrameSource source)
{
    Locker lock(*this);
    frameSource_ = std::move(source);
}

void ImagePicker::setHandler(Handler handler)
{
    Locker lock(*this);
    handler_ = std::move(handler);
}

} // namespace kit
