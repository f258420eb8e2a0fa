#pragma once

#include <QString>

// The app's one transliteration, "Any-Latin; Latin-ASCII; Any-Lower": any script to plain
// lower-case ASCII. Text of Latin script (accented letters and the usual marks) is spelled without
// ICU's transliterators; other text goes through them. Building them costs tens of milliseconds
// and a megabyte of memory, so they are built once, on first need, and each thread works on its
// own cheap clone (ICU transliterators must not be shared between threads).
class IcuTransliterator
{
public:
    IcuTransliterator() = delete;

    static void transliterate(QString &text);
};
