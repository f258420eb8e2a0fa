#pragma once

#include "store/TextResourceItem.h"

// A learned phrase in the review lists.
class PhraseItem : public TextResourceItem
{
};
