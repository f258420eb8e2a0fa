#pragma once

#include "store/schema/CourseSource.h"

#include <QString>

// Writes the encrypted content database and the template user database from a checked course.
// Each file is written beside its final name and moved into place only when complete, so a failed
// run never leaves a half-written database where the app looks for it.
class CourseDatabaseWriter
{
public:
    static bool writeContentDatabase(const Course &course, const QString &path, QString &error);
    static bool writeUserTemplate(const QString &path, QString &error);
};
