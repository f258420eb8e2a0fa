// media-builder pictures: the course's pictures, drawn from resources/media/pictures.txt.
//
//   media-builder pictures <course folder> <picture list> <output folder>
//
// Writes <output>/P_images/<name>.jpg (the pictures of words, as "image=" names them) and
// <output>/images/ (category, lesson, conversation and chatbot pictures and backgrounds under the
// names the screens look up). All pictures are drawn on a thread pool.

#include "Commands.h"
#include "Painting.h"
#include "PictureList.h"

#include "store/schema/CourseSource.h"

#include <QDir>
#include <QtConcurrent/QtConcurrentMap>

#include <cstdio>
#include <functional>

namespace {

// Backgrounds are shown aspect-filled on phones and pads alike.
const QSize kBackgroundSize(1152, 1536);
// Sides in pixels: words get the larger square, while categories, chatbots and the daily lesson
// get the smaller one.
constexpr int kPictureSize = 480;
constexpr int kThumbnailSize = 360;

// Category 1 gets 200, category 4 gets 341, and category 5 reaches 388 and wraps to 28.
int categoryHue(int categoryId) { return (200 + (categoryId - 1) * 47) % 360; }

} // namespace

// Checks all the input first, then queues one job per picture, and only then draws and saves in
// parallel. Returns 2 for wrong usage, 1 for bad input or a failed write, and 0 on success.
int runPictures(const QStringList &args)
{
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: media-builder pictures <course folder> <picture list> <output folder>\n");
        return 2;
    }
    Course course;
    PictureList pictures;
    QStringList errors;
    // The picture list is read only if the course loaded, so its errors appear once those of the
    // course are resolved.
    if (!CourseSource::loadFolder(args[0], course, errors) || !PictureList::load(args[1], pictures, errors)) {
        for (const QString &error : errors)
            std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    for (const CourseWord &word : course.words) {
        // The check runs one way: words without a picture are skipped, and list entries that no
        // word uses are still drawn.
        if (!word.image.isEmpty() && !pictures.words.contains(word.image))
            errors << QStringLiteral("%1: picture \"%2\" has no line in the picture list").arg(word.origin, word.image);
    }
    for (const CourseCategory &category : course.categories) {
        if (!pictures.categories.contains(category.id))
            errors << QStringLiteral("%1: category %2 has no line in the picture list").arg(category.origin).arg(category.id);
    }
    // Gaps from both loops are reported together, before any folder or file is created.
    if (!errors.isEmpty()) {
        for (const QString &error : errors)
            std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    const QDir out(args[2]);
    out.mkpath(QStringLiteral("P_images"));
    out.mkpath(QStringLiteral("images"));
    // Each job is handled by a single worker, which alone sets its failed flag, so no lock is
    // needed.
    struct Job
    {
        QString path;
        std::function<QImage()> draw;
        bool failed = false;
    };
    QList<Job> jobs;
    auto image = [&](const QString &name, std::function<QImage()> draw) {
        jobs.append(Job{out.filePath(QStringLiteral("images/") + name), std::move(draw)});
    };
    for (auto it = pictures.words.cbegin(); it != pictures.words.cend(); ++it) {
        // The closures run long after this loop has ended, so they capture copies of the emoji and
        // hue, not the iterator.
        const QString emoji = it.value();
        const int hue = Painting::hueForName(it.key());
        jobs.append(Job{out.filePath(QStringLiteral("P_images/") + it.key()),
                        [emoji, hue] { return Painting::emojiTile(emoji, hue, kPictureSize); }});
    }
    for (auto it = pictures.categories.cbegin(); it != pictures.categories.cend(); ++it) {
        const int id = it.key();
        const QString emoji = it.value();
        const int hue = categoryHue(id);
        image(QStringLiteral("category_background_%1.jpg").arg(id),
              [emoji, hue] { return Painting::patternBackground(emoji, hue, kBackgroundSize); });
        // The hue moves 20 degrees from the category's own, 220 for category 1, and the id in the
        // seed text gives each category its own arrangement of circles.
        image(QStringLiteral("dialogue_background_%1.jpg").arg(id), [id, hue] {
            return Painting::bokehBackground((hue + 20) % 360, kBackgroundSize, QStringLiteral("dialogue %1").arg(id));
        });
        image(QStringLiteral("category_%1.jpg").arg(id),
              [emoji, hue] { return Painting::emojiTile(emoji, hue, kThumbnailSize); });
    }
    image(QStringLiteral("lesson_background_1.jpg"),
          [] { return Painting::bokehBackground(205, kBackgroundSize, QStringLiteral("lesson")); });
    for (auto it = pictures.chatbots.cbegin(); it != pictures.chatbots.cend(); ++it) {
        const int id = it.key();
        const QString emoji = it.value();
        const int hue = Painting::chatbotHue(id);
        image(QStringLiteral("chat_bot_%1.jpg").arg(id), [emoji, hue] { return Painting::emojiTile(emoji, hue, kThumbnailSize); });
        image(QStringLiteral("chat_bot_background_%1.jpg").arg(id), [id, hue] {
            return Painting::bokehBackground(hue, kBackgroundSize, QStringLiteral("chatbot %1").arg(id));
        });
    }
    // The daily line is optional; without it no pin image is queued.
    if (!pictures.daily.isEmpty()) {
        const QString emoji = pictures.daily;
        image(QStringLiteral("daily_lesson_pin_image.jpg"), [emoji] { return Painting::emojiTile(emoji, 45, kThumbnailSize); });
    }

    // Blocks until every job is done, changing the list's elements in place. Saving inside the
    // worker lets each image be freed as soon as it is written, instead of holding all of them in
    // memory.
    QtConcurrent::blockingMap(jobs, [](Job &job) {
        const QImage picture = job.draw();
        // The 1152 wide backgrounds get 82, and the 480 and 360 squares get 88.
        const int quality = picture.width() > 1000 ? 82 : 88;
        job.failed = !Painting::saveJpeg(picture, job.path, quality);
    });
    // Names the first failure in queue order; pictures that were saved stay on disk.
    for (const Job &job : jobs) {
        if (job.failed) {
            std::fprintf(stderr, "media-builder pictures: cannot write %s\n", qPrintable(job.path));
            return 1;
        }
    }
    // The list's size type varies by platform, so it is cast to match the format.
    std::printf("media-builder pictures: %lld pictures\n", qlonglong(jobs.size()));
    return 0;
}
