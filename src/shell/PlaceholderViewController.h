#pragma once

#include "kit/screens/ViewController.h"
#include "kit/views/View.h"

namespace kit {
class Button;
class Label;
} // namespace kit

// A screen whose own content is not built yet: the placeholder scene under the screen's title and
// a close button that dismisses it, so the screens that open it can already be used end to end.
// Main thread only.
class PlaceholderViewController : public kit::ViewController
{
    Q_OBJECT
public:
    // `titleKey` is a text key shown as the screen's title.
    explicit PlaceholderViewController(const QString &titleKey);

    void loadView() override;

    QString titleKey() const { return titleKey_; }
    // Before the view is loaded; afterwards the title label shows the new text too.
    void setTitleKey(const QString &key);
    kit::Label *titleLabel() const { return titleLabel_; }
    kit::Button *closeButton() const { return closeButton_; }
    // Tab screens have nothing to close: set before the view loads.
    bool showsCloseButton() const { return showsCloseButton_; }
    void setShowsCloseButton(bool shows) { showsCloseButton_ = shows; }

protected:
    // The close button's action: dismisses the screen.
    virtual void closeTapped();

private:
    QString titleKey_;
    kit::Label *titleLabel_ = nullptr;
    kit::Button *closeButton_ = nullptr;
    bool showsCloseButton_ = true;
};
