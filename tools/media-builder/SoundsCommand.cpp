// media-builder sounds: the app's sound effects and the conversations' background sounds,
// synthesised from sine partials, envelopes and filtered noise.
//
//   media-builder sounds <course folder> <output folder>
//
// Writes <output>/effects/<name>.mp3 and <output>/ambiental_sounds/<name>.mp3 (one for every
// background sound the course's conversations name). Noise comes from a fixed-seed generator, so
// the files are the same on every build.

#include "Commands.h"
#include "CourseAudio.h"
#include "CourseMedia.h"
#include "Synth.h"

#include "store/schema/CourseSource.h"

#include <QDir>
#include <QtConcurrent/QtConcurrentMap>

#include <cstdio>
#include <functional>

namespace {

using Recipe = std::function<void(Synth &)>;

// Notes by semitones from A4.
double note(int semitones) { return 440.0 * std::pow(2.0, semitones / 12.0); }
// Semitone offsets from A4, to be passed through note() where a frequency is needed: C5 = 3 gives
// 440 * 2^(3/12), about 523 Hz, and A3 = -12 gives 220 Hz. Subtracting 12 from a constant moves it
// down one octave.
constexpr int C5 = 3, D5 = 5, E5 = 7, F5 = 8, G5 = 10, A5 = 12, B5 = 14, C6 = 15, E6 = 19, G6 = 22;
constexpr int A3 = -12, C4 = -9, D4 = -7, E4 = -5, F4 = -4, G4 = -2;

// The list is built on the first call and shared afterwards. Each name becomes a file name in
// runSounds, and a name containing "background" also gets the lower peak there, so renaming an
// entry can change its loudness. Each recipe calls resize before it adds any sound, and the two
// background loops call loopFade last, once everything is mixed in.
const QList<QPair<QString, Recipe>> &effects()
{
    static const QList<QPair<QString, Recipe>> list = {
        {QStringLiteral("correct"), [](Synth &s) {
             s.resize(0.7);
             s.bell(0.00, note(E5), 0.50, 0.45);
             s.bell(0.09, note(A5), 0.55, 0.50);
         }},
        {QStringLiteral("wrong"), [](Synth &s) {
             s.resize(0.55);
             s.soft(0.00, note(D4), 0.22, 0.40);
             s.soft(0.16, note(A3), 0.34, 0.40);
         }},
        {QStringLiteral("wrong_selection"), [](Synth &s) {
             s.resize(0.25);
             s.drop(0.0, note(E4), note(C4), 0.20, 0.45);
         }},
        {QStringLiteral("complete_alert"), [](Synth &s) {
             s.resize(1.3);
             // The step of 0.11 puts the four notes at 0, 0.11, 0.22 and 0.33.
             const int notes[] = {C5, E5, G5, C6};
             for (int i = 0; i < 4; ++i)
                 s.bell(0.11 * i, note(notes[i]), 0.9, 0.32);
         }},
        {QStringLiteral("yay"), [](Synth &s) {
             s.resize(1.1);
             const int notes[] = {G5, C6, E6, G6};
             for (int i = 0; i < 4; ++i)
                 s.bell(0.07 * i, note(notes[i]), 0.6, 0.28);
             s.sparkle(0.25, 0.8, 0.10);
         }},
        {QStringLiteral("pop"), [](Synth &s) {
             s.resize(0.16);
             s.drop(0.0, 900, 320, 0.11, 0.55);
             s.noiseBurst(0.0, 0.025, 0.12, 3000);
         }},
        {QStringLiteral("select"), [](Synth &s) {
             s.resize(0.12);
             s.bell(0.0, note(E6), 0.09, 0.30);
         }},
        {QStringLiteral("end_lesson_win"), [](Synth &s) {
             s.resize(2.0);
             // Three single notes at 0, 0.14 and 0.28 lead into the chord, whose four notes share
             // the offset 0.46.
             const int notes[] = {C5, E5, G5};
             for (int i = 0; i < 3; ++i)
                 s.bell(0.14 * i, note(notes[i]), 0.5, 0.30);
             for (int chord : {C5, E5, G5, C6})
                 s.bell(0.46, note(chord), 1.5, 0.18);
             s.sparkle(0.5, 1.2, 0.06);
         }},
        {QStringLiteral("end_game_lose"), [](Synth &s) {
             s.resize(1.5);
             const int notes[] = {G4, F4, E4};
             for (int i = 0; i < 3; ++i)
                 s.soft(0.22 * i, note(notes[i]), 0.30, 0.35);
             s.drop(0.66, note(D4), note(A3), 0.8, 0.35);
         }},
        {QStringLiteral("app_notification"), [](Synth &s) {
             s.resize(1.0);
             s.bell(0.00, note(B5), 0.7, 0.40);
             s.bell(0.16, note(E6), 0.8, 0.40);
         }},
        {QStringLiteral("word_cloud_zoom_sound"), [](Synth &s) {
             s.resize(0.7);
             s.whoosh(0.0, 0.65, 0.35);
         }},
        {QStringLiteral("background"), [](Synth &s) {
             // The pads are laid end to end: offsets 0, 4, 8 and 12 with a length of 4 add up to
             // the 16 given here, so these numbers have to change together.
             s.resize(16.0);
             s.pad({C4, E4, G4}, 0.0, 4.0, 0.10);
             s.pad({A3, C4, E4}, 4.0, 4.0, 0.10);
             // pad takes semitone offsets, not frequencies as bell does. F4 - 12 is -16, the F an
             // octave lower, for which there is no constant.
             s.pad({F4 - 12, A3, C4}, 8.0, 4.0, 0.10);
             s.pad({G4 - 12, D4, G4}, 12.0, 4.0, 0.10);
             s.loopFade(0.5);
         }},
        {QStringLiteral("word_cloud_background_sound"), [](Synth &s) {
             s.resize(12.0);
             // B5 - 12 is 2, the B just above A4.
             s.pad({E4, B5 - 12, E5}, 0.0, 6.0, 0.08);
             s.pad({C4, G4, E5}, 6.0, 6.0, 0.08);
             s.air(0.03, 1500);
             s.loopFade(0.6);
         }},
    };
    return list;
}

// A background sound named by a conversation: its file name says where the conversation is.
Recipe ambienceFor(const QString &name)
{
    // Matching ignores case and looks for the word anywhere in the name. The tests run in order
    // and the first hit wins: "Park_Street.mp3" gets passing cars, not birds, and "workshop.mp3"
    // counts as a shop.
    const QString lower = name.toLower();
    if (lower.contains(QLatin1String("street")) || lower.contains(QLatin1String("city")) || lower.contains(QLatin1String("station")))
        return [](Synth &s) { s.resize(20.0); s.air(0.10, 500); s.passingCars(0.12); s.loopFade(1.0); };
    if (lower.contains(QLatin1String("park")) || lower.contains(QLatin1String("garden")) || lower.contains(QLatin1String("forest")))
        return [](Synth &s) { s.resize(20.0); s.air(0.06, 900); s.birds(0.10); s.loopFade(1.0); };
    if (lower.contains(QLatin1String("cafe")) || lower.contains(QLatin1String("restaurant")) || lower.contains(QLatin1String("shop")))
        return [](Synth &s) { s.resize(20.0); s.murmur(0.12); s.clinks(0.06, 7); s.loopFade(1.0); };
    if (lower.contains(QLatin1String("kitchen")) || lower.contains(QLatin1String("home")))
        return [](Synth &s) { s.resize(20.0); s.air(0.04, 400); s.clinks(0.07, 5); s.loopFade(1.0); };
    // A name that matches nothing still gets a plain air loop, so a new conversation sound never
    // fails for want of a recipe.
    return [](Synth &s) { s.resize(20.0); s.air(0.05, 600); s.loopFade(1.0); };
}

} // namespace

// Collects one job per output file, renders and encodes them in parallel, then reports errors on
// the calling thread. Returns 2 for wrong usage and 1 if the course does not load or a job fails.
int runSounds(const QStringList &args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: media-builder sounds <course folder> <output folder>\n");
        return 2;
    }
    Course course;
    if (!CourseMedia::loadCourse(args[0], course))
        return 1;
    const QDir out(args[1]);
    out.mkpath(QStringLiteral("effects"));
    out.mkpath(QStringLiteral("ambiental_sounds"));

    // Holds all that one worker needs, including the slot for its own error, so the workers write
    // to no common state.
    struct Job
    {
        QString path;
        Recipe recipe;
        int kbps = 96;
        double peak = 0.7; // loops under speech stay well below the effects
        QString error;
    };
    QList<Job> jobs;
    // "background" and "word_cloud_background_sound" get a peak of 0.35, the other effects 0.7.
    for (const auto &[name, recipe] : effects())
        jobs.append(Job{out.filePath(QStringLiteral("effects/%1.mp3").arg(name)), recipe, 96,
                        name.contains(QLatin1String("background")) ? 0.35 : 0.7, {}});
    // Several conversations may name the same sound. Without this set, two jobs could write the
    // same path at the same time from different threads.
    QSet<QString> ambiences;
    for (const CourseConversation &conversation : course.conversations) {
        if (!conversation.backgroundSound.isEmpty() && !ambiences.contains(conversation.backgroundSound)) {
            ambiences.insert(conversation.backgroundSound);
            // The course's name is used unchanged as the file name, extension included, whereas
            // the effects have ".mp3" appended.
            jobs.append(Job{out.filePath(QStringLiteral("ambiental_sounds/") + conversation.backgroundSound),
                            ambienceFor(conversation.backgroundSound), 64, 0.3, {}});
        }
    }
    // blockingMap changes the jobs in place and returns only when all of them have finished, so
    // the loop after it can read the errors without a lock.
    QtConcurrent::blockingMap(jobs, [](Job &job) {
        // Only the file name is passed, not the path, so the choice of output folder does not
        // affect what Synth receives.
        Synth synth(44100, QFileInfo(job.path).fileName());
        job.recipe(synth);
        // The peak is applied after the whole recipe has run and before the samples are handed to
        // the encoder.
        synth.finish(job.peak);
        kit::Mp3Encoder::encode(synth.pcm(), job.path, courseMp3Settings(job.kbps), &job.error);
    });
    // Only the first error in list order is printed. By then every job has run, so files that
    // other jobs encoded stay in the output folder.
    for (const Job &job : jobs) {
        if (!job.error.isEmpty()) {
            std::fprintf(stderr, "media-builder sounds: %s\n", qPrintable(job.error));
            return 1;
        }
    }
    std::printf("media-builder sounds: %lld files\n", qlonglong(jobs.size()));
    return 0;
}
