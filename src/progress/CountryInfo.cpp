/*
 * Maps a position in a fixed region list to a two-letter code, and that code to a translated name
 * and a flag picture. CountryHelper builds a CountryInfo through setCode, which turns missing
 * codes into "ZZ", so a bad index needs no error path. A new CountryInfo holds an empty code, so
 * setCode has to run before the name or flag is asked for.
 */
#include "progress/CountryInfo.h"

#include "store/MultiLang.h"

#include <array>

namespace {

// The position is the index getInfoForCountry takes, so inserting or reordering entries changes
// the country behind an index; 0 gives "ZZ" and 1 gives "AF".
constexpr std::array<const char *, 259> kRegionCodes = {
    "ZZ", "AF", "AX", "AL", "DZ", "AS", "AD", "AO", "AI", "AQ", "AG", "AR", "AM", "AW", "AC", "AU", "AT", "AZ", "BS", "BH", "BD", "BB",
    "BY", "BE", "BZ", "BJ", "BM", "BT", "BO", "BA", "BW", "BV", "BR", "IO", "VG", "BN", "BG", "BF", "BI", "KH", "CM", "CA", "IC", "CV",
    "BQ", "KY", "CF", "EA", "TD", "CL", "CN", "CX", "CP", "CC", "CO", "KM", "CG", "CD", "CK", "CR", "HR", "CU", "CW", "CY", "CZ", "DK",
    "DG", "DJ", "DM", "DO", "TL", "EC", "EG", "SV", "GQ", "ER", "EE", "ET", "EU", "FK", "FO", "FJ", "FI", "FR", "GF", "PF", "TF", "GA",
    "GM", "GE", "DE", "GH", "GI", "GR", "GL", "GD", "GP", "GU", "GT", "GG", "GN", "GW", "GY", "HT", "HM", "HN", "HK", "HU", "IS", "IN",
    "ID", "IR", "IQ", "IE", "IM", "IL", "IT", "CI", "JM", "JP", "JE", "JO", "KZ", "KE", "KI", "XK", "KW", "KG", "LA", "LV", "LB", "LS",
    "LR", "LY", "LI", "LT", "LU", "MO", "MK", "MG", "MW", "MY", "MV", "ML", "MT", "MH", "MQ", "MR", "MU", "YT", "MX", "FM", "MD", "MC",
    "MN", "ME", "MS", "MA", "MZ", "MM", "NA", "NR", "NP", "NL", "NC", "NZ", "NI", "NE", "NG", "NU", "NF", "MP", "KP", "NO", "OM", "QO",
    "PK", "PW", "PS", "PA", "PG", "PY", "PE", "PH", "PN", "PL", "PT", "PR", "QA", "RE", "RO", "RU", "RW", "WS", "SM", "ST", "SA", "SN",
    "RS", "SC", "SL", "SG", "SX", "SK", "SI", "SB", "SO", "ZA", "GS", "KR", "SS", "ES", "LK", "BL", "SH", "KN", "LC", "MF", "PM", "VC",
    "SD", "SR", "SJ", "SZ", "SE", "CH", "SY", "TW", "TJ", "TZ", "TH", "TG", "TK", "TO", "TT", "TA", "TN", "TR", "TM", "TC", "TV", "UG",
    "UA", "AE", "GB", "US", "UY", "UM", "VI", "UZ", "VU", "VA", "VE", "VN", "WF", "EH", "YE", "ZM", "ZW",
};

} // namespace

void CountryInfo::setCode(const QString &code)
{
    // A null QString also counts as empty, so this one test covers it.
    const bool missing = code.isEmpty() || code == QLatin1String("<null>") || code == QLatin1String("(null)");
    code_ = missing ? QStringLiteral("ZZ") : code;
}

QString CountryInfo::getLocalizedName() const
{
    // Every region's name key is "COUNTRY_" and its code.
    const QString key = QStringLiteral("COUNTRY_") + code_.toUpper();
    return MultiLang::localizedStringForKey(key);
}

kit::Image CountryInfo::getFlagImage() const { return kit::Image::named(code_.toLower()); }

CountryInfo CountryHelper::getInfoForCountry(int index)
{
    CountryInfo info;
    // The range check comes before the array access; for an index such as -1 the null string goes
    // to setCode, which stores "ZZ".
    info.setCode(index >= 0 && index < int(kRegionCodes.size()) ? QString::fromLatin1(kRegionCodes[size_t(index)]) : QString());
    return info;
}
