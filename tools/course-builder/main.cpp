// course-builder: reads the course sources and writes the encrypted content database and the
// template user database. Run by the build whenever a source changes:
//
//     course-builder <course source folder> <output folder>
//
// Every problem of the sources is printed before it fails, so one run shows them all.

#include "CourseDatabaseWriter.h"
#include "store/schema/ContentSchema.h"
#include "store/schema/CourseSource.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: course-builder <course source folder> <output folder>\n");
        return 2;
    }
    Course course;
    QStringList errors;
    if (!CourseSource::loadFolder(arguments[1], course, errors) || !(errors = CourseSource::validate(course)).isEmpty()) {
        for (const QString &error : errors)
            std::fprintf(stderr, "course: %s\n", qPrintable(error));
        std::fprintf(stderr, "course-builder: %lld problem(s) in the course sources\n", qlonglong(errors.size()));
        return 1;
    }

    const QDir output(arguments[2]);
    if (!output.exists() && !QDir().mkpath(output.path())) {
        std::fprintf(stderr, "course-builder: cannot create %s\n", qPrintable(output.path()));
        return 1;
    }
    QString error;
    const QString content = output.filePath(QString::fromUtf8(ContentSchema::kContentDatabaseFileName.data()));
    const QString user = output.filePath(QString::fromUtf8(ContentSchema::kUserTemplateFileName.data()));
    if (!CourseDatabaseWriter::writeContentDatabase(course, content, error)
        || !CourseDatabaseWriter::writeUserTemplate(user, error)) {
        std::fprintf(stderr, "course-builder: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("course-builder: course version %d, %lld words in %lld languages, %lld categories, %lld lessons\n",
                course.version, qlonglong(course.words.size()), qlonglong(course.contentTags.size()),
                qlonglong(course.categories.size()), qlonglong(course.lessons.size()));
    return 0;
}
