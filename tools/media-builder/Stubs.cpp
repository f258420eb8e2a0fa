/*
 * Makes the package command return 1, whatever its arguments.
 */
#include "Commands.h"
int runPackage(const QStringList &) { return 1; }
