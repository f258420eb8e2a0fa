#pragma once

// A list row that can show its target texts either as written or in their phonetic (romanised)
// form, so that a screen can switch every visible row at once.
class PhoneticTableViewCell
{
public:
    virtual ~PhoneticTableViewCell() = default;
    virtual void setPhoneticActive(bool active) = 0;
};
