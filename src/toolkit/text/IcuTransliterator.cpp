#include "toolkit/text/IcuTransliterator.h"

#include <QDebug>
#include <QHash>
#include <algorithm>
#include <memory>
#include <mutex>
#include <unicode/translit.h>

namespace {

std::mutex g_prototypeMutex;

// Built on first use; only ever cloned (under the mutex), never used to transliterate.
const icu::Transliterator *prototype()
{
    static const std::unique_ptr<icu::Transliterator> instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(
            icu::UnicodeString(u"Any-Latin; Latin-ASCII; Any-Lower"), UTRANS_FORWARD, status));
        if (U_FAILURE(status)) {
            qWarning("IcuTransliterator: cannot build the transliterator: %s", u_errorName(status));
            made.reset();
        }
        return made;
    }();
    return instance.get();
}

icu::Transliterator *threadTransliterator()
{
    thread_local const std::unique_ptr<icu::Transliterator> clone = []() -> std::unique_ptr<icu::Transliterator> {
        const icu::Transliterator *source = prototype();
        if (!source)
            return nullptr;
        std::lock_guard lock(g_prototypeMutex);
        return std::unique_ptr<icu::Transliterator>(source->clone());
    }();
    return clone.get();
}

} // namespace

void IcuTransliterator::transliterate(QString &text)
{
    if (text.isEmpty())
        return;
    // Plain ASCII comes out as it went in, lower-cased: no need to build the transliterator for it
    // (its rules take a megabyte of memory and more of ICU's data).
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        text = text.toLower();
        return;
    }
    // The tokeniser transliterates every word and the mark after it, and sentences repeat both:
    // short texts are remembered per thread (bounded, so a long run cannot grow it without end).
    constexpr qsizetype kShortText = 32;
    constexpr qsizetype kRemembered = 8192;
    thread_local QHash<QString, QString> remembered;
    const bool isShort = text.size() <= kShortText;
    if (isShort) {
        const auto found = remembered.constFind(text);
        if (found != remembered.cend()) {
            text = found.value();
            return;
        }
    }
    icu::Transliterator *transliterator = threadTransliterator();
    if (!transliterator)
        return;
    icu::UnicodeString buffer(reinterpret_cast<const char16_t *>(text.constData()), int32_t(text.size()));
    transliterator->transliterate(buffer);
    const QString result(reinterpret_cast<const QChar *>(buffer.getBuffer()), buffer.length());
    if (isShort) {
        if (remembered.size() >= kRemembered)
            remembered.clear();
        remembered.insert(text, result);
    }
    text = result;
}
