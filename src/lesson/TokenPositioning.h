#pragma once

#include "lesson/TokenPosition.h"

// A view of the token board (a token or a slot) that carries a TokenPosition, which the layout
// and the exercise screens read and write.
class TokenPositioning
{
public:
    virtual ~TokenPositioning() = default;
    virtual TokenPosition tokenPosition() const = 0;
    virtual void setTokenPosition(const TokenPosition &position) = 0;
};
