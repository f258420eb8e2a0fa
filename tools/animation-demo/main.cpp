// Renders the animation demo scene at chosen virtual instants, to look at animations frame by
// frame: a spring, a keyframe rotation and a cross dissolve.
//   animation-demo --device phone|phone4|pad --out folder --at 0,0.1,0.25,...
#include "kit/foundation/Device.h"
#include "kit/layers/TextLayer.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"
#include "kit/animation/KeyframeAnimation.h"
#include "kit/testing/VirtualClock.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <cstdio>
#include <numbers>

namespace {

// Returns a new layer that the callers hand to addSublayer. The object is a TextLayer behind a
// Layer pointer, which buildScene relies on when it casts the card's text back.
kit::Layer *caption(const QString &text, const QRectF &frame)
{
    auto *label = new kit::TextLayer;
    label->setString(text);
    label->setForegroundColor(QColor(60, 60, 60));
    label->setFrame(frame);
    return label;
}

// Lays out the three rows for the screen width and starts their animations at time 0.
void buildScene(kit::View *root)
{
    const double width = root->bounds().width();
    const double box = 60;
    root->setBackgroundColor(Qt::white);

    root->layer()->addSublayer(caption("Spring (damping 0.4)", QRectF(20, 40, width - 40, 24)));
    auto *springy = new kit::View(QRectF(20, 70, box, box));
    springy->setBackgroundColor(QColor(52, 152, 219));
    springy->layer()->setCornerRadius(12);
    root->addSubview(springy);
    // The box travels from centre x = 50 to width - 50, for example to 270 on a width of 320, so
    // it keeps the 20 point margin at both ends; y stays at 100.
    kit::View::animateWithDuration(1.0, 0, 0.4, 0, {}, [=] { springy->setCenter(QPointF(width - 20 - box / 2, 100)); });

    root->layer()->addSublayer(caption("Keyframe rotation", QRectF(20, 170, width - 40, 24)));
    auto *spinner = new kit::View(QRectF(width / 2 - box / 2, 200, box, box));
    spinner->setBackgroundColor(QColor(231, 76, 60));
    root->addSubview(spinner);
    auto spin = kit::KeyframeAnimation::make("transform.rotation.z");
    // Values and key times pair up by position: 45 degrees at 0.5, 180 at 0.75 and 360 at 1. The
    // turn gets faster on the way, with 45 degrees in the first half and 180 in the last quarter.
    spin->setValues({0.0, std::numbers::pi / 4, std::numbers::pi, 2 * std::numbers::pi});
    spin->setKeyTimes({0, 0.5, 0.75, 1});
    spin->setDuration(1.0);
    spinner->layer()->addAnimation(spin, "spin");

    root->layer()->addSublayer(caption("Cross dissolve", QRectF(20, 300, width - 40, 24)));
    auto *card = new kit::View(QRectF(20, 330, width - 40, 100));
    card->setBackgroundColor(QColor(46, 204, 113));
    auto *text = caption("Hello", QRectF(10, 35, width - 60, 30));
    card->layer()->addSublayer(text);
    root->addSubview(card);
    // The transition blends between the card before and after this block, so both the colour and
    // the text are changed inside it.
    kit::View::transitionWithView(card, 1.0, kit::AnimationOption::TransitionCrossDissolve, [=] {
        card->setBackgroundColor(QColor(155, 89, 182));
        static_cast<kit::TextLayer *>(text)->setString("Bonjour");
    });
}

} // namespace

int main(int argc, char **argv)
{
    // QApplication reads the variable when it is constructed, so it has to be set before. A value
    // from the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption device("device", "phone, phone4 or pad", "name", "phone");
    const QCommandLineOption out("out", "folder for the PNG frames", "folder", ".");
    const QCommandLineOption at("at", "virtual instants in seconds, comma separated", "times", "0,0.1,0.25,0.5,0.75,1");
    parser.addOptions({device, out, at});
    parser.process(app);

    const auto deviceClass = kit::Device::fromName(parser.value(device));
    if (!deviceClass) {
        std::fprintf(stderr, "animation-demo: unknown device '%s'\n", qPrintable(parser.value(device)));
        return 1;
    }
    kit::Device::setCurrent(*deviceClass);
    QDir().mkpath(parser.value(out));

    // The clock exists before the scene, so the animations start at its time 0; declared first, it
    // also outlives the window.
    kit::testing::VirtualClock clock;
    kit::Window window(*deviceClass);
    auto *root = new kit::View(QRectF(QPointF(), kit::Device::screenSize(*deviceClass)));
    window.setRootView(root);
    window.makeKeyAndVisible();
    buildScene(root);

    double now = 0;
    for (const QString &item : parser.value(at).split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const double t = item.toDouble(&ok);
        // now starts at 0, so a negative first instant is refused. An instant equal to the last
        // one passes and renders the same moment again. Frames written before a bad entry stay on
        // disk.
        if (!ok || t < now) {
            std::fprintf(stderr, "animation-demo: instants must be rising numbers ('%s')\n", qPrintable(item));
            return 1;
        }
        // advance() takes a step and not an absolute time: from 0.1 to 0.25 it gets 0.15.
        clock.advance(t - now);
        now = t;
        // The instant goes into the name as typed, so 0.25 on the phone gives phone-0.25.png.
        const QString file = QDir(parser.value(out)).filePath(QStringLiteral("%1-%2.png").arg(parser.value(device), item));
        if (!window.renderImage().save(file)) {
            std::fprintf(stderr, "animation-demo: could not write '%s'\n", qPrintable(file));
            return 1;
        }
        std::printf("%s\n", qPrintable(file));
    }
    return 0;
}
