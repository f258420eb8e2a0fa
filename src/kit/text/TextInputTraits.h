#pragma once

#include <Qt>

class QWidget;

namespace kit {

// What the app asks of the keyboard for a text input. The on-screen keyboard follows the keyboard
// type (Latin letters for e-mail and web addresses and passwords, digits for the pads) and names
// its return key after the return key type; the computer's input method gets them as hints.
struct TextInputTraits
{
    enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad,
                              EmailAddress, DecimalPad, Twitter, WebSearch };
    enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall, Continue };
    enum class AutocapitalizationType { None, Words, Sentences, AllCharacters };
    enum class AutocorrectionType { Default, No, Yes };
    enum class SpellCheckingType { Default, No, Yes };

    KeyboardType keyboardType = KeyboardType::Default;
    ReturnKeyType returnKeyType = ReturnKeyType::Default;
    AutocapitalizationType autocapitalizationType = AutocapitalizationType::Sentences;
    AutocorrectionType autocorrectionType = AutocorrectionType::Default;
    SpellCheckingType spellCheckingType = SpellCheckingType::Default;
    bool secureTextEntry = false;

    // The input-method hints matching these traits.
    Qt::InputMethodHints hints() const
    {
        Qt::InputMethodHints h;
        switch (keyboardType) {
        case KeyboardType::NumberPad: h |= Qt::ImhDigitsOnly; break;
        case KeyboardType::DecimalPad: h |= Qt::ImhFormattedNumbersOnly; break;
        case KeyboardType::PhonePad: h |= Qt::ImhDialableCharactersOnly; break;
        case KeyboardType::EmailAddress: h |= Qt::ImhEmailCharactersOnly; break;
        case KeyboardType::URL: h |= Qt::ImhUrlCharactersOnly; break;
        case KeyboardType::ASCIICapable: h |= Qt::ImhLatinOnly; break;
        default: break;
        }
        if (autocapitalizationType == AutocapitalizationType::None)
            h |= Qt::ImhNoAutoUppercase;
        if (autocapitalizationType == AutocapitalizationType::AllCharacters)
            h |= Qt::ImhPreferUppercase;
        if (autocorrectionType == AutocorrectionType::No)
            h |= Qt::ImhNoPredictiveText;
        if (secureTextEntry)
            h |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
        return h;
    }
};

} // namespace kit
