#pragma once

#include <QString>

// The app's one transliteration, "Any-Latin; Latin-ASCII; Any-Lower": any script to plain
// lower-case ASCII. Building it costs tens of milliseconds, so it is built once and each thread
// works on its own cheap clone (ICU transliterators must not be shared between threads).
class IcuTransliterator
{
public:
    IcuTransliterator() = delete;

    static void transliterate(QString &text);
};
