#pragma once

#include "store/TextResourceItem.h"

// A learned verb in the review lists.
class VerbItem : public TextResourceItem
{
};
