#pragma once

#include <QColor>
#include <QSizeF>
#include <QString>
#include <optional>

class TokenButton;
class TokenPlaceholderView;

// Gives a TokensViewController its tokens and slots. The first three operations are required.
// The optional ones answer std::nullopt when the data source does not implement them (their
// default here): the board then uses its own default, as each line says.
class TokensViewControllerDataSource
{
public:
    virtual ~TokensViewControllerDataSource() = default;

    // The number of answer slots (location 1) or of tokens (location 0).
    virtual int numberOfTokenButtonsAtLocation(int location) = 0;
    // Asked at the start of every reloadData: true rebuilds a board that is already built.
    virtual bool shouldReplaceTokenButtons() = 0;
    // The title of a new token, asked once its position (index, location 0) is set; the data source
    // may also fill the position's wordIndex, wordTotal and isSolution here.
    virtual QString textForTokenButton(TokenButton *token) = 0;

    // Flowing style only: the size of slot or token `index` of an area. Default: zero.
    virtual std::optional<QSizeF> sizeForTokenAtIndex(int index, int location)
    {
        (void)index;
        (void)location;
        return std::nullopt;
    }
    // Default: light blue (46, 92, 197).
    virtual std::optional<QColor> backgroundColorForTokenButtons() { return std::nullopt; }
    // Default: clear.
    virtual std::optional<QColor> backgroundColorForTokenPlaceholderViewsAtLocation(int location)
    {
        (void)location;
        return std::nullopt;
    }
    // For each new answer slot: false makes a fixed slot that takes no token. Default: true.
    virtual std::optional<bool> isActiveTokenPlaceholderView(TokenPlaceholderView *slot)
    {
        (void)slot;
        return std::nullopt;
    }
    // Asked when a tap would move a token into the answer, and for every drop on the answer.
    // Default: true.
    virtual std::optional<bool> shouldMoveToTargetTokenButton(TokenButton *token)
    {
        (void)token;
        return std::nullopt;
    }
};
