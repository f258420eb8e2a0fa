#pragma once

#include "kit/screens/AlertView.h"

namespace kit {

// A choice of actions sliding up from the bottom of the screen in the phone's style: an optional
// title, the destructive button (index 0 when given), the other buttons, and the cancel button
// last, set apart below them. It slides up over a fading dim and slides back down when it closes.
class ActionSheet : public AlertView
{
    Q_OBJECT
public:
    static std::shared_ptr<ActionSheet> make(const QString &title, const QString &cancelButtonTitle,
                                             const QString &destructiveButtonTitle = QString(),
                                             const QStringList &otherButtonTitles = {});

    static constexpr double slideDuration = 0.3;

protected:
    explicit ActionSheet(const QString &title) : AlertView(title, QString()) {}
    void build(View *backdrop) override;
    void arrange(View *backdrop, Stage stage) override;
    double animationDuration(bool) const override { return slideDuration; }
};

} // namespace kit
