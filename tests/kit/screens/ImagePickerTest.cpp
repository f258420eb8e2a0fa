// The image picker: the library through the test's handler in the file dialog's place, real
// picture files decoded, an unreadable one reported; the camera missing without a video input,
// and its screen fed by a stand-in frame source: preview, shutter, retake, use and cancel, and
// screenshots of the preview and the still on every device.

#include "support/Devices.h"
#include "support/ScreenWindow.h"
#include "support/Screenshots.h"
#include "support/StandInCamera.h"

#include "kit/controls/Button.h"
#include "kit/images/ImageView.h"
#include "kit/screens/CameraViewController.h"
#include "kit/screens/ImagePicker.h"
#include "kit/testing/VirtualClock.h"

#include <QFile>
#include <QImage>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

using kit::ImagePicker;

// One answer of the picker. A null image with an error text is a failure; a null image with an
// empty text is a plain cancel.
struct Picked
{
    kit::Image image;
    QString error;
};

class ImagePickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The size and the colour are checked again after decoding, so a change here must be
        // carried over to the library test.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 40));
        ASSERT_TRUE(picture.save(path("face.png"), "PNG"));
        ASSERT_TRUE(picture.save(path("face.jpg"), "JPEG", 95));
        QFile corrupt(path("broken.jpg"));
        ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
        // The name promises a picture and the contents do not decode as one. The file is written
        // out and closed when the local QFile goes at the end of this method.
        corrupt.write("\xff\xd8\xff\xe0 not really a picture");
    }
    void TearDown() override
    {
        // The picker is one object shared by the whole program, while handlers and frame sources
        // capture a test's variables by reference; they are removed here so that none is called
        // after its test has ended.
        ImagePicker::shared().setHandler(nullptr);
        ImagePicker::shared().setCameraFrameSource(nullptr);
    }

    QString path(const char *name) const { return folder_.filePath(QLatin1String(name)); }

    // Presents the picker and lets the main queue run; the answer, if any came.
    std::optional<Picked> pick(ImagePicker::SourceType source)
    {
        // Optional, so that "no answer came" stays apart from a cancel, which is an answer with
        // both fields empty.
        std::optional<Picked> picked;
        int answers = 0;
        ImagePicker::shared().present(source, nullptr, [&](const kit::Image &image, const QString &error) {
            picked = Picked{image, error};
            ++answers;
        });
        EXPECT_FALSE(picked) << "never inside the call";
        // Two passes at the same time: work queued by the first gets its turn in the second, and
        // an answer sent twice has the chance to show up in the count.
        clock_.advance(0);
        clock_.advance(0);
        // At most one answer is checked here; whether one had to come is left to the caller.
        EXPECT_LE(answers, 1);
        return picked;
    }

    kit::testing::VirtualClock clock_;
    QTemporaryDir folder_;
};

TEST_F(ImagePickerTest, TheLibraryGivesThePictureOfTheFilePickedOrSaysWhyNot)
{
    // Picture and error are separate expectations because a cancel has neither.
    struct Case
    {
        const char *name;
        QString file; // empty: the learner cancels
        bool picture;
        bool error;
    };
    const Case cases[] = {
        {"png", path("face.png"), true, false},
        {"jpeg", path("face.jpg"), true, false},
        {"unreadable", path("broken.jpg"), false, true},
        {"missing", path("gone.png"), false, true},
        {"cancelled", QString(), false, false},
    };
    for (const Case &c : cases) {
        QList<ImagePicker::SourceType> asked;
        // Replaced in each round, since it returns the file of the current case and records into
        // that round's list.
        ImagePicker::shared().setHandler([&](ImagePicker::SourceType source) {
            asked << source;
            return c.file;
        });
        const std::optional<Picked> picked = pick(ImagePicker::SourceType::PhotoLibrary);
        ASSERT_TRUE(picked) << c.name;
        // Compares the whole list, so being asked twice fails as well as being asked for the wrong
        // source.
        EXPECT_EQ(asked, QList<ImagePicker::SourceType>{ImagePicker::SourceType::PhotoLibrary}) << c.name;
        EXPECT_EQ(!picked->image.isNull(), c.picture) << c.name;
        EXPECT_EQ(!picked->error.isEmpty(), c.error) << c.name << ": " << qPrintable(picked->error);
        if (c.picture) {
            EXPECT_EQ(picked->image.pixels().size(), QSize(40, 30)) << c.name;
            // The centre of the 40 x 30 picture. JPEG is lossy, so each channel may be off by 8: a
            // red of 200 passes from 192 to 208.
            const QColor colour = picked->image.pixels().pixelColor(20, 15);
            EXPECT_NEAR(colour.red(), 200, 8) << c.name;
            EXPECT_NEAR(colour.green(), 40, 8) << c.name;
        }
    }
}

TEST_F(ImagePickerTest, WithoutAVideoInputTheCameraIsUnavailableAndEndsAsACancelWithTheReason)
{
    // Availability depends on the machine's real video inputs, so with a camera attached the
    // expectations below would not hold.
    if (!QMediaDevices::videoInputs().isEmpty())
        GTEST_SKIP() << "this machine has a camera";
    EXPECT_FALSE(ImagePicker::isSourceTypeAvailable(ImagePicker::SourceType::Camera));
    EXPECT_TRUE(ImagePicker::isSourceTypeAvailable(ImagePicker::SourceType::PhotoLibrary));
    bool handlerAsked = false;
    // This handler would supply a valid picture; that it is never asked shows that a missing
    // camera does not fall back to the library.
    ImagePicker::shared().setHandler([&](ImagePicker::SourceType) {
        handlerAsked = true;
        return path("face.png");
    });
    // The record belongs to the shared picker and may hold calls of earlier tests; cleared here,
    // it must contain exactly one afterwards.
    ImagePicker::shared().clearRecord();
    const std::optional<Picked> picked = pick(ImagePicker::SourceType::Camera);
    ASSERT_TRUE(picked);
    EXPECT_TRUE(picked->image.isNull());
    EXPECT_TRUE(picked->error.contains(QLatin1String("camera"))) << qPrintable(picked->error);
    EXPECT_FALSE(handlerAsked);
    ASSERT_EQ(ImagePicker::shared().calls().size(), 1);
    EXPECT_EQ(ImagePicker::shared().calls().first().arguments, QVariantList{QStringLiteral("camera")});

    // A stand-in camera makes it available, and only until it is taken away.
    ImagePicker::shared().setCameraFrameSource([] { return QImage(); });
    // The source returns a null image and still counts: having a source is what makes the camera
    // available, not the frames it gives.
    EXPECT_TRUE(ImagePicker::isSourceTypeAvailable(ImagePicker::SourceType::Camera));
    ImagePicker::shared().setCameraFrameSource(nullptr);
    EXPECT_FALSE(ImagePicker::isSourceTypeAvailable(ImagePicker::SourceType::Camera));
}

TEST_F(ImagePickerTest, WithoutADisplayOrHandlerTheLibraryEndsWithTheReason)
{
    // Neither the fixture nor this test sets a handler, so the request still has to be answered:
    // with no image and a text saying why.
    const std::optional<Picked> picked = pick(ImagePicker::SourceType::PhotoLibrary);
    ASSERT_TRUE(picked);
    EXPECT_TRUE(picked->image.isNull());
    EXPECT_FALSE(picked->error.isEmpty());
}

// ---- The camera, fed by a stand-in frame source ----

// A window with a host screen and a stand-in camera whose frames are all of one colour, the one
// the test sets now.
class CameraPickerTest : public ImagePickerTest, protected ScreenWindow
{
protected:
    void SetUp() override
    {
        // The base goes first, for the picture files; the frame source is then set on the shared
        // picker.
        ImagePickerTest::SetUp();
        ImagePicker::shared().setCameraFrameSource([this] {
            // The count lets a test see whether the camera is still being read. The colour is
            // looked up at each call, so assigning frameColour_ changes what the camera sees from
            // the next frame on.
            ++framesAsked_;
            return solidCameraFrame(frameColour_);
        });
    }
    void TearDown() override
    {
        // What is still moving (a dismissal) ends before the window goes.
        clock_.advance(1);
        // The window closes while the frame source is still in place; the source, which refers to
        // this fixture, is removed by the base's TearDown at the very end.
        closeWindow();
        clock_.advance(1);
        ImagePickerTest::TearDown();
    }

    // Presents the camera over `presenting` and lets its screen come up.
    kit::CameraViewController *presentCamera(kit::ViewController *presenting)
    {
        ImagePicker::shared().present(ImagePicker::SourceType::Camera, presenting, [this](const kit::Image &image, const QString &error) {
            // Stored in a member and not in a local, because the answer comes long after this
            // helper has returned.
            answers_.push_back(Picked{image, error});
        });
        EXPECT_TRUE(answers_.empty()) << "never inside the call";
        clock_.advance(kit::ViewController::coverVerticalDuration + 0.05);
        // The screen is looked up over the host even when no presenter was named. The result is
        // null when something else, or nothing, is presented, so callers assert it before use.
        return dynamic_cast<kit::CameraViewController *>(host_->presentedViewController());
    }
    void tap(kit::View *view)
    {
        // An ASSERT in a helper leaves the helper and not the test, so after a failed check the
        // tap is skipped and the test runs on.
        ASSERT_TRUE(view);
        ASSERT_FALSE(view->isHidden());
        driver_->tap(view);
        clock_.advance(0.1);
    }
    // The colour drawn in the middle of the preview (at the screen's scale).
    QColor previewColour(kit::CameraViewController *camera)
    {
        const QImage shown = window_->renderImage();
        const QPointF middle = camera->previewView()->convertPoint(camera->previewView()->bounds().center(), nullptr);
        // Window points times the window's scale give pixels of the rendered image.
        return shown.pixelColor((middle * window_->scale()).toPoint());
    }

    QColor frameColour_{200, 40, 40};
    int framesAsked_ = 0;
    std::vector<Picked> answers_;
};

enum class CameraTap { Shutter, Retake, UsePhoto, Cancel };

// One session at the camera: the taps in order and the photo that should come out. The name also
// becomes the test's name.
struct CameraRow
{
    const char *name;
    // Each tap comes with the colour the camera sees from then on.
    std::vector<std::pair<CameraTap, QColor>> taps;
    QColor photo; // invalid: the picker ends as a cancel
};

class CameraSession : public CameraPickerTest, public ::testing::WithParamInterface<CameraRow>
{
};

TEST_P(CameraSession, PreviewsTheFramesAndEndsWithTheStillUsedOrACancel)
{
    const CameraRow &row = GetParam();
    openWindow(kit::Device::Class::Phone);
    kit::CameraViewController *camera = presentCamera(host_.get());
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->isVisible());
    EXPECT_EQ(previewColour(camera), frameColour_);
    EXPECT_TRUE(camera->shutterButton()->isEnabled());
    EXPECT_TRUE(camera->retakeButton()->isHidden());
    EXPECT_TRUE(camera->usePhotoButton()->isHidden());
    const int asked = framesAsked_;
    clock_.advance(0.5);
    // Ten new frames in half a second means that at least 20 a second are asked for.
    EXPECT_GE(framesAsked_ - asked, 10) << "the preview follows the camera at its frame rate";

    for (const auto &[step, colour] : row.taps) {
        // The colour before this step changes it, which is what a still taken by this tap must
        // show.
        const QColor seen = frameColour_;
        switch (step) {
        case CameraTap::Shutter:
            tap(camera->shutterButton());
            EXPECT_TRUE(camera->isReviewing()) << row.name;
            EXPECT_TRUE(camera->shutterButton()->isHidden()) << row.name;
            EXPECT_FALSE(camera->retakeButton()->isHidden()) << row.name;
            EXPECT_FALSE(camera->usePhotoButton()->isHidden()) << row.name;
            break;
        case CameraTap::Retake:
            tap(camera->retakeButton());
            EXPECT_FALSE(camera->isReviewing()) << row.name;
            EXPECT_FALSE(camera->shutterButton()->isHidden()) << row.name;
            EXPECT_TRUE(camera->usePhotoButton()->isHidden()) << row.name;
            break;
        case CameraTap::UsePhoto:
            tap(camera->usePhotoButton());
            break;
        case CameraTap::Cancel:
            tap(camera->cancelButton());
            break;
        }
        // Using the photo or cancelling ends the session, so the preview is not checked any more.
        // The test is repeated after the switch because a break inside it would leave the switch
        // and not the loop.
        if (step == CameraTap::UsePhoto || step == CameraTap::Cancel)
            break;
        // The camera sees something else now: a still keeps what it took, the preview moves on.
        frameColour_ = colour;
        clock_.advance(0.2);
        // In the first row the shutter is tapped at (200, 40, 40) and the camera then turns green:
        // the still must keep (200, 40, 40). After a retake that comes with blue, the live preview
        // must show blue.
        EXPECT_EQ(previewColour(camera), camera->isReviewing() ? seen : colour) << row.name;
    }
    // The last tap moved the clock by just 0.1 s, so the dismissal is still running and the answer
    // has to wait for it.
    EXPECT_TRUE(answers_.empty()) << "the screen goes first";
    clock_.advance(kit::ViewController::coverVerticalDuration + 0.1);
    EXPECT_EQ(host_->presentedViewController(), nullptr) << row.name;
    EXPECT_TRUE(host_->isVisible()) << row.name;
    ASSERT_EQ(answers_.size(), 1u) << row.name;
    const Picked &picked = answers_.front();
    EXPECT_TRUE(picked.error.isEmpty()) << row.name << ": " << qPrintable(picked.error);
    // A cancel must bring no image and, by the check above, no error text; nothing further is
    // compared for these rows.
    if (!row.photo.isValid()) {
        EXPECT_TRUE(picked.image.isNull()) << row.name;
        return;
    }
    ASSERT_FALSE(picked.image.isNull()) << row.name;
    EXPECT_EQ(picked.image.pixels().size(), kStandInCameraFrameSize) << row.name;
    // Frames are of one colour, so a single pixel tells which frame was taken.
    EXPECT_EQ(picked.image.pixels().pixelColor(320, 240), row.photo) << row.name;
    // Counted once the screen is gone: half a second more must not ask for a single frame.
    const int afterwards = framesAsked_;
    clock_.advance(0.5);
    EXPECT_EQ(framesAsked_, afterwards) << "the camera stops with its screen";
}

// Both differ from the fixture's starting colour, so a photo taken at the wrong moment shows.
const QColor kCameraGreen(30, 160, 60);
const QColor kCameraBlue(20, 90, 210);

// In "retake_then_use" the first still is (200, 40, 40) and the view turns green; the retake turns
// it blue, the second shutter takes that blue, and the change to green after it must not reach the
// photo. The colour paired with a closing tap is not read, so it stays empty.
INSTANTIATE_TEST_SUITE_P(
    Taps, CameraSession,
    ::testing::Values(
        CameraRow{"use_photo", {{CameraTap::Shutter, kCameraGreen}, {CameraTap::UsePhoto, {}}}, QColor(200, 40, 40)},
        CameraRow{"retake_then_use",
                  {{CameraTap::Shutter, kCameraGreen}, {CameraTap::Retake, kCameraBlue}, {CameraTap::Shutter, kCameraGreen}, {CameraTap::UsePhoto, {}}},
                  kCameraBlue},
        CameraRow{"cancel_the_preview", {{CameraTap::Cancel, {}}}, QColor()},
        CameraRow{"cancel_the_still", {{CameraTap::Shutter, kCameraGreen}, {CameraTap::Cancel, {}}}, QColor()}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(CameraPickerTest, OverAScreenThatCannotPresentNowItEndsWithTheReason)
{
    openWindow(kit::Device::Class::Phone);
    // Presented without animation, so the host is already busy when the camera is asked for in the
    // next step.
    host_->presentViewController(std::make_shared<kit::ViewController>(), false);
    // The host already presents: asked to present the camera, it refuses.
    ImagePicker::shared().present(ImagePicker::SourceType::Camera, host_.get(), [this](const kit::Image &image, const QString &error) {
        answers_.push_back(Picked{image, error});
    });
    EXPECT_TRUE(answers_.empty()) << "never inside the call";
    clock_.advance(kit::ViewController::coverVerticalDuration + 0.05);
    ASSERT_EQ(answers_.size(), 1u);
    EXPECT_TRUE(answers_.front().image.isNull());
    EXPECT_FALSE(answers_.front().error.isEmpty());
    // The host's presented screen is the plain one from above, so this looks one level higher, to
    // be sure that the camera was not stacked on top of it.
    EXPECT_EQ(dynamic_cast<kit::CameraViewController *>(host_->presentedViewController()->presentedViewController()), nullptr);
}

class CameraLooks : public CameraPickerTest, public ::testing::WithParamInterface<kit::Device::Class>
{
};

TEST_P(CameraLooks, ThePreviewShowsTheFrameOverTheShutterAndTheStillOffersRetakeAndUse)
{
    const kit::Device::Class device = GetParam();
    openWindow(device);
    // No presenter named: the camera comes over the key window's top screen.
    kit::CameraViewController *camera = presentCamera(nullptr);
    ASSERT_TRUE(camera);
    const QString name = kit::Device::name(device);
    ASSERT_TRUE(driver_->screenshot(screenshotPath(QStringLiteral("camera-preview-") + name)));
    const QImage preview = window_->renderImage();
    const double scale = window_->scale();
    // Takes a point in a view's own coordinates, which may lie outside its bounds, and reads the
    // pixel drawn there.
    auto pixel = [&](const QImage &shot, const kit::View *view, const QPointF &at) {
        return shot.pixelColor((view->convertPoint(at, nullptr) * scale).toPoint());
    };
    const kit::ImageView *previewView = camera->previewView();
    const QRectF area = previewView->bounds();
    // A 4:3 frame fits the preview's width: its colour across the middle, from side to side.
    for (const QPointF &at : {area.center(), QPointF(area.left() + 2, area.center().y()), QPointF(area.right() - 2, area.center().y())})
        EXPECT_EQ(pixel(preview, previewView, at), frameColour_) << at.x();
    const kit::Button *shutter = camera->shutterButton();
    EXPECT_GT(pixel(preview, shutter, shutter->bounds().center()).lightness(), 230) << "the shutter's white disc";
    // x = -8 is eight points to the left of the shutter, so this reads the bar beside the button
    // and not its disc.
    EXPECT_LT(pixel(preview, shutter, QPointF(-8, shutter->bounds().center().y())).lightness(), 30) << "on the dark bar";
    // The shutter must start at or below the preview's lower edge and end inside the window, on
    // small screens as well.
    EXPECT_GE(shutter->convertRect(shutter->bounds(), nullptr).top(), previewView->convertRect(area, nullptr).bottom());
    EXPECT_LE(shutter->convertRect(shutter->bounds(), nullptr).bottom(), window_->bounds().bottom());

    driver_->tap(camera->shutterButton());
    clock_.advance(0.1);
    ASSERT_TRUE(camera->isReviewing());
    ASSERT_TRUE(driver_->screenshot(screenshotPath(QStringLiteral("camera-still-") + name)));
    const QImage still = window_->renderImage();
    EXPECT_EQ(pixel(still, previewView, area.center()), frameColour_);
    // The titles are drawn in white on the dark bar, inside the window.
    for (const kit::Button *button : {camera->retakeButton(), camera->usePhotoButton(), camera->cancelButton()}) {
        const QRectF frame = button->convertRect(button->bounds(), nullptr);
        EXPECT_TRUE(window_->bounds().contains(frame)) << qPrintable(button->currentTitle());
        // Counts light pixels inside each button's frame, so the check shows that a title is drawn
        // without depending on the exact shape of its letters.
        int white = 0;
        // The frame is in points and the loop runs over pixels, hence the scale on both ends.
        for (int x = int(frame.left() * scale); x < int(frame.right() * scale); ++x)
            for (int y = int(frame.top() * scale); y < int(frame.bottom() * scale); ++y)
                white += still.pixelColor(x, y).lightness() > 200 ? 1 : 0;
        EXPECT_GT(white, 20) << qPrintable(button->currentTitle());
    }
    // Leaves the dismissal running; TearDown advances the clock to finish it before the window
    // closes.
    tap(camera->cancelButton());
}

INSTANTIATE_TEST_SUITE_P(Devices, CameraLooks,
                         ::testing::Values(kit::Device::Class::Phone, kit::Device::Class::Phone4, kit::Device::Class::Pad), deviceName);

} // namespace
