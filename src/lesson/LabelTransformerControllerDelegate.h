#pragma once

// Told by a LabelTransformerController before each change of the transformed text's width, so the
// view around the label (a token, a text field) can grow or shrink in step, and once at the end.
class LabelTransformerControllerDelegate
{
public:
    virtual ~LabelTransformerControllerDelegate() = default;
    // Deleted characters have faded out; the rest closes up by -size (size is negative) over
    // `duration` seconds.
    virtual void willDeleteTextWithDuration(double duration, double size) = 0;
    // A gap of `size` points for inserted characters opens over `duration` seconds.
    virtual void willInsertTextWithDuration(double duration, double size) = 0;
    // Every run is done; the completion follows at once.
    virtual void willCompleteWithDuration(double duration) = 0;
};
