#pragma once

class TokenButton;
class TokenPlaceholderView;

// Told by a TokensViewController of its loads and of every move. The first two operations are
// required; the others do nothing unless overridden.
class TokensViewControllerDelegate
{
public:
    virtual ~TokensViewControllerDelegate() = default;

    // reloadData without a rebuild: once per built token, in order, to refresh its text.
    virtual void reloadTextForTokenButton(TokenButton *token) = 0;
    // At the end of each move: location 1 into the answer, 0 out of it (and the settle step that
    // ends every drag); whether the answer holds a token at all, whether it holds as many tokens as
    // it has active slots, and whether the board moved the token itself (false for the settle step).
    virtual void didMoveTokenButton(TokenButton *token, int location, bool isAtLeastOne, bool isLast,
                                    bool isAuto) = 0;

    // After the board handled a tap.
    virtual void didTapTokenButton(TokenButton *token) { (void)token; }
    // When a drag begins, and before the move of a tapped or dropped token.
    virtual void willMoveTokenButton(TokenButton *token) { (void)token; }
    // During a rebuild, once the slots of an area are laid out (answer first): the row of the
    // area's last slot + 1 (1 for an empty area).
    virtual void didLoadTokenPlaceholdersAtLocation(int location, int linesCount)
    {
        (void)location;
        (void)linesCount;
    }
    // At the end of a rebuild, once the tokens are laid out.
    virtual void didReplaceTokenButtons() {}
    // At the very end of a rebuild, for every answer slot (location 1), then every source slot.
    virtual void didDisplayTokenPlaceholderView(TokenPlaceholderView *slot, int location)
    {
        (void)slot;
        (void)location;
    }
};
