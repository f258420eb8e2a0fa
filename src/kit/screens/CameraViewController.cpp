/*
 * Shows live pictures from a camera, freezes one for review and hands the result out through a
 * completion. Frames are either polled from a frame source by a repeating timer or pushed by a
 * video sink through a mutex-guarded slot onto the main queue; both paths end in showFrame, which
 * stores the latest frame and repaints the preview unless a still is under review. The shutter and
 * Retake switch between the live and review states held in reviewing_. Cancel, Use Photo and
 * camera failures all go through finish, which stops the frames, leaves the screen and then
 * reports.
 */
#include "kit/screens/CameraViewController.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/Timer.h"
#include "kit/images/ImageView.h"
#include "kit/text/Font.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMutex>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>

namespace kit {

namespace {
// The status bar's height above the top bar's buttons, and the top bar's own.
constexpr double kCameraStatusHeight = 20;
constexpr double kCameraTopBarHeight = 44;
const QColor kCameraBarColour(0, 0, 0);

double cameraBottomBarHeight() { return Device::isPad() ? 120 : 96; }
double cameraShutterSide() { return Device::isPad() ? 76 : 66; }

// The shutter: a white disc inside a white ring, drawn at the screen's scale.
Image cameraShutterImage(double side)
{
    // The bitmap is sized in device pixels while the painter is scaled to match, so the geometry
    // below stays in points: at scale 2 a side of 66 fills 132 pixels.
    const double scale = Device::scale();
    QImage pixels(QSize(int(side * scale), int(side * scale)), QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    // For a side of 66 the ring is 4.125 wide. A pen is centred on its path, so the first circle
    // is inset by half of that to keep the stroke inside the image; the disc starts 8.25 in,
    // leaving a clear band as wide as the ring between them.
    const double ring = side / 16;
    painter.setPen(QPen(Qt::white, ring));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(0, 0, side, side).adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const double gap = ring * 2;
    painter.drawEllipse(QRectF(0, 0, side, side).adjusted(gap, gap, -gap, -gap));
    painter.end();
    return Image(pixels, scale);
}

// A bar button: a white title without a background.
Button *cameraTextButton(const QString &title, const QRectF &frame, Control::ContentHorizontalAlignment alignment)
{
    auto *button = new Button(frame);
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setTitleColor(QColor(255, 255, 255, 128), Control::Highlighted);
    button->titleLabel()->setFont(Font::systemFont(Device::isPad() ? 19 : 17));
    button->setContentHorizontalAlignment(alignment);
    return button;
}
} // namespace

// The newest frame of the video input, handed from the sink's thread to the main thread; only the
// newest counts, so frames that arrive while one waits replace it instead of queueing.
struct CameraViewController::FrameSlot
{
    QMutex mutex;
    QVideoFrame frame;
    // True while a block that will take the frame waits on the main queue. The sink's handler sets
    // it and the block clears it, both under the mutex.
    bool posted = false;
};

CameraViewController::CameraViewController(FrameSource frames, Completion completion)
    : frames_(std::move(frames)), completion_(std::move(completion))
{
}

CameraViewController::~CameraViewController()
{
    stopFrames();
    // The session lets go of the camera and the sink before they go.
    session_.reset();
    camera_.reset();
    sink_.reset();
}

void CameraViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    View *root = view();
    root->setBackgroundColor(Qt::black);
    const QRectF bounds = root->bounds();
    const double top = kCameraStatusHeight + kCameraTopBarHeight;
    // The preview fills what the bars leave: in a 375 by 667 view on a device that is not a pad,
    // 667 - 64 - 96 gives it 507 points of height.
    auto *preview = new ImageView(QRectF(0, top, bounds.width(), bounds.height() - top - cameraBottomBarHeight()));
    preview->setContentMode(View::ContentMode::ScaleAspectFit);
    preview->setBackgroundColor(Qt::black);
    preview->setClipsToBounds(true);
    preview->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    root->addSubview(preview);
    preview_ = preview;
    // showReview uses the buttons, so the bars are built first.
    buildBars();
    showReview(false);
}

void CameraViewController::buildBars()
{
    View *root = view();
    const QRectF bounds = root->bounds();
    const double side = Device::isPad() ? 24 : 12;

    auto *topBar = new View(QRectF(0, 0, bounds.width(), kCameraStatusHeight + kCameraTopBarHeight));
    topBar->setBackgroundColor(kCameraBarColour);
    topBar->setAutoresizingMask(View::FlexibleWidth);
    root->addSubview(topBar);
    cancel_ = cameraTextButton(QStringLiteral("Cancel"), QRectF(side, kCameraStatusHeight, 100, kCameraTopBarHeight),
                               Control::ContentHorizontalAlignment::Left);
    // A null image with an empty error is how a cancel is told from a failure.
    cancel_->addTarget(this, [this](Control *) { finish(Image(), QString()); }, Control::TouchUpInside);
    topBar->addSubview(cancel_);

    const double height = cameraBottomBarHeight();
    auto *bottomBar = new View(QRectF(0, bounds.height() - height, bounds.width(), height));
    bottomBar->setBackgroundColor(kCameraBarColour);
    bottomBar->setAutoresizingMask(View::FlexibleWidth | View::FlexibleTopMargin);
    root->addSubview(bottomBar);
    const double shutterSide = cameraShutterSide();
    shutter_ = new Button(QRectF((bounds.width() - shutterSide) / 2, (height - shutterSide) / 2, shutterSide, shutterSide));
    shutter_->setImage(cameraShutterImage(shutterSide));
    shutter_->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleRightMargin);
    shutter_->addTarget(this, [this](Control *) { takePhoto(); }, Control::TouchUpInside);
    bottomBar->addSubview(shutter_);
    const double buttonWidth = Device::isPad() ? 140 : 110;
    retake_ = cameraTextButton(QStringLiteral("Retake"), QRectF(side, 0, buttonWidth, height), Control::ContentHorizontalAlignment::Left);
    retake_->addTarget(this, [this](Control *) { retakePhoto(); }, Control::TouchUpInside);
    bottomBar->addSubview(retake_);
    usePhoto_ = cameraTextButton(QStringLiteral("Use Photo"), QRectF(bounds.width() - side - buttonWidth, 0, buttonWidth, height),
                                 Control::ContentHorizontalAlignment::Right);
    usePhoto_->setAutoresizingMask(View::FlexibleLeftMargin);
    usePhoto_->addTarget(this, [this](Control *) { finish(Image(still_), QString()); }, Control::TouchUpInside);
    bottomBar->addSubview(usePhoto_);
}

void CameraViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    startFrames();
}

void CameraViewController::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    stopFrames();
}

void CameraViewController::startFrames()
{
    if (frames_) {
        if (frameTimer_ && frameTimer_->isValid())
            return;
        // The first frame at once, so the preview never opens black.
        showFrame(frames_());
        frameTimer_ = Timer::scheduledTimer(1.0 / framesPerSecond, true, [this] { showFrame(frames_()); }, this);
        return;
    }
    startVideoInput();
}

void CameraViewController::startVideoInput()
{
    // stopFrames stops the camera but keeps the objects, so a later appearance restarts the same
    // camera without connecting the handlers again.
    if (camera_) {
        camera_->start();
        return;
    }
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) {
        // This runs from viewWillAppear, so the screen may still be on its way in; leave waits for
        // that before dismissing.
        finish(Image(), QStringLiteral("this device has no camera"));
        return;
    }
    camera_ = std::make_unique<QCamera>(device);
    session_ = std::make_unique<QMediaCaptureSession>();
    sink_ = std::make_unique<QVideoSink>();
    session_->setCamera(camera_.get());
    session_->setVideoSink(sink_.get());
    pendingFrame_ = std::make_shared<FrameSlot>();
    // The sink may deliver on a thread of the media backend: the frame waits in the slot, and the
    // main queue shows the newest one. The slot, not the screen, is what that thread touches.
    const std::shared_ptr<FrameSlot> slot = pendingFrame_;
    const QPointer<CameraViewController> self(this);
    QObject::connect(
        sink_.get(), &QVideoSink::videoFrameChanged, sink_.get(),
        [slot, self](const QVideoFrame &frame) {
            {
                QMutexLocker lock(&slot->mutex);
                slot->frame = frame;
                // If frames A, B and C arrive before the main queue gets its turn, A posts the
                // block, B and C merely replace the frame, and the block shows C.
                if (slot->posted)
                    return;
                slot->posted = true;
            }
            DispatchQueue::main().async([slot, self] {
                QVideoFrame newest;
                {
                    // Taking the frame and clearing posted under one lock means a frame arriving
                    // afterwards posts a new block, so none is left waiting in the slot. The
                    // conversion to an image happens after the lock is released, so it does not
                    // hold up the sink's thread.
                    QMutexLocker lock(&slot->mutex);
                    newest = slot->frame;
                    slot->posted = false;
                }
                if (self)
                    self->showFrame(newest.toImage());
            });
        },
        Qt::DirectConnection);
    QObject::connect(camera_.get(), &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString &text) {
        if (error == QCamera::NoError)
            return;
        qWarning("kit: the camera failed: %s", qPrintable(text));
        finish(Image(), QStringLiteral("the camera failed: %1").arg(text));
    });
    camera_->start();
}

void CameraViewController::stopFrames()
{
    if (frameTimer_) {
        frameTimer_->invalidate();
        frameTimer_.reset();
    }
    if (camera_)
        camera_->stop();
}

void CameraViewController::showFrame(const QImage &frame)
{
    if (frame.isNull())
        return;
    // Stored even during review, so that Retake can show a current picture at once, while still_
    // keeps the one taken.
    latestFrame_ = frame;
    if (reviewing_)
        return;
    preview_->setImage(Image(frame));
    shutter_->setEnabled(true);
}

void CameraViewController::takePhoto()
{
    if (latestFrame_.isNull() || reviewing_)
        return;
    // QImage shares its pixels implicitly, so this copy is cheap, and a later frame replaces
    // latestFrame_ without changing the still.
    still_ = latestFrame_;
    preview_->setImage(Image(still_));
    showReview(true);
}

void CameraViewController::retakePhoto()
{
    if (!reviewing_)
        return;
    still_ = QImage();
    showReview(false);
    if (!latestFrame_.isNull())
        preview_->setImage(Image(latestFrame_));
}

void CameraViewController::showReview(bool reviewing)
{
    reviewing_ = reviewing;
    shutter_->setHidden(reviewing);
    // No picture to take until the first frame has arrived.
    shutter_->setEnabled(!latestFrame_.isNull());
    retake_->setHidden(!reviewing);
    usePhoto_->setHidden(!reviewing);
}

void CameraViewController::finish(const Image &photo, const QString &error)
{
    // The flag is never cleared, so a second tap or a camera error during the dismissal cannot
    // report a second outcome.
    if (finishing_)
        return;
    finishing_ = true;
    stopFrames();
    // The completion moves into the closure below, which can then run without the screen's
    // members. The member is set to null explicitly because a moved-from std::function is left in
    // an unspecified state.
    Completion completion = std::move(completion_);
    completion_ = nullptr;
    leave([completion, photo, error] {
        if (completion)
            completion(photo, error);
    });
}

void CameraViewController::leave(std::function<void()> done)
{
    // A dismissal is refused while another presentation or dismissal runs (a tap during this
    // screen's own entrance): it waits for them.
    afterTransitions(
        [this, done] {
            // Asked again when the callback runs, since another transition may have begun by then;
            // leave then queues itself once more. A screen that nobody presents has nothing to
            // dismiss, so it reports directly.
            if (isTransitionRunning())
                leave(done);
            else if (presentingViewController())
                dismissViewController(true, done);
            else
                done();
        },
        this);
}

} // namespace kit
