/*
 * Opens FFmpeg's shared libraries at run time and fills one table of function pointers, through
 * which the ffmpeg:: wrappers call. The first load() opens the libraries in order and then
 * resolves the functions by name; its outcome stays in an error text that answers each later call.
 * functions() goes through load() itself, so the table is handed out only when it is complete.
 */
#include "kit/media/FFmpegSupport.h"

#include <QStringList>
#include <mutex>

#include <dlfcn.h>

extern "C" {
#include <libavutil/macros.h>
}

namespace kit::ffmpeg {

namespace {

// The libraries by the names of the versions the headers describe, opened in the order they use
// one another.
struct FFmpegLibrary
{
    const char *key;
    const char *file;
    void *handle = nullptr;
};

FFmpegLibrary gFFmpegLibraries[] = {
    {"avutil", "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR)},
    {"swresample", "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR)},
    {"swscale", "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR)},
    {"avcodec", "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR)},
    {"avformat", "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)},
};

Functions gFFmpegFunctions;
std::once_flag gFFmpegOnce;
QString gFFmpegError; // empty once everything was found

void *handleOf(const char *key)
{
    for (const FFmpegLibrary &library : gFFmpegLibraries)
        if (qstrcmp(library.key, key) == 0)
            return library.handle;
    return nullptr;
}

template <typename Pointer>
bool resolve(Pointer &pointer, const char *library, const char *name, QStringList &missing)
{
    pointer = reinterpret_cast<Pointer>(dlsym(handleOf(library), name));
    if (!pointer)
        missing << QLatin1String(name);
    return pointer != nullptr;
}

void openFFmpeg()
{
    // The first library that fails to open ends the work before any function is resolved, so the
    // table then holds only null pointers.
    for (FFmpegLibrary &library : gFFmpegLibraries) {
        // Kept open for the rest of the run: FFmpeg's codecs are registered in static tables.
        library.handle = dlopen(library.file, RTLD_LAZY | RTLD_LOCAL);
        if (!library.handle) {
            gFFmpegError = QStringLiteral("cannot open %1: %2").arg(QLatin1String(library.file), QString::fromLocal8Bit(dlerror()));
            return;
        }
    }
    QStringList missing;
// For X(avutil, av_strerror) this becomes resolve(gFFmpegFunctions.av_strerror, "avutil",
// "av_strerror", missing). Names not found are collected, so the error lists them together.
#define KIT_FFMPEG_RESOLVE(library, name) resolve(gFFmpegFunctions.name, #library, #name, missing);
    KIT_FFMPEG_FUNCTIONS(KIT_FFMPEG_RESOLVE)
#undef KIT_FFMPEG_RESOLVE
    if (!missing.isEmpty())
        gFFmpegError = QStringLiteral("this FFmpeg lacks %1").arg(missing.join(QStringLiteral(", ")));
}

} // namespace

bool load(QString *error)
{
    // Once call_once has returned, nothing writes the error or the table again, so threads read
    // both without a lock.
    std::call_once(gFFmpegOnce, [] {
        openFFmpeg();
        if (!gFFmpegError.isEmpty())
            qWarning("kit: FFmpeg is not available, so no audio or video is read or written: %s", qPrintable(gFFmpegError));
    });
    if (error && !gFFmpegError.isEmpty())
        *error = gFFmpegError;
    return gFFmpegError.isEmpty();
}

const Functions &functions()
{
    if (QString why; !load(&why))
        qFatal("kit: FFmpeg was called though it could not be loaded: %s", qPrintable(why));
    return gFFmpegFunctions;
}

} // namespace kit::ffmpeg
