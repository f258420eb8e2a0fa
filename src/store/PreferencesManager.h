#pragma once

#include <QString>

// The learner's three on/off preferences (sound effects, lesson audio playing by itself, moving on
// to the next exercise by itself), kept in the user defaults and addressed by number.
class PreferencesManager
{
public:
    // The preference numbers callers use.
    enum Id : int { SoundEffects = 0, AutoPlayAudio = 1, AutoContinue = 2 };

    static PreferencesManager &sharedManager();

    // The stored value when one is stored, else the preference's default.
    bool isActivePreferenceWithId(int id) const;
    // Stores the value and writes the user defaults to storage at once.
    void setPreferenceWithId(int id, bool active);

    // "piSE", "piAPA", "piAC"; a null string for any other number.
    static QString getUserDefaultsKeyNameForPreferenceWithId(int id);
    // On, on, off; off for any other number.
    static bool isDefaultActivePreferenceWithId(int id);

private:
    PreferencesManager() = default;
};
