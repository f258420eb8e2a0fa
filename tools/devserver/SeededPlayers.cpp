#include "devserver/SeededPlayers.h"

#include "devserver/Store.h"
#include "store/schema/LanguageTable.h"

#include <array>

namespace devserver {

namespace {

struct Player
{
    const char *name; // UTF-8
    const char *country;
};

// Four players per country. Within a country the players' first languages are, in order, Korean
// (the app's default target language), English, Spanish and French, and a first language is learnt
// every month: so every country, month and board of those languages has rows.
constexpr std::array<Player, 40> kPlayers = {{
    {"Lena Schmidt", "DE"},     {"Jonas Weber", "DE"},       {"Mia Fischer", "DE"},       {"Lukas Wagner", "DE"},
    {"Camille Martin", "FR"},   {"Hugo Bernard", "FR"},      {"Chloé Dubois", "FR"},      {"Léo Moreau", "FR"},
    {"Lucía García", "ES"},     {"Pablo Martínez", "ES"},    {"Sofía López", "ES"},       {"Diego Sánchez", "ES"},
    {"Giulia Rossi", "IT"},     {"Marco Bianchi", "IT"},     {"Chiara Romano", "IT"},     {"Luca Ricci", "IT"},
    {"Oliver Smith", "GB"},     {"Amelia Jones", "GB"},      {"Harry Taylor", "GB"},      {"Isla Brown", "GB"},
    {"Emma Johnson", "US"},     {"Noah Williams", "US"},     {"Ava Miller", "US"},        {"Liam Davis", "US"},
    {"Ana Souza", "BR"},        {"João Oliveira", "BR"},     {"Beatriz Lima", "BR"},      {"Rafael Costa", "BR"},
    {"佐藤 結衣", "JP"},        {"Haruto Suzuki", "JP"},     {"高橋 葵", "JP"},           {"Ren Tanaka", "JP"},
    {"김서연", "KR"},           {"Min-jun Lee", "KR"},       {"박지우", "KR"},            {"Do-yun Choi", "KR"},
    {"Elif Yılmaz", "TR"},      {"Mehmet Kaya", "TR"},       {"Zeynep Demir", "TR"},      {"Emre Şahin", "TR"},
}};

constexpr std::array<int, 4> kFirstLanguages = {14, 1, 4, 5};
constexpr int kMonths = 12;

// A fixed scramble of a number (the finaliser of SplitMix64): the seed's "random" figures.
quint64 scramble(quint64 x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

QList<int> languagesOf(int index)
{
    const auto &targets = LanguageTable::kActiveTargetLanguages;
    const int count = int(targets.size());
    QList<int> languages{kFirstLanguages[size_t(index % 4)]};
    // The second languages walk the list of target languages, so every one of them has players.
    const int second = targets[size_t(index % count)];
    languages << (languages.contains(second) ? targets[size_t((index + 5) % count)] : second);
    if (index % 3 == 0) {
        const int third = targets[size_t((index * 7 + 11) % count)];
        if (!languages.contains(third))
            languages << third;
    }
    return languages;
}

} // namespace

void seedPlayers(Store &store)
{
    for (int index = 0; index < int(kPlayers.size()); ++index) {
        const Player &player = kPlayers[size_t(index)];
        const QString muid = QStringLiteral("seed-%1").arg(index + 1, 2, 10, QLatin1Char('0'));
        store.run(QStringLiteral("INSERT INTO account (muid, state, email, name, country, picture, seeded) VALUES (?, 1, ?, ?, ?, 0, 1)"),
                  {muid, muid + QStringLiteral("@example.org"), QString::fromUtf8(player.name), QString::fromLatin1(player.country)});
        const qint64 accountId = store.lastInsertId();

        const QList<int> languages = languagesOf(index);
        for (qsizetype which = 0; which < languages.size(); ++which) {
            const int language = languages.at(which);
            const bool first = which == 0;
            for (int monthsAgo = 0; monthsAgo < kMonths; ++monthsAgo) {
                const quint64 figure = scramble(quint64(index) * 1000003 + quint64(language) * 1009 + quint64(monthsAgo));
                if (!first && (figure & 3) == 0)
                    continue; // a month without this language
                const qint64 points = first ? 60 + qint64(figure % 900) : 20 + qint64(figure % 300);
                const qint64 streak = 1 + qint64((figure >> 20) % (first ? 28 : 12));
                store.run(QStringLiteral("INSERT INTO seeded_month (account_id, target_language_id, months_ago, points, streak) VALUES (?, ?, ?, ?, ?)"),
                          {accountId, language, monthsAgo, points, streak});
            }
        }
    }
}

} // namespace devserver
