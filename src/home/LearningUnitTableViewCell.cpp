#include "home/LearningUnitTableViewCell.h"

#include "home/records/LearningUnit.h"

#include "kit/scrolling/TableView.h"

LearningUnitTableViewCell::LearningUnitTableViewCell()
    : kit::TableViewCell(Style::Default, QString::fromLatin1(kReuseIdentifier))
{
}

LearningUnitTableViewCell::~LearningUnitTableViewCell() = default;

LearningUnitTableViewCell *LearningUnitTableViewCell::cellInTable(kit::TableView *table)
{
    if (auto *cell = qobject_cast<LearningUnitTableViewCell *>(table->dequeueReusableCellWithIdentifier(QString::fromLatin1(kReuseIdentifier))))
        return cell;
    return new LearningUnitTableViewCell;
}

void LearningUnitTableViewCell::willDisplayForRowAtIndexPath(int /*row*/)
{
    if (learningUnit_)
        setText(learningUnit_->unitText());
}

void LearningUnitTableViewCell::animateStar(kit::ImageView * /*star*/, std::function<void()> /*completion*/) {}
