#include "Commands.h"
int runArt(const QStringList &) { return 1; }
int runPackage(const QStringList &) { return 1; }
int runContactSheet(const QStringList &) { return 1; }
