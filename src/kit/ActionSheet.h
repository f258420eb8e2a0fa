#pragma once

#include "kit/AlertView.h"

namespace kit {

// A choice of actions sliding up from the bottom of the screen in the phone's style: an optional
// title, the destructive button (index 0 when given), the other buttons, and the cancel button
// last, set apart below them.
class ActionSheet : public AlertView
{
    Q_OBJECT
public:
    static std::shared_ptr<ActionSheet> make(const QString &title, const QString &cancelButtonTitle,
                                             const QString &destructiveButtonTitle = QString(),
                                             const QStringList &otherButtonTitles = {});

protected:
    explicit ActionSheet(const QString &title) : AlertView(title, QString()) {}
    void build(View *backdrop) override;
};

} // namespace kit
