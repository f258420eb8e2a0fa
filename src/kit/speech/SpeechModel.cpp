#include "kit/speech/SpeechModel.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <map>
#include <mutex>
#include <vector>

#include <pocketsphinx.h>
#include <cmn.h>
#include <feat.h>

namespace kit {

namespace {

std::mutex g_mutex;
QString g_modelDirectory;
std::map<QString, std::vector<ps_decoder_t *>> g_idle;
// Each decoder's cepstral mean as loaded. The decoder adapts it to every utterance it hears, so a
// request would otherwise depend on what was recognised before it (a grammar request after open
// recognition could then recognise nothing at all).
std::map<ps_decoder_t *, std::vector<mfcc_t>> g_initialMean;

struct ModelFiles
{
    QString acoustic, languageModel, dictionary;
};

// "en-us" -> "en-US"
QString localeOfFolder(const QString &name)
{
    const QStringList parts = name.split(QLatin1Char('-'));
    if (parts.size() != 2)
        return name.toLower();
    return parts[0].toLower() + QLatin1Char('-') + parts[1].toUpper();
}

std::map<QString, ModelFiles> installedModels()
{
    std::map<QString, ModelFiles> models;
    const QDir root(SpeechModel::modelDirectory());
    for (const QString &name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString folder = root.filePath(name);
        ModelFiles files{folder + QLatin1Char('/') + name, folder + QLatin1Char('/') + name + QStringLiteral(".lm.bin"),
                         folder + QStringLiteral("/cmudict-") + name + QStringLiteral(".dict")};
        if (QFileInfo::exists(files.acoustic + QStringLiteral("/mdef")) && QFileInfo::exists(files.languageModel)
            && QFileInfo::exists(files.dictionary))
            models.emplace(localeOfFolder(name), files);
    }
    return models;
}

ps_decoder_t *loadDecoder(const ModelFiles &files, QString *error)
{
    const QByteArray hmm = QFile::encodeName(files.acoustic), lm = QFile::encodeName(files.languageModel),
                     dict = QFile::encodeName(files.dictionary);
    // The decoder's own log goes nowhere: failures are reported through our error texts.
    cmd_ln_t *config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                                   dict.constData(), "-logfn", "/dev/null", nullptr);
    if (!config) {
        if (error)
            *error = QStringLiteral("Speech model configuration rejected: %1").arg(files.acoustic);
        return nullptr;
    }
    ps_decoder_t *decoder = ps_init(config);
    cmd_ln_free_r(config); // the decoder holds its own reference
    if (!decoder) {
        if (error)
            *error = QStringLiteral("Speech model failed to load: %1").arg(files.acoustic);
        return nullptr;
    }
    const cmn_t *normalisation = ps_get_feat(decoder)->cmn_struct;
    std::lock_guard lock(g_mutex);
    g_initialMean[decoder].assign(normalisation->cmn_mean, normalisation->cmn_mean + normalisation->veclen);
    return decoder;
}

} // namespace

SpeechModel::Lease::~Lease()
{
    std::lock_guard lock(g_mutex);
    g_idle[locale_].push_back(decoder_);
}

bool SpeechModel::Lease::knowsWord(const QString &word) const
{
    const QByteArray utf8 = word.toUtf8();
    char *pronunciation = ps_lookup_word(decoder_, utf8.constData());
    const bool known = pronunciation != nullptr;
    ckd_free(pronunciation);
    return known;
}

void SpeechModel::Lease::beginRequest()
{
    std::vector<mfcc_t> mean;
    {
        std::lock_guard lock(g_mutex);
        mean = g_initialMean[decoder_];
    }
    cmn_live_set(ps_get_feat(decoder_)->cmn_struct, mean.data());
    ps_start_stream(decoder_);
}

QString SpeechModel::modelDirectory()
{
    std::lock_guard lock(g_mutex);
    return g_modelDirectory.isEmpty() ? QStringLiteral("/usr/share/pocketsphinx/model") : g_modelDirectory;
}

void SpeechModel::setModelDirectory(const QString &path)
{
    unloadIdle();
    std::lock_guard lock(g_mutex);
    g_modelDirectory = path;
}

QStringList SpeechModel::supportedLocales()
{
    QStringList locales;
    for (const auto &entry : installedModels())
        locales << entry.first;
    return locales;
}

QString SpeechModel::modelLocaleFor(const QString &localeIdentifier)
{
    QString wanted = localeIdentifier.trimmed();
    wanted.replace(QLatin1Char('_'), QLatin1Char('-'));
    if (wanted.isEmpty())
        return QString();
    const auto models = installedModels();
    for (const auto &entry : models)
        if (entry.first.compare(wanted, Qt::CaseInsensitive) == 0)
            return entry.first;
    // Another region of the same language: the closest model we have.
    const QString language = wanted.section(QLatin1Char('-'), 0, 0).toLower();
    for (const auto &entry : models)
        if (entry.first.section(QLatin1Char('-'), 0, 0) == language)
            return entry.first;
    return QString();
}

std::unique_ptr<SpeechModel::Lease> SpeechModel::acquire(const QString &localeIdentifier, QString *error)
{
    const QString locale = modelLocaleFor(localeIdentifier);
    if (locale.isNull()) {
        if (error)
            *error = QStringLiteral("No speech model for %1").arg(localeIdentifier);
        return nullptr;
    }
    {
        std::lock_guard lock(g_mutex);
        auto &idle = g_idle[locale];
        if (!idle.empty()) {
            ps_decoder_t *decoder = idle.back();
            idle.pop_back();
            return std::unique_ptr<Lease>(new Lease(locale, decoder));
        }
    }
    const auto models = installedModels();
    ps_decoder_t *decoder = loadDecoder(models.at(locale), error);
    if (!decoder)
        return nullptr;
    return std::unique_ptr<Lease>(new Lease(locale, decoder));
}

void SpeechModel::preloadInBackground(const QString &localeIdentifier)
{
    const QString locale = modelLocaleFor(localeIdentifier);
    if (locale.isNull())
        return;
    {
        std::lock_guard lock(g_mutex);
        if (!g_idle[locale].empty())
            return;
    }
    QThreadPool::globalInstance()->start([locale] { acquire(locale); });
}

void SpeechModel::unloadIdle()
{
    std::lock_guard lock(g_mutex);
    for (auto &entry : g_idle)
        for (ps_decoder_t *decoder : entry.second) {
            g_initialMean.erase(decoder);
            ps_free(decoder);
        }
    g_idle.clear();
}

} // namespace kit
