// media-builder: generates the course's media at build time (spoken audio with word timings,
// sound effects, pictures, the app's art, download archives and a contact sheet). Every output is
// a pure function of the sources, so two builds of the same sources give the same files.

#include "Commands.h"

#include <QGuiApplication>

#include <cstdio>
#include <functional>
#include <map>

int main(int argc, char *argv[])
{
    // Pictures and art draw with QPainter and fonts, which need a Gui application; the offscreen
    // platform keeps the build free of any display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::map<QString, std::function<int(const QStringList &)>> commands = {
        {QStringLiteral("speech"), runSpeech},   {QStringLiteral("sounds"), runSounds},
        {QStringLiteral("pictures"), runPictures}, {QStringLiteral("art"), runArt},
        {QStringLiteral("package"), runPackage},     {QStringLiteral("segments"), runSegments},
        {QStringLiteral("brain"), runBrain}, {QStringLiteral("contact-sheet"), runContactSheet},
    };
    QStringList args = app.arguments();
    args.removeFirst();
    const auto command = args.isEmpty() ? commands.end() : commands.find(args.first());
    if (command == commands.end()) {
        std::fprintf(stderr, "usage: media-builder speech|sounds|pictures|art|package|segments|brain|contact-sheet ...\n");
        return 2;
    }
    args.removeFirst();
    return command->second(args);
}
