#pragma once

// The speaking exercise on the last page of the café's lesson 51 ("A coffee, please."), made by the
// app's own factory inside a real lesson container. The device recogniser hears espeak-ng's voice
// in the microphone's place.

#include "ExercisePage.h"
#include "server/ABTestSupport.h"
#include "support/Deadline.h"
#include "support/SpokenAudio.h"

#include "exercises/LessonRViewController.h"
#include "speech/Authorization.h"
#include "speech/SpeechTargetLanguage.h"
#include "store/PreferencesManager.h"
#include "store/Util.h"

#include "kit/controls/Button.h"
#include "kit/speech/MicrophoneInput.h"
#include "kit/speech/SpeechAuthorization.h"
#include "kit/testing/Driver.h"
#include "kit/text/Label.h"

namespace exercisetest {

// The page of lesson 51 whose quiz is the spoken "A coffee, please." (word 10224).
inline constexpr int kCafeCategory = 5;
inline constexpr int kCafeLesson = 51;
inline constexpr int kSpeakingPage = 8;
inline constexpr int kSpeakingWord = 10224;
// The test of speaking exercises in categories 3 and up, and the device recogniser's.
inline constexpr int kSpeakingTest = 11;
inline constexpr int kDeviceRecognizerTest = 20;

inline QString localized(const char *key) { return MultiLang::localizedStringForKey(QString::fromUtf8(key)); }

// The words of a marked label and whether each is in the correct colour.
struct MarkedWord
{
    QString word;
    bool right;
    bool operator==(const MarkedWord &) const = default;
};

inline QList<MarkedWord> markedWords(const kit::Label *label, const QColor &right)
{
    QList<MarkedWord> words;
    const kit::AttributedString &text = label->attributedText();
    int position = 0;
    for (const QString &word : text.string().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        position = int(text.string().indexOf(word, position));
        words << MarkedWord{word, text.attributesAt(position).foregroundColor == right};
        position += int(word.size());
    }
    return words;
}

class SpeakingExercise : public ExercisePage
{
protected:
    void SetUp() override
    {
        ExercisePage::SetUp();
        kit::SpeechAuthorization::reset();
        // The recognisers hear the current target language, as the app tells them.
        SpeechTargetLanguage::setProvider(&SpeechTargetLanguage::ofCurrentTarget);
        Authorization::setAlertPresenter([this](const Authorization::Alert &alert) { alerts << alert; });
        setLesson(kCafeCategory, kCafeLesson);
        Util::setInternetConnectionActive(true);
        PreferencesManager::sharedManager().setPreferenceWithId(kAutoContinue, false);
        useTarget(LanguageTable::kSpanish, LanguageTable::kEnglish);
    }
    void TearDown() override
    {
        kit::MicrophoneInput::setTestInputFile(QString());
        Authorization::setAlertPresenter(nullptr);
        SpeechTargetLanguage::setProvider(nullptr);
        kit::SpeechAuthorization::reset();
        Util::setInternetConnectionActive(false);
        ExercisePage::TearDown();
    }

    // The languages, with speaking offered for the target and the device recogniser as asked.
    void useTarget(qint64 mother, qint64 target, bool deviceRecognizer = true)
    {
        setLanguages(mother, target);
        abtests::storeTest(kSpeakingTest, true);
        abtests::storeTest(kDeviceRecognizerTest, deviceRecognizer);
    }

    LessonRViewController *showSpeaking(kit::Device::Class device = kit::Device::Class::Phone)
    {
        return qobject_cast<LessonRViewController *>(showPage(kSpeakingPage, device));
    }

    QString spoken(const QString &text, const QString &name)
    {
        const QString wav = testsupport::speakToWav(text, name);
        EXPECT_FALSE(wav.isNull()) << "espeak-ng";
        return wav;
    }

    // Holds the record button for `seconds` on the virtual clock while the microphone plays its
    // stand-in, then lets the recogniser finish. Returns the texts the label showed while held.
    QStringList hold(LessonRViewController *screen, double seconds)
    {
        kit::testing::Driver driver(*window());
        const QPointF at = driver.centerOf(screen->buttonRecord());
        driver.touchDown(at);
        QStringList shown;
        for (int step = 0; step < qRound(seconds * 10); ++step) {
            clock_.advance(0.1);
            EXPECT_TRUE(waitForPendingWork(clock_));
            const QString text = screen->labelUserInput()->text();
            if (!text.isEmpty() && (shown.isEmpty() || shown.last() != text))
                shown << text;
        }
        driver.touchUp(at);
        EXPECT_TRUE(waitForPendingWork(clock_));
        return shown;
    }

    // Says the WAV: a hold of half a second, the speech and 0.3 s more.
    QStringList say(LessonRViewController *screen, const QString &wav)
    {
        kit::MicrophoneInput::setTestInputFile(wav);
        return hold(screen, LessonRViewController::kHoldDelay + testsupport::audioDuration(wav) + 0.3);
    }

    static QString title(MainLessonViewController *container) { return container->defaultLabelTitle()->text(); }

    QList<Authorization::Alert> alerts;
};

} // namespace exercisetest
