// One step of the brain map's picture: one frame file read and decoded, then shown in the map's
// picture view, at scale 2, with the phone and the pad archives the build made for the local
// server. Target at most 8 ms per step.
#include "BenchMain.h"

#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/views/Window.h"
#include "store/ArchiveExtractor.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

namespace {

QTemporaryDir &unpacked()
{
    static QTemporaryDir folder;
    return folder;
}

// The frames' folder of an archive (unpacked once), or an empty string when the build made none.
QString framesOf(const QString &archive)
{
    const QString destination = unpacked().filePath(archive);
    if (QDir(destination).exists())
        return destination;
    const QString source = QStringLiteral(ZENTRA_BENCH_SERVER_FILES "/resources-ios/v1/assets/") + archive;
    if (!ArchiveExtractor::extractArchive(source, destination).succeeded())
        return QString();
    return destination;
}

void BrainMapFrameStep(benchmark::State &state)
{
    const bool pad = state.range(0) == 1;
    const QString folder = framesOf(pad ? QStringLiteral("brain_map_ipad_1.zip") : QStringLiteral("brain_map_1.zip"));
    if (folder.isEmpty()) {
        state.SkipWithError("the brain archives are missing: build the course media first");
        return;
    }
    const kit::Device::Class device = pad ? kit::Device::Class::Pad : kit::Device::Class::Phone;
    kit::Device::setCurrent(device);
    kit::Window window(device);
    auto *root = new kit::View(QRectF(QPointF(), kit::Device::screenSize(device)));
    window.setRootView(root);
    auto *picture = new kit::ImageView(pad ? QRectF(0, 0, 600, 420) : QRectF(0, 0, 300, 220));
    picture->setAlpha(0.5);
    root->addSubview(picture);
    int frame = 0;
    for (auto _ : state) {
        const QImage pixels(QString::asprintf("%s/%02d.png", qPrintable(folder), frame + 1));
        picture->setImage(kit::Image(pixels, kit::Device::scale()));
        benchmark::DoNotOptimize(picture->image().size());
        frame = (frame + 1) % 47;
    }
    state.SetLabel(pad ? "pad, target: at most 8 ms" : "phone, target: at most 8 ms");
}
BENCHMARK(BrainMapFrameStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
