/*
 * Shows one page of the category choice as a table that is its own data source and delegate and
 * lets several rows be selected. Page and row together give a category number, used both to fill a
 * cell and to report the selection. A cell is laid out in two steps: layoutSubviews puts picture
 * and title at plain row positions, and initView then insets and shifts them from there, so
 * initView relies on fresh frames.
 */
#include "shell/onboarding/CategoriesTableView.h"

#include "shell/onboarding/IntroViewController.h"
#include "store/MultiLang.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorIOUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/images/Image.h"

#include <cmath>

namespace {

// The light face of the app's font styles.
constexpr int kLightFontStyle = 6;
constexpr double kPlateCornerRadius = 4;
// The platform's row puts its title 15 points after the picture and 15 before the trailing edge.
constexpr double kPlatformTitleMargin = 15;

} // namespace

// ---- CategoriesTableViewCell ----

CategoriesTableViewCell::CategoriesTableViewCell(Style style, const QString &reuseIdentifier)
    : kit::TableViewCell(style, reuseIdentifier)
    , margin_(cellMargin())
{
    // The plate is added before the picture, so the picture is drawn on top of it.
    viewContent_ = new kit::View;
    contentView()->addSubview(viewContent_);
    imageView_ = new kit::ImageView;
    imageView_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    contentView()->addSubview(imageView_);
    // The row's name is a label of its own in the title slot, above the plate.
    labelText_ = new kit::Label;
    labelText_->setUserInteractionEnabled(false);
    setTextLabel(labelText_);
    setSelectedBackgroundView(new kit::View);
}

CategoriesTableViewCell::~CategoriesTableViewCell() = default;

int CategoriesTableViewCell::cellMargin() { return int(std::floor(IOUtilitiesGlobals::getValueByDeviceForPhone(8))); }

QRectF CategoriesTableViewCell::contentRect() const
{
    const QRectF b(QPointF(), bounds().size());
    // Whole-number division: a margin of 8 gives 4, and so does 9. Half a margin above and below
    // each plate adds up to the gap between two rows.
    const int half = margin_ / 2;
    return b.adjusted(margin_, half, -margin_, -half);
}

void CategoriesTableViewCell::layoutSubviews()
{
    kit::TableViewCell::layoutSubviews();
    // Where the platform's row puts its picture and title: a square of the row's height at the
    // leading edge, and the title after it. The intro's layout starts from there.
    const double height = bounds().height();
    // Set anew on every pass. initView insets the frame it finds, so without this reset the
    // picture would shrink with each layout.
    imageView_->setFrame(QRectF(0, 0, height, height));
    labelText_->setFrame(QRectF(height + kPlatformTitleMargin, 0, bounds().width() - height - 2 * kPlatformTitleMargin, height));
    initView();
}

void CategoriesTableViewCell::initView()
{
    const QRectF content = contentRect();
    const double m = margin_;
    setBackgroundColor(Qt::transparent);

    kit::View *selected = selectedBackgroundView();
    selected->setFrame(content);
    selected->setBackgroundColor(IOUtilities::colorWithHexString(QStringLiteral("30bf58")));
    selected->layer()->setCornerRadius(kPlateCornerRadius);

    viewContent_->setFrame(content);
    viewContent_->setBackgroundColor(IOUtilities::blackColorWithAlpha(0.2));
    viewContent_->layer()->setCornerRadius(kPlateCornerRadius);

    // In a 56-point row with margin 8 the picture becomes 40 by 40 and moves to x 12. Half its
    // width, 20, as corner radius makes it a circle.
    QRectF picture = imageView_->frame().adjusted(m, m, -m, -m);
    picture.moveLeft(1.5 * m);
    imageView_->setFrame(picture);
    imageView_->layer()->setCornerRadius(picture.width() / 2);
    imageView_->setClipsToBounds(true);

    QRectF title = labelText_->frame().adjusted(m, m, -m, -m);
    // Kept before the move, as the width is reckoned from the old left edge. In a 320 by 56 row at
    // x 0 with margin 8, the title starts at 79, moves to 56 and becomes 304 - 79 + 0 + 16 = 241
    // wide.
    const double titleX = title.x();
    title.moveLeft(2 * m + picture.width());
    title.setWidth(content.width() - titleX + frame().x() + 2 * m);
    labelText_->setFrame(title);
    labelText_->setTextColor(Qt::white);
    KVXUtilities::setFontWithStyle(labelText_, kLightFontStyle, IOUtilitiesGlobals::getValueByDeviceForPhone(18));
}

// Sets number, name, picture and alignment together, since a reused cell still holds those of
// another category.
void CategoriesTableViewCell::configureForCategory(int number, const QString &imageName)
{
    categoryNumber_ = number;
    QString name = sqlText(MultiLang::localizedCategoryItem(number), QStringLiteral("name"));
    // A name such as "Basics 1" is shown as "Basics".
    name.remove(QStringLiteral(" 1"));
    labelText_->setText(name);
    imageView_->setImage(kit::Image::named(imageName));
    labelText_->setTextAlignment(MultiLang::isMotherRTL() ? kit::TextAlignment::Right : kit::TextAlignment::Left);
}

// ---- CategoriesTableView ----

CategoriesTableView *CategoriesTableView::tableAtPage(int page)
{
    const QSizeF screen = IntroLayout::current().screen;
    const double top = std::floor(IOUtilitiesGlobals::getValueByDeviceForPad(250, 155, 97));
    // Pages lie side by side, so page 2 on a 320-point screen starts at x 640. The table reaches
    // from its top offset to the bottom of the screen.
    auto *table =
        IOUtilities::viewWithFrame<CategoriesTableView>(QRectF(page * screen.width(), top, screen.width(), screen.height() - top));
    // Set before the table becomes its own data source, because the rows' category numbers depend
    // on it.
    table->page_ = page;
    table->setRowHeight(IOUtilitiesGlobals::getValueByDeviceForPhone(56));
    table->setScrollEnabled(false);
    table->setAllowsMultipleSelection(true);
    table->setBackgroundColor(Qt::transparent);
    table->setSeparatorStyle(SeparatorStyle::None);
    table->setDataSource(table);
    table->setDelegate(table);
    return table;
}

QList<int> CategoriesTableView::selectedCategoryNumbers() const
{
    QList<int> numbers;
    for (const kit::IndexPath &path : indexPathsForSelectedRows())
        numbers << categoryNumberForRow(path.row, page_);
    return numbers;
}

int CategoriesTableView::numberOfRowsInSection(kit::TableView *, int) { return kRowCount; }

kit::TableViewCell *CategoriesTableView::cellForRowAtIndexPath(kit::TableView *, const kit::IndexPath &indexPath)
{
    // The cast gives null for an empty queue as well as for a cell of another class, so one test
    // covers both.
    auto *cell = qobject_cast<CategoriesTableViewCell *>(dequeueReusableCellWithIdentifier(CategoriesTableViewCell::reuseIdentifier()));
    if (!cell)
        cell = new CategoriesTableViewCell(kit::TableViewCell::Style::Default, CategoriesTableViewCell::reuseIdentifier());
    const int number = categoryNumberForRow(indexPath.row, page_);
    cell->configureForCategory(number, QStringLiteral("category_%1.jpg").arg(number));
    return cell;
}
