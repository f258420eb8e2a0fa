/*
 * Lays out the sheet as rounded groups of rows at the bottom of the backdrop and slides them in
 * and out. make adds the buttons, build turns them into groups standing at their resting place,
 * and arrange then moves those groups by transform alone. build therefore has to run before
 * arrange, which finds the groups among the backdrop's subviews.
 */
#include "kit/screens/ActionSheet.h"

#include "kit/views/View.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace kit {

namespace {
constexpr double kMargin = 10;
constexpr double kRowHeight = 57;
constexpr double kGap = 8;

// A rounded white group of rows, with the title (when there is one) above them.
class Group : public View
{
public:
    Group(const QRectF &frame, const QString &title, double titleHeight, int rows)
        : View(frame), title_(title), titleHeight_(titleHeight), rows_(rows)
    {
    }
    // Draws only the plate, the title and the separators; the row buttons are subviews. The given
    // rectangle is taken as the whole group.
    void draw(QPainter &painter, const QRectF &rect) override
    {
        QPainterPath shape;
        shape.addRoundedRect(rect, 13, 13);
        painter.fillPath(shape, QColor(248, 248, 248, 245));
        if (!title_.isEmpty()) {
            QFont f;
            f.setPixelSize(13);
            f.setWeight(QFont::DemiBold);
            painter.setFont(f);
            painter.setPen(QColor(143, 143, 143));
            painter.drawText(QRectF(16, 0, rect.width() - 32, titleHeight_), Qt::AlignCenter | Qt::TextWordWrap, title_);
        }
        painter.setPen(QPen(QColor(0, 0, 0, 46), 0.5));
        // A separator lies on top of its row, and without a title the first row needs none. A
        // title of 44 with three rows gives lines at 44, 101 and 158.
        for (int row = title_.isEmpty() ? 1 : 0; row < rows_; ++row) {
            const double y = titleHeight_ + row * kRowHeight;
            painter.drawLine(QLineF(0, y, rect.width(), y));
        }
    }

private:
    QString title_;
    double titleHeight_;
    int rows_;
};
} // namespace

std::shared_ptr<ActionSheet> ActionSheet::make(const QString &title, const QString &cancelButtonTitle,
                                               const QString &destructiveButtonTitle, const QStringList &otherButtonTitles)
{
    // The constructor is protected, so std::make_shared couldn't call it.
    std::shared_ptr<ActionSheet> sheet(new ActionSheet(title));
    // Tests for null, not empty: an empty title that isn't null still gets its button.
    if (!destructiveButtonTitle.isNull())
        sheet->addButtonWithTitle(destructiveButtonTitle, ButtonStyle::Destructive);
    for (const QString &other : otherButtonTitles)
        sheet->addButtonWithTitle(other);
    if (!cancelButtonTitle.isNull())
        sheet->addButtonWithTitle(cancelButtonTitle, ButtonStyle::Cancel);
    return sheet;
}

void ActionSheet::build(View *backdrop)
{
    const QRectF screen = backdrop->bounds();
    // A screen 320 wide gives 300; from 414 on the width stays 394, centred.
    const double width = std::min(screen.width(), 414.0) - 2 * kMargin;
    const double left = (screen.width() - width) / 2;
    const int cancel = cancelButtonIndex();
    // Holds button indices without the cancel button, so a row's number can differ from the index
    // makeButton needs.
    std::vector<int> rows;
    for (int i = 0; i < numberOfButtons(); ++i)
        if (i != cancel)
            rows.push_back(i);
    const double titleHeight = title_.isEmpty() ? 0 : 44;
    const double groupHeight = titleHeight + kRowHeight * double(rows.size());
    const double cancelHeight = cancel >= 0 ? kRowHeight + kGap : 0;
    // On a screen 568 high, a title, three rows and a cancel button give 568 - 10 - 65 - 215 =
    // 278. The group ends at 493, and the cancel group starts 8 lower at 501.
    double y = screen.height() - kMargin - cancelHeight - groupHeight;
    auto *group = new Group(QRectF(left, y, width, groupHeight), title_, titleHeight, int(rows.size()));
    box_ = group;
    for (size_t r = 0; r < rows.size(); ++r)
        group->addSubview(makeButton(rows[r], QRectF(0, titleHeight + kRowHeight * double(r), width, kRowHeight), 20));
    backdrop->addSubview(group);
    if (cancel >= 0) {
        auto *cancelGroup = new Group(QRectF(left, screen.height() - kMargin - kRowHeight, width, kRowHeight), QString(), 0, 1);
        cancelGroup->addSubview(makeButton(cancel, QRectF(0, 0, width, kRowHeight), 20));
        backdrop->addSubview(cancelGroup);
    }
}

void ActionSheet::arrange(View *backdrop, Stage stage)
{
    // The groups move instead of fading.
    setDimmed(backdrop, stage == Stage::Shown);
    // Starting from the backdrop's height makes the distance 0 when there are no groups.
    double top = backdrop->bounds().height();
    for (View *group : backdrop->subviews())
        top = std::min(top, group->frame().y());
    // All groups move by the distance of the highest one, so they keep their gap and end up fully
    // below the edge: with a top of 278 on 568 that is 290.
    const double below = backdrop->bounds().height() - top;
    for (View *group : backdrop->subviews()) {
        group->setTransform(stage == Stage::Shown ? QTransform() : QTransform::fromTranslate(0, below));
    }
}

} // namespace kit
