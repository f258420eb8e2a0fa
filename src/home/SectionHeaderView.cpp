#include "home/SectionHeaderView.h"

#include "home/records/LearningUnit.h"
#include "periodic/PeriodicLessonController.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"

#include "kit/foundation/Device.h"
#include "kit/images/ImageView.h"
#include "kit/text/Label.h"

SectionHeaderView::SectionHeaderView()
    : kit::View(QRectF(0, 0, kit::Device::screenSize().width(), IOUtilitiesGlobals::getValueByDeviceForPad(130, 65)))
{
    loadContent();
}

SectionHeaderView::~SectionHeaderView() = default;

SectionHeaderView *SectionHeaderView::header() { return new SectionHeaderView; }

void SectionHeaderView::loadContent()
{
    viewContent_ = new kit::View(bounds());
    addSubview(viewContent_);
    imageViewCategoryImage_ = new kit::ImageView(QRectF(8, 4, bounds().height() - 8, bounds().height() - 8));
    viewContent_->addSubview(imageViewCategoryImage_);
    labelCategoryName_ = new kit::Label(QRectF(bounds().height() + 8, 0, bounds().width() - bounds().height() - 16, bounds().height()));
    labelCategoryName_->setTextColor(Qt::white);
    viewContent_->addSubview(labelCategoryName_);
}

void SectionHeaderView::build() {}

void SectionHeaderView::setCategoryName(const QString &name) { labelCategoryName_->setText(name); }

void SectionHeaderView::changeToStart() {}
void SectionHeaderView::changeToRedo() {}
void SectionHeaderView::showCountdown() {}
void SectionHeaderView::hideCountdown() {}

void SectionHeaderView::removeFromSuperview() { kit::View::removeFromSuperview(); }
