/*
 * Provides a search bar and a controller that turns its edits into search state. The bar wires its
 * text field's events to replaceable callbacks and passes text changes through textChanged(),
 * which also shows or hides the clear button. The controller takes over the text and editing-begin
 * callbacks, keeps the active flag and calls the updater. While it switches state itself,
 * changing_ mutes the callbacks that its own edits set off.
 */
#include "kit/controls/SearchBar.h"

#include "kit/controls/Button.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/text/AttributedString.h"
#include "kit/text/TextField.h"
#include "kit/views/ViewAnimationOptions.h"

#include <QPointer>

namespace kit {

namespace {
constexpr double kFieldInset = 8;
constexpr double kFieldHeight = 28;
constexpr double kIconSize = 20;
} // namespace

SearchBar::SearchBar(const QRectF &frame)
    : View(frame)
{
    textField_ = new TextField();
    textField_->layer()->setCornerRadius(5);
    textField_->setClipsToBounds(true);
    textField_->setBackgroundColor(QColor(255, 255, 255, 230));
    addSubview(textField_);

    // The view is 8 wider than the icon size, so a centred icon of 20 has 4 free on each side.
    searchIcon_ = new ImageView(QRectF(0, 0, kIconSize + 8, kIconSize));
    searchIcon_->setContentMode(ContentMode::Center);
    textField_->setLeftView(searchIcon_);
    textField_->setLeftViewMode(TextField::ViewMode::Always);

    clearButton_ = new Button(QRectF(0, 0, kIconSize + 8, kIconSize));
    clearButton_->addTarget(this, [this](Control *) { textField_->clearButtonTapped(); }, Control::TouchUpInside);
    textField_->setRightView(clearButton_);

    textField_->addTarget(this, [this](Control *) { textChanged(); }, Control::EditingChanged);
    // The callbacks are looked up when the event fires, so one set or replaced after construction
    // is still used.
    textField_->addTarget(
        this, [this](Control *) {
            if (editingDidBegin_)
                editingDidBegin_();
        },
        Control::EditingDidBegin);
    textField_->addTarget(
        this, [this](Control *) {
            if (editingDidEnd_)
                editingDidEnd_();
        },
        Control::EditingDidEnd | Control::EditingDidEndOnExit);

    // The default names are already in the members; running them through the setters loads the
    // images now that the views exist.
    setSearchIconName(searchIconName_);
    setClearIconName(clearIconName_);
    updateClearButton();
    applyBarTint();
}

SearchBar::~SearchBar() = default;

QString SearchBar::text() const { return textField_->text(); }

void SearchBar::setText(const QString &text)
{
    // Setting the same text ends here, so the change callback is not called for it.
    if (text == textField_->text())
        return;
    textField_->setText(text);
    textChanged();
}

QString SearchBar::placeholder() const { return textField_->placeholder(); }

void SearchBar::setPlaceholder(const QString &text, bool animated)
{
    if (!animated) {
        textField_->setPlaceholder(text);
        return;
    }
    // The block may run after the field is gone; the QPointer is null by then and the change is
    // skipped.
    QPointer<TextField> field(textField_);
    View::transitionWithView(textField_, kPlaceholderFadeDuration, AnimationOption::TransitionCrossDissolve, [field, text] {
        if (field)
            field->setPlaceholder(text);
    });
}

void SearchBar::setSearchIconName(const QString &name)
{
    searchIconName_ = name;
    searchIcon_->setImage(Image::named(name));
}

void SearchBar::setClearIconName(const QString &name)
{
    clearIconName_ = name;
    clearButton_->setImage(Image::named(name));
}

void SearchBar::setBarTintColor(const QColor &colour)
{
    barTint_ = colour;
    applyBarTint();
}

void SearchBar::setTranslucent(bool translucent)
{
    translucent_ = translucent;
    applyBarTint();
}

void SearchBar::applyBarTint()
{
    // A translucent bar lets what lies behind show through its tint.
    QColor colour = barTint_;
    // Only a fully opaque tint is thinned; a colour with its own alpha, such as the transparent
    // default, is used as given. barTint_ itself stays unchanged, so turning translucency off
    // brings back the exact colour.
    if (translucent_ && colour.alpha() == 255)
        colour.setAlphaF(0.85);
    setBackgroundColor(colour);
}

void SearchBar::setTextFieldBackgroundColor(const QColor &colour) { textField_->setBackgroundColor(colour); }

void SearchBar::setTextColor(const QColor &colour) { textField_->setTextColor(colour); }

void SearchBar::setFont(const QFont &font) { textField_->setFont(font); }

void SearchBar::layoutSubviews()
{
    const QRectF area = bounds();
    // A bar 44 high gives a field of 28 with 8 above and below; at 30 the field shrinks to 14, and
    // at 16 or less it has no height.
    const double height = std::min(kFieldHeight, std::max(0.0, area.height() - 2 * kFieldInset));
    textField_->setFrame(QRectF(kFieldInset, (area.height() - height) / 2, std::max(0.0, area.width() - 2 * kFieldInset), height));
}

void SearchBar::textChanged()
{
    // The button is brought up to date before the callback runs, so the callback sees the bar in
    // its new state.
    updateClearButton();
    if (textDidChange_)
        textDidChange_(textField_->text());
}

void SearchBar::updateClearButton()
{
    // The field shows its side views by their modes.
    textField_->setRightViewMode(textField_->text().isEmpty() ? TextField::ViewMode::Never : TextField::ViewMode::Always);
}

// ---- SearchController

SearchController::SearchController()
{
    searchBar_ = new SearchBar(QRectF(0, 0, 320, SearchBar::kHeight));
    // SearchBar::setText() arrives here too, so text set from code on an idle bar also starts a
    // search. Emptying the text does not end one: active_ stays true until setActive(false).
    searchBar_->setTextDidChange([this](const QString &text) {
        if (changing_)
            return;
        // Typing into an idle bar starts the search, as the first touch in it would.
        if (!active_ && !text.isEmpty())
            active_ = true;
        update();
    });
    // When typing has already made the search active, setActive(true) returns early and the
    // updater gets no extra call.
    searchBar_->setEditingDidBegin([this] { setActive(true); });
}

SearchController::~SearchController()
{
    // The pointer is null if the bar was already destroyed, for instance along with the view it
    // was in.
    if (!searchBar_)
        return;
    // The bar belongs to the view it was added to; one never added goes with the controller.
    searchBar_->setTextDidChange({});
    // Both callbacks capture this controller, and a bar still in a view outlives it, so they are
    // emptied first.
    searchBar_->setEditingDidBegin({});
    if (!searchBar_->superview())
        delete searchBar_.data();
}

void SearchController::setActive(bool active)
{
    // Ending the editing or clearing the text below can call back into this method; changing_
    // turns such nested calls away.
    if (active == active_ || changing_)
        return;
    changing_ = true;
    active_ = active;
    if (!active) {
        if (searchBar_->textField()->isFirstResponder())
            searchBar_->textField()->resignFirstResponder();
        // Cleared quietly: the updater hears the end of the search once, below.
        searchBar_->setText(QString());
    }
    // Lowered before the updater runs, so the updater may itself call setActive() and sees the
    // final state.
    changing_ = false;
    update();
}

void SearchController::update()
{
    if (updater_)
        updater_(*this);
}

} // namespace kit
