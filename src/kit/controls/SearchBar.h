#pragma once

#include "kit/views/View.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace kit {

class Button;
class ImageView;
class TextField;

// A search field: a rounded text field with a search icon on its left and a clear button on its
// right (shown while there is text), a placeholder that cross-fades when it changes, and a bar tint
// behind it. The bar itself only edits; a SearchController decides what the text means. Main
// thread only.
class SearchBar : public View
{
    Q_OBJECT
public:
    static constexpr double kHeight = 44;
    static constexpr double kPlaceholderFadeDuration = 0.2;

    explicit SearchBar(const QRectF &frame = QRectF());
    ~SearchBar() override;

    QString text() const;
    // Replaces the text as typing would: the text-change callback hears it.
    void setText(const QString &text);
    QString placeholder() const;
    // Cross-fades to the new placeholder when animated.
    void setPlaceholder(const QString &text, bool animated = false);

    // Told of every change of the text (typing, the clear button, setText).
    void setTextDidChange(std::function<void(const QString &)> fn) { textDidChange_ = std::move(fn); }
    // Told when editing begins and ends.
    void setEditingDidBegin(std::function<void()> fn) { editingDidBegin_ = std::move(fn); }
    void setEditingDidEnd(std::function<void()> fn) { editingDidEnd_ = std::move(fn); }

    // The icons by image name ("search_icon" and "search_close" unless changed).
    QString searchIconName() const { return searchIconName_; }
    void setSearchIconName(const QString &name);
    QString clearIconName() const { return clearIconName_; }
    void setClearIconName(const QString &name);

    QColor barTintColor() const { return barTint_; }
    void setBarTintColor(const QColor &colour);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent);
    QColor tintColor() const { return tint_; }
    void setTintColor(const QColor &colour) { tint_ = colour; }
    // The text field's own look.
    void setTextFieldBackgroundColor(const QColor &colour);
    void setTextColor(const QColor &colour);
    void setFont(const QFont &font);

    TextField *textField() const { return textField_; }
    ImageView *searchIconView() const { return searchIcon_; }
    Button *clearButton() const { return clearButton_; }

    void layoutSubviews() override;

private:
    void textChanged();
    void updateClearButton();
    void applyBarTint();

    TextField *textField_ = nullptr;
    ImageView *searchIcon_ = nullptr;
    Button *clearButton_ = nullptr;
    QString searchIconName_ = QStringLiteral("search_icon");
    QString clearIconName_ = QStringLiteral("search_close");
    QColor barTint_ = Qt::transparent;
    QColor tint_ = Qt::white;
    bool translucent_ = true;
    std::function<void(const QString &)> textDidChange_;
    std::function<void()> editingDidBegin_;
    std::function<void()> editingDidEnd_;
};

// Runs a search over a SearchBar it owns: the search is active while the learner edits or the
// bar holds text, and the results updater hears every change of the text and of the activity.
// Held by its screen; the bar is added to the screen's views by the screen. Main thread only.
class SearchController : public QObject
{
    Q_OBJECT
public:
    using ResultsUpdater = std::function<void(SearchController &)>;

    SearchController();
    ~SearchController() override;

    SearchBar *searchBar() const { return searchBar_; }
    bool isActive() const { return active_; }
    // Becoming inactive ends editing and clears the text; the updater hears it once.
    void setActive(bool active);

    void setSearchResultsUpdater(ResultsUpdater updater) { updater_ = std::move(updater); }
    // Whether the screen behind is dimmed while searching (kept for the screens that ask for it).
    bool dimsBackgroundDuringPresentation() const { return dims_; }
    void setDimsBackgroundDuringPresentation(bool dims) { dims_ = dims; }

private:
    void update();

    QPointer<SearchBar> searchBar_;
    bool active_ = false;
    bool dims_ = true;
    bool changing_ = false;
    ResultsUpdater updater_;
};

} // namespace kit
