#pragma once

#include "kit/controls/Button.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/screens/ViewController.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

namespace kit {

class Timer;

// The image picker's camera screen: a live preview of the camera's frames with a shutter, then the
// still taken with Retake and Use Photo; Cancel leaves at any time. The frames come from the
// machine's default video input, or from a frame source (a test's stand-in camera) asked for one
// frame at a time on the kit clock. The screen dismisses itself and then completes once: with the
// photo, with a null image for a cancel, or with a null image and the reason when the camera failed.
class CameraViewController : public ViewController
{
    Q_OBJECT
public:
    using FrameSource = std::function<QImage()>;
    using Completion = std::function<void(const Image &photo, const QString &error)>;

    // The stand-in camera's frame rate.
    static constexpr double framesPerSecond = 30;

    // Without a frame source the screen uses the default video input.
    CameraViewController(FrameSource frames, Completion completion);
    ~CameraViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // True from the shutter until Retake: the preview shows the still.
    bool isReviewing() const { return reviewing_; }
    // The picture the shutter would take now (null before the first frame), and the still taken.
    const QImage &latestFrame() const { return latestFrame_; }
    const QImage &still() const { return still_; }

    ImageView *previewView() const { return preview_; }
    Button *shutterButton() const { return shutter_; }
    Button *retakeButton() const { return retake_; }
    Button *usePhotoButton() const { return usePhoto_; }
    Button *cancelButton() const { return cancel_; }

private:
    struct FrameSlot;

    void buildBars();
    void startFrames();
    void stopFrames();
    void startVideoInput();
    void showFrame(const QImage &frame);
    void takePhoto();
    void retakePhoto();
    void showReview(bool reviewing);
    // Dismisses the screen, then hands the outcome to the completion (once).
    void finish(const Image &photo, const QString &error);
    void leave(std::function<void()> done);

    FrameSource frames_;
    Completion completion_;
    bool reviewing_ = false;
    bool finishing_ = false;
    QImage latestFrame_;
    QImage still_;
    // The stand-in camera's tick.
    std::shared_ptr<Timer> frameTimer_;
    // The video input: the camera, the session feeding the sink, and the newest frame waiting for
    // the main thread (shared with the sink's thread).
    std::unique_ptr<QCamera> camera_;
    std::unique_ptr<QMediaCaptureSession> session_;
    std::unique_ptr<QVideoSink> sink_;
    std::shared_ptr<FrameSlot> pendingFrame_;

    QPointer<ImageView> preview_;
    QPointer<Button> shutter_;
    QPointer<Button> retake_;
    QPointer<Button> usePhoto_;
    QPointer<Button> cancel_;
};

} // namespace kit
