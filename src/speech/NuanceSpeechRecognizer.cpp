/*
 * Turns start, stop and cancel into calls on a cloud transaction and passes that transaction's
 * answer on to the delegate. The session is made once in the constructor, and each start asks it
 * for a new transaction. Address and key therefore stay those of the language at construction,
 * while the language tag is read again at every start.
 */
#include "speech/NuanceSpeechRecognizer.h"

#include "speech/NuanceKeyInfo.h"
#include "speech/SpeechRecognitionResult.h"
#include "speech/SpeechRecognizerDelegate.h"
#include "speech/SpeechServiceSession.h"
#include "speech/SpeechTargetLanguage.h"

NuanceSpeechRecognizer::NuanceSpeechRecognizer()
{
    const NuanceKeyInfo info = NuanceKeyInfo::nuanceKeyInfoForLanguage(SpeechTargetLanguage::current().languageId);
    speechSession_ = new SpeechServiceSession(QUrl(info.appURL()), info.appKey(), this);
    setType(kTypeCloud);
}

NuanceSpeechRecognizer::~NuanceSpeechRecognizer() = default;

void NuanceSpeechRecognizer::start()
{
    SpeechRecognizer::start();
    // A transaction still running is left to finish; its answer still reaches the delegate.
    speechTransaction_ = speechSession_->recognize(QStringLiteral("dictation"), SpeechServiceTransaction::EndOfSpeechDetection::Long,
                                                   SpeechTargetLanguage::current().languageISOTagName, this);
}

void NuanceSpeechRecognizer::stop()
{
    SpeechRecognizer::stop();
    // The QPointer becomes null once the transaction is destroyed, so stopping late or before any
    // start does nothing here. The transaction is kept, as its answer may still come.
    if (speechTransaction_)
        speechTransaction_->stopRecording();
}

void NuanceSpeechRecognizer::cancel()
{
    SpeechRecognizer::cancel();
    if (speechTransaction_)
        speechTransaction_->cancel();
}

// The transaction argument is not compared with the current one, so an answer from an earlier
// start is delivered in the same way.
void NuanceSpeechRecognizer::transactionDidFinishWithRecognition(SpeechServiceTransaction *, const SpeechServiceRecognition &recognition)
{
    SpeechRecognitionResult result;
    result.setText(recognition.text);
    result.setAlternatives(recognition.details);
    if (delegate())
        delegate()->speechRecognizerDidRecognizeFinal(this, result);
}

// The suggestion that comes with the error is dropped; the delegate gets the error alone.
void NuanceSpeechRecognizer::transactionDidFailWithError(SpeechServiceTransaction *, const SpeechError &error, const QString &)
{
    if (delegate())
        delegate()->speechRecognizerDidReceiveError(this, error);
}
