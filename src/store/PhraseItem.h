#pragma once

#include "store/TextResourceItem.h"

#include "kit/images/Image.h"

// A learned word or phrase in the review lists. Words reviewed with their picture carry it; every
// other item has a null picture.
class PhraseItem : public TextResourceItem
{
public:
    kit::Image picture() const { return picture_; }
    void setPicture(const kit::Image &picture) { picture_ = picture; }

private:
    kit::Image picture_;
};
