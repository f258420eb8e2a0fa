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
    enum Option { CaseSensitive = 0, CaseInsensitive = 1 };
    explicit IcuRegex(const QString &pattern, Option option = CaseSensitive);
    // Whether the pattern compiled.
    bool isValid() const { return pattern_ != nullptr; }
    ~IcuRegex();
    IcuRegex(const IcuRegex &) = delete;
    IcuRegex &operator=(const IcuRegex &) = delete;

    // Whether the pattern matches anywhere in the text; false when it did not compile.
    bool find(const QString &text) const;
    // Every match replaced by the template ("$1" names a group; a group that took no part is empty).
    QString replaceAll(const QString &text, const QString &replacement) const;

private:
    std::unique_ptr<icu::RegexPattern> pattern_;
};
