#pragma once

#include "kit/views/View.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace kit {

class AlertViewDelegate;
class Window;

// A modal alert in the phone's style: a title, a message, an optional content view (a progress bar
// and its label, say) and buttons; the screen behind is dimmed and takes no touches while it shows.
// Button indexes follow the order of creation, the cancel button (when given) first. It appears with
// the dim fading in while the box grows from a little larger to its size, and fades out when it
// closes. A tap tells the delegate and the handler the index at once; the alert then closes and the
// delegate hears of the dismissal when it has faded. The buttons take taps from the first frame; the
// dim takes every touch until it has gone. Held by shared_ptr: a shown alert is kept alive by kit
// until it has closed, so a caller may show one and forget it. Main thread only.
class AlertView : public QObject, public std::enable_shared_from_this<AlertView>
{
    Q_OBJECT
public:
    enum class ButtonStyle { Default, Cancel, Destructive };
    // The phone's alert timings, in seconds, and how much larger the box starts.
    static constexpr double appearDuration = 0.25;
    static constexpr double disappearDuration = 0.2;
    static constexpr double appearScale = 1.15;

    static std::shared_ptr<AlertView> make(const QString &title, const QString &message,
                                           const QString &cancelButtonTitle = QString(),
                                           const QStringList &otherButtonTitles = {});
    ~AlertView() override;

    QString title() const { return title_; }
    void setTitle(const QString &title) { title_ = title; }
    QString message() const { return message_; }
    void setMessage(const QString &message) { message_ = message; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // Shown between the message and the buttons, at its own size, centred; the alert owns it.
    View *contentView() const { return contentView_; }
    void setContentView(View *view);

    // Returns the new button's index.
    int addButtonWithTitle(const QString &title, ButtonStyle style = ButtonStyle::Default);
    int numberOfButtons() const { return int(buttons_.size()); }
    QString buttonTitleAtIndex(int index) const;
    ButtonStyle buttonStyleAtIndex(int index) const;
    void setButtonStyle(int index, ButtonStyle style);
    // -1 when there is none.
    int cancelButtonIndex() const;

    AlertViewDelegate *delegate() const { return delegate_; }
    void setDelegate(AlertViewDelegate *delegate) { delegate_ = delegate; }
    void setClickedHandler(std::function<void(int buttonIndex)> handler) { clicked_ = std::move(handler); }

    // Over the current screen of the key window (nothing happens without one).
    void show();
    void showIn(Window *window);
    // Closes it as if the button had been tapped (the delegate hears only the dismissal): at once,
    // or after the closing animation.
    void dismissWithClickedButtonIndex(int index, bool animated);
    // From show until it starts closing.
    bool isVisible() const { return backdrop_ != nullptr; }
    // While shown: the dimmed full-window view, the alert itself, and one button (tests tap it).
    View *backdropView() const { return backdrop_; }
    View *alertBoxView() const { return box_; }
    View *buttonView(int index) const;
    // Alerts on screen now, oldest first.
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();

protected:
    struct Button
    {
        QString title;
        ButtonStyle style;
    };
    AlertView(const QString &title, const QString &message);
    // Builds the alert box and its buttons in the backdrop; an action sheet lays them out its own way.
    virtual void build(View *backdrop);
    View *makeButton(int index, const QRectF &frame, double fontSize);
    void buttonTapped(int index);
    void close(int index, bool animated);

    // Where the built views are before they appear, on screen, and when they have left; show and
    // close animate between them.
    enum class Stage { Entering, Shown, Leaving };
    virtual void arrange(View *backdrop, Stage stage);
    static void setDimmed(View *backdrop, bool dimmed);
    virtual double animationDuration(bool appearing) const { return appearing ? appearDuration : disappearDuration; }

    QString title_;
    QString message_;
    int tag_ = 0;
    std::vector<Button> buttons_;
    QPointer<View> contentView_;
    AlertViewDelegate *delegate_ = nullptr;
    std::function<void(int)> clicked_;
    QPointer<View> backdrop_;
    QPointer<View> box_;
    std::vector<QPointer<View>> buttonViews_;
};

} // namespace kit
