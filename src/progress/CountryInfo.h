#pragma once

#include "kit/images/Image.h"

#include <QString>

// A country as the server names it, by its two-letter code: its name in the learner's language
// and its flag. An unknown or missing code is "ZZ", whose name and flag stand for any country.
class CountryInfo
{
public:
    QString code() const { return code_; }
    // Stores the code as given; null, empty, "<null>" and "(null)" store "ZZ".
    void setCode(const QString &code);
    // The interface text "COUNTRY_" + the code in capitals.
    QString getLocalizedName() const;
    // The app's picture named by the code in lower case; a null image when there is none.
    kit::Image getFlagImage() const;

private:
    QString code_;
};

// Countries by their place in the list of regions the app knows: 0 is "ZZ", 1 to 258 the regions
// by their English names.
class CountryHelper
{
public:
    CountryHelper() = delete;
    // A country of the list; any other index gives one without a code ("ZZ").
    static CountryInfo getInfoForCountry(int index);
};
