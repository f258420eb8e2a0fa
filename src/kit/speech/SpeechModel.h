#pragma once

#include <QString>
#include <QStringList>
#include <memory>

struct ps_decoder_s;

namespace kit {

// The recognition models installed on the machine, one per locale, and their loaded decoders.
// Loading a model takes a second or two, so decoders are kept and lent out again; a second
// decoder is loaded only while the first is busy with another request. Decoders are loaded one
// at a time, whichever threads ask.
class SpeechModel
{
public:
    // A decoder lent to one request; it goes back to the pool when the lease ends.
    class Lease
    {
    public:
        ~Lease();
        ps_decoder_s *decoder() const { return decoder_; }
        // The model's words, for deciding which phrases can be put into a grammar.
        bool knowsWord(const QString &word) const;
        // Every pronunciation the model's dictionary gives the word, as phones ("K AH L ER").
        QStringList pronunciations(const QString &word) const;
        // Makes the next utterance independent of earlier ones: the channel normalisation goes
        // back to the model's own starting values and times count from zero again.
        void beginRequest();

    private:
        friend class SpeechModel;
        Lease(QString locale, ps_decoder_s *decoder, quint64 generation)
            : locale_(std::move(locale)), decoder_(decoder), generation_(generation)
        {
        }
        QString locale_;
        ps_decoder_s *decoder_;
        quint64 generation_; // which reading of the model folder the decoder was loaded from
    };

    // Where models are looked for: one folder per model ("en-us" holding the acoustic model
    // folder "en-us", "en-us.lm.bin" and "cmudict-en-us.dict"). The folder is read once, at the
    // first question after it is set; setting it again (also to the same path) reads it anew.
    static QString modelDirectory();
    static void setModelDirectory(const QString &path);

    // Locales with a model, as "en-US".
    static QStringList supportedLocales();
    // The model locale that serves a locale identifier ("en-GB" and "en_US" are served by
    // "en-US" when only that one is installed), or a null string when none does.
    static QString modelLocaleFor(const QString &localeIdentifier);

    // Lends a decoder for the locale, loading one when none is idle. Blocks while loading: call it
    // off the main thread. Nothing when the locale has no model or it fails to load.
    static std::unique_ptr<Lease> acquire(const QString &localeIdentifier, QString *error = nullptr);
    // Loads one decoder for the locale on a background thread, so the first request is quick.
    static void preloadInBackground(const QString &localeIdentifier);
    // Frees every idle decoder (tests and benchmarks that measure loading).
    static void unloadIdle();
};

} // namespace kit
