#pragma once

#include <QtGlobal>

// Where a word token or a slot of the token board belongs: its number in its area, the word it
// stands for and its place in the layout. Copied by value.
struct TokenPosition
{
    // Number of the token or slot in its area's list, from 0, given when it is made.
    qint32 index = 0;
    // Set by the exercise screen: the token's word within the sentence it was taken from, and the
    // number of words of that sentence.
    qint32 wordIndex = 0;
    qint32 wordTotal = 0;
    // Line and place within the line, written by the layout.
    qint32 row = 0;
    qint32 column = 0;
    // 0 the source area (tokens to choose from), 1 the target area (the answer).
    qint32 location = 0;
    // A target slot that takes tokens; true for every other token and slot.
    bool isActive = true;
    // Set by the exercise screen: the word belongs to the solution (false for distractors).
    bool isSolution = false;

    // A new token or slot: its number and area, active, everything else zero.
    static TokenPosition make(qint32 index, qint32 location)
    {
        TokenPosition position;
        position.index = index;
        position.location = location;
        return position;
    }

    friend bool operator==(const TokenPosition &, const TokenPosition &) = default;
};
