#include "toolkit/text/StringKVXUtilities.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Bundle.h"
#include "kit/services/StorePage.h"
#include "toolkit/text/IcuRegex.h"
#include "toolkit/text/StringIOUtilities.h"

#include <QDir>

namespace {

struct PatternRule
{
    IcuRegex pattern;
    QString replacement;
};

// Tried in this order; the first that changes the text wins ("I will not" becomes "I won't",
// not "I'll not"). Without word boundaries, as answers have always been checked, and ignoring case
// as the rest of the answer check does ("Do not" is "don't").
const std::vector<std::unique_ptr<PatternRule>> &patternRules()
{
    static const auto rules = [] {
        std::vector<std::unique_ptr<PatternRule>> made;
        auto add = [&](const QString &pattern, const QString &replacement) {
            made.push_back(std::unique_ptr<PatternRule>(new PatternRule{IcuRegex(pattern, IcuRegex::CaseInsensitive), replacement}));
        };
        add(QStringLiteral("(are|could|did|does|do|had|has|have|is|might|must|should|was|were|would) (?:(\\w+) )?not"),
            QStringLiteral("$1n't $2"));
        add(QStringLiteral("(ca|sha)\\w{1,2} (?:(\\w+) )?not"), QStringLiteral("$1n't $2"));
        add(QStringLiteral("will (?:(\\w+) )?not"), QStringLiteral("won't $1"));
        add(QStringLiteral("(\\w+) (?:(?:(?:a|ha|i|sha|u|wi|woul)(re|d|ll|s|m|ve))(\\W|))"), QStringLiteral("$1'$2$3"));
        return made;
    }();
    return rules;
}

const QStringList &marksLeftOut()
{
    static const QStringList marks{QStringLiteral("\u202B"), QStringLiteral("\u202C"), QStringLiteral("."),
                                   QStringLiteral(","), QStringLiteral("，")};
    return marks;
}

} // namespace

namespace KVXUtilities {

QStringList getTextCharacters(const QString &text)
{
    QStringList characters = IOUtilities::getCharacters(text);
    characters.removeIf([](const QString &c) { return marksLeftOut().contains(c); });
    return characters;
}

QString getContraction(const QString &text, const QList<Contraction> &contractions)
{
    // Each step works on the text as given, never on an earlier step's result.
    if (text.contains(QStringLiteral("you all"), Qt::CaseInsensitive))
        return IOUtilities::getTrimmedCopy(QString(text).replace(QStringLiteral("you all"), QStringLiteral("y'all"), Qt::CaseInsensitive));

    for (const auto &rule : patternRules()) {
        // Compared after trimming: a text with stray blanks comes back trimmed by the first rule.
        const QString result = IOUtilities::getTrimmedCopy(rule->pattern.replaceAll(text, rule->replacement));
        if (result != text)
            return result;
    }

    for (const Contraction &row : contractions) {
        // An empty expression would match between every two characters; it names no contraction.
        if (row.expression.isEmpty())
            continue;
        const QString result = QString(text).replace(row.expression, row.contraction, Qt::CaseInsensitive);
        if (result != text)
            return result;
    }
    return QString();
}

QString stringForAppStoreUrl()
{
    return kit::StorePage::urlForProduct(kit::Bundle::main().stringForKey(QStringLiteral("AppStore ID"))).toString();
}

QString stringForBugReportScreenshotsFolder()
{
    const QString path = QStringLiteral("%1/Bug Report Screenshots").arg(kit::AppPaths::libraryDirectory());
    QDir().mkpath(path);
    return path;
}

} // namespace KVXUtilities
