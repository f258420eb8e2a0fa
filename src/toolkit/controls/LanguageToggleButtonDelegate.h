#pragma once

// Told by a LanguageToggleButton after each swap of its flags. Optional: the default does nothing.
class LanguageToggleButtonDelegate
{
public:
    virtual ~LanguageToggleButtonDelegate() = default;
    // True when the mother-language flag is now in front.
    virtual void didToggledToMotherLanguage(bool motherLanguage) { (void)motherLanguage; }
};
