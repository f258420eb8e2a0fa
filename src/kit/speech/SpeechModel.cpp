#include "kit/speech/SpeechModel.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <map>
#include <mutex>
#include <vector>

#include <pocketsphinx.h>
#include <cmn.h>
#include <sphinxbase/err.h>
#include <feat.h>

namespace kit {

namespace {

struct ModelFiles
{
    QString acoustic, languageModel, dictionary;
};
using Models = std::map<QString, ModelFiles>;

std::mutex g_mutex;
QString g_modelDirectory;
// The folder's models, read once after each change of folder: the main thread asks whether a
// locale has a model often, and a request must see the same answer from start to load.
std::shared_ptr<const Models> g_models;
// Counts folder changes; a decoder of an earlier folder is freed when its lease ends.
quint64 g_generation = 0;
std::map<QString, std::vector<ps_decoder_t *>> g_idleDecoders;
// Each decoder's cepstral mean as loaded. The decoder adapts it to every utterance it hears, so a
// request would otherwise depend on what was recognised before it (a grammar request after open
// recognition could then recognise nothing at all).
std::map<ps_decoder_t *, std::vector<mfcc_t>> g_initialMean;

// Decoders are made and freed one at a time: the library keeps process-wide state (its log stream
// among it) that loading touches, and the model files are shared by every decoder anyway.
std::mutex g_loadMutex;

// The idle decoders are freed when the process ends, before the lists that hold them go.
struct IdleDecodersAtExit
{
    ~IdleDecodersAtExit() { SpeechModel::unloadIdle(); }
} g_idleDecodersAtExit;

// "en-us" -> "en-US"
QString localeOfFolder(const QString &name)
{
    const QStringList parts = name.split(QLatin1Char('-'));
    if (parts.size() != 2)
        return name.toLower();
    return parts[0].toLower() + QLatin1Char('-') + parts[1].toUpper();
}

QString directoryLocked()
{
    return g_modelDirectory.isEmpty() ? QStringLiteral("/usr/share/pocketsphinx/model") : g_modelDirectory;
}

Models scanFolder(const QString &directory)
{
    Models models;
    const QDir root(directory);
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

std::shared_ptr<const Models> installedModels(quint64 *generation = nullptr)
{
    std::lock_guard lock(g_mutex);
    if (!g_models)
        g_models = std::make_shared<const Models>(scanFolder(directoryLocked()));
    if (generation)
        *generation = g_generation;
    return g_models;
}

QString modelLocaleIn(const Models &models, const QString &localeIdentifier)
{
    QString wanted = localeIdentifier.trimmed();
    wanted.replace(QLatin1Char('_'), QLatin1Char('-'));
    if (wanted.isEmpty())
        return QString();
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

// Takes an idle decoder of the locale when one is left from the current folder.
ps_decoder_t *takeIdle(const QString &locale, quint64 generation)
{
    std::lock_guard lock(g_mutex);
    if (generation != g_generation)
        return nullptr;
    auto &idle = g_idleDecoders[locale];
    if (idle.empty())
        return nullptr;
    ps_decoder_t *decoder = idle.back();
    idle.pop_back();
    return decoder;
}

// Caller holds g_loadMutex.
ps_decoder_t *loadDecoder(const ModelFiles &files, QString *error)
{
    // The library's log is one stream for the whole process, which a decoder configured with a log
    // file of its own would replace (and close) while other threads write to it. Decoders get no
    // log file, and the log goes nowhere: failures are reported through our error texts.
    static std::once_flag logSwitchedOff;
    std::call_once(logSwitchedOff, [] { err_set_logfp(nullptr); });

    const QByteArray hmm = QFile::encodeName(files.acoustic), lm = QFile::encodeName(files.languageModel),
                     dict = QFile::encodeName(files.dictionary);
    cmd_ln_t *config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                                   dict.constData(), nullptr);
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

void freeDecoders(const std::vector<ps_decoder_t *> &decoders)
{
    if (decoders.empty())
        return;
    std::lock_guard loading(g_loadMutex);
    for (ps_decoder_t *decoder : decoders)
        ps_free(decoder);
}

} // namespace

SpeechModel::Lease::~Lease()
{
    {
        std::lock_guard lock(g_mutex);
        if (generation_ == g_generation) {
            g_idleDecoders[locale_].push_back(decoder_);
            return;
        }
        g_initialMean.erase(decoder_);
    }
    freeDecoders({decoder_}); // loaded from a folder that has since been replaced
}

bool SpeechModel::Lease::knowsWord(const QString &word) const
{
    const QByteArray utf8 = word.toUtf8();
    char *pronunciation = ps_lookup_word(decoder_, utf8.constData());
    const bool known = pronunciation != nullptr;
    ckd_free(pronunciation);
    return known;
}

QStringList SpeechModel::Lease::pronunciations(const QString &word) const
{
    // The dictionary keeps a word's other pronunciations as "word(2)", "word(3)", ...
    QStringList phones;
    for (int variant = 1;; ++variant) {
        const QByteArray name = (variant == 1 ? word : QStringLiteral("%1(%2)").arg(word).arg(variant)).toUtf8();
        char *pronunciation = ps_lookup_word(decoder_, name.constData());
        if (!pronunciation)
            return phones;
        phones << QString::fromUtf8(pronunciation);
        ckd_free(pronunciation);
    }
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
    return directoryLocked();
}

void SpeechModel::setModelDirectory(const QString &path)
{
    {
        std::lock_guard lock(g_mutex);
        g_modelDirectory = path;
        g_models.reset();
        ++g_generation;
    }
    unloadIdle();
}

QStringList SpeechModel::supportedLocales()
{
    QStringList locales;
    for (const auto &entry : *installedModels())
        locales << entry.first;
    return locales;
}

QString SpeechModel::modelLocaleFor(const QString &localeIdentifier)
{
    return modelLocaleIn(*installedModels(), localeIdentifier);
}

std::unique_ptr<SpeechModel::Lease> SpeechModel::acquire(const QString &localeIdentifier, QString *error)
{
    // One reading of the folder serves the whole request.
    quint64 generation = 0;
    const std::shared_ptr<const Models> models = installedModels(&generation);
    const QString locale = modelLocaleIn(*models, localeIdentifier);
    if (locale.isNull()) {
        if (error)
            *error = QStringLiteral("No speech model for %1").arg(localeIdentifier);
        return nullptr;
    }
    if (ps_decoder_t *decoder = takeIdle(locale, generation))
        return std::unique_ptr<Lease>(new Lease(locale, decoder, generation));
    std::lock_guard loading(g_loadMutex);
    // Another request may have loaded one while this one waited (a preload usually has).
    ps_decoder_t *decoder = takeIdle(locale, generation);
    if (!decoder)
        decoder = loadDecoder(models->at(locale), error);
    if (!decoder)
        return nullptr;
    return std::unique_ptr<Lease>(new Lease(locale, decoder, generation));
}

void SpeechModel::preloadInBackground(const QString &localeIdentifier)
{
    quint64 generation = 0;
    const std::shared_ptr<const Models> models = installedModels(&generation);
    const QString locale = modelLocaleIn(*models, localeIdentifier);
    if (locale.isNull())
        return;
    {
        std::lock_guard lock(g_mutex);
        if (!g_idleDecoders[locale].empty())
            return;
    }
    const ModelFiles files = models->at(locale);
    QThreadPool::globalInstance()->start([locale, files, generation] {
        ps_decoder_t *stale = nullptr;
        {
            // Loaded and made idle under the loading lock, so a request waiting for the lock finds
            // this decoder instead of loading another one.
            std::lock_guard loading(g_loadMutex);
            {
                std::lock_guard lock(g_mutex);
                if (generation != g_generation || !g_idleDecoders[locale].empty())
                    return;
            }
            ps_decoder_t *decoder = loadDecoder(files, nullptr);
            if (!decoder)
                return;
            std::lock_guard lock(g_mutex);
            if (generation == g_generation) {
                g_idleDecoders[locale].push_back(decoder);
                return;
            }
            g_initialMean.erase(decoder);
            stale = decoder;
        }
        freeDecoders({stale});
    });
}

void SpeechModel::unloadIdle()
{
    std::vector<ps_decoder_t *> decoders;
    {
        std::lock_guard lock(g_mutex);
        for (auto &entry : g_idleDecoders)
            for (ps_decoder_t *decoder : entry.second) {
                g_initialMean.erase(decoder);
                decoders.push_back(decoder);
            }
        g_idleDecoders.clear();
    }
    freeDecoders(decoders);
}

} // namespace kit
