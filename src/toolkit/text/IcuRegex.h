#pragma once

#include <QString>
#include <memory>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

// A regular expression in the dialect the app's patterns are written in (ICU's: Unicode \w and \s,
// "$1" templates). Compiled once; replacing is safe from any thread.
class IcuRegex
{
public:
    explicit IcuRegex(const QString &pattern);
    ~IcuRegex();
    IcuRegex(const IcuRegex &) = delete;
    IcuRegex &operator=(const IcuRegex &) = delete;

    // Every match replaced by the template ("$1" names a group; a group that took no part is empty).
    QString replaceAll(const QString &text, const QString &replacement) const;

private:
    std::unique_ptr<icu::RegexPattern> pattern_;
};
