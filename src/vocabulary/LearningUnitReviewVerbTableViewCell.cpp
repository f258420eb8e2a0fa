/*
 * Builds a table row that shows one verb as a title line over three tinted columns of conjugated
 * forms. Construction creates and places the views first, then gives them fonts, tense names,
 * rounded corners and a shrink limit. The verb itself arrives later: storing it changes nothing on
 * screen, and the texts are composed when the phonetic state is set, which is therefore the last
 * call when a row is filled. The two fonts are shared by the rows through file-level variables,
 * and the composed texts read them at that moment.
 */
#include "vocabulary/LearningUnitReviewVerbTableViewCell.h"

#include "store/MultiLang.h"
#include "store/PhraseItem.h"
#include "store/Util.h"
#include "store/VerbItem.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/AttributedStringIOUtilities.h"
#include "toolkit/labels/LabelIOUtilities.h"
#include "toolkit/views/ViewGroups.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/foundation/Device.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/text/Label.h"

namespace {

using G = IOUtilitiesGlobals;

// Made by every row that wakes, for the device it wakes on.
QFont gRegularFont;
// Both fonts are default-constructed until the first row has been built.
QFont gLightFont;

const QColor kColumnBackground = QColor::fromRgbF(1, 1, 1, 0.08);

// "target = mother": the target part and the sign in the regular font, the mother part light.
kit::AttributedString equation(const QString &target, const QString &mother)
{
    kit::AttributedString text = IOUtilities::attributedString();
    IOUtilities::appendText(text, target, gRegularFont, QColor(Qt::white));
    IOUtilities::appendText(text, QStringLiteral(" = "), gRegularFont, QColor(Qt::white));
    IOUtilities::appendText(text, mother, gLightFont, QColor(Qt::white));
    return text;
}

} // namespace

// The list registers the row class under this string and dequeues with it, so both places have to
// take it from here.
QString LearningUnitReviewVerbTableViewCell::nibName()
{
    return Util::getNibByDevice(QStringLiteral("LearningUnitReviewVerbTableViewCell"));
}

QFont LearningUnitReviewVerbTableViewCell::regularFont() { return gRegularFont; }
QFont LearningUnitReviewVerbTableViewCell::lightFont() { return gLightFont; }

// The layout has to come first, because awakeFromNib() uses the labels and the scroll view that
// loadLayout() creates.
LearningUnitReviewVerbTableViewCell::LearningUnitReviewVerbTableViewCell(const QString &reuseIdentifier)
    : kit::TableViewCell(Style::Default, reuseIdentifier)
{
    loadLayout();
    awakeFromNib();
}

// The row as drawn for the device: the verb's name, then three columns side by side, each a tense
// name over its forms.
void LearningUnitReviewVerbTableViewCell::loadLayout()
{
    const double width = kit::Device::screenSize().width();
    // The same pair of numbers is the verb row height in the review controller's metrics; changing
    // one without the other would leave the row's content and its slot in the list at different
    // heights.
    const double height = G::getValueByDeviceForPad(370, 230);
    const double margin = G::getValueByDeviceForPad(20, 10);
    const double titleHeight = G::getValueByDeviceForPad(36, 26);
    const double titleTop = G::getValueByDeviceForPad(14, 8);
    // On a phone this is 8 + 26 + 6 = 40, which leaves the scroll view 230 - 40 - 10 = 180 points
    // of height.
    const double scrollTop = titleTop + titleHeight + G::getValueByDeviceForPad(10, 6);
    const double gap = G::getValueByDeviceForPad(12, 6);
    const double inset = G::getValueByDeviceForPad(8, 5);
    const double tenseHeight = G::getValueByDeviceForPad(34, 22);

    setFrame(QRectF(0, 0, width, height));
    contentView()->setFrame(bounds());
    contentView()->setBackgroundColor(Qt::transparent);

    labelTitle_ = new kit::Label(QRectF(margin, titleTop, width - 2 * margin, titleHeight));
    contentView()->addSubview(labelTitle_);

    scrollViewConjugations_ = new kit::ScrollView(QRectF(0, scrollTop, width, height - scrollTop - margin));
    scrollViewConjugations_->setBackgroundColor(Qt::transparent);
    contentView()->addSubview(scrollViewConjugations_);

    // Three columns share the width with four gaps, two outer and two between them: 375 points
    // with gaps of 6 give (375 - 24) / 3 = 117 per column.
    const double columnWidth = (width - 4 * gap) / 3;
    const double columnHeight = scrollViewConjugations_->bounds().height();
    // What is left under the tense name is split evenly among the forms. On a phone that is (180 -
    // 22 - 10) / 7, about 21 points each.
    const double formHeight = (columnHeight - tenseHeight - 2 * inset) / kFormsPerTense;
    // Column 0, 1 and 2 are present, past and future in both tables, so one loop can fill the
    // separate members.
    kit::Label **tenseLabels[] = {&labelPresentTitle_, &labelPastTitle_, &labelFutureTitle_};
    QList<kit::Label *> *formLabels[] = {&labelsPresentConjugations_, &labelsPastConjugations_, &labelsFutureConjugations_};
    for (int column = 0; column < 3; ++column) {
        // With columns of 117 and gaps of 6 the left edges are 6, 129 and 252, and the last column
        // ends 6 points before the right edge.
        auto *wrapper = new kit::View(QRectF(gap + column * (columnWidth + gap), 0, columnWidth, columnHeight));
        wrapper->setBackgroundColor(kColumnBackground);
        scrollViewConjugations_->addSubview(wrapper);
        viewsConjugationsWrappers_.append(wrapper);

        auto *tense = new kit::Label(QRectF(inset, inset, columnWidth - 2 * inset, tenseHeight));
        tense->setTextColor(Qt::white);
        wrapper->addSubview(tense);
        *tenseLabels[column] = tense;
        // Only the tense names are collected here; awakeFromNib() gives this list the light font
        // and the form labels the regular one.
        labelsFontLight_.append(tense);

        for (int form = 0; form < kFormsPerTense; ++form) {
            auto *label = new kit::Label(QRectF(inset, inset + tenseHeight + form * formHeight, columnWidth - 2 * inset, formHeight));
            label->setTextColor(Qt::white);
            wrapper->addSubview(label);
            formLabels[column]->append(label);
        }
    }
}

void LearningUnitReviewVerbTableViewCell::awakeFromNib()
{
    const double size = G::getValueByDeviceForPad(22, 16);
    // Made before any setFont() below, since the labels take their fonts from these variables.
    gRegularFont = KVXUtilities::regularFontWithSize(size);
    gLightFont = KVXUtilities::lightFontWithSize(size);

    setBackgroundColor(Qt::transparent);
    // The content is exactly as large as the visible area, because the columns were sized to fill
    // it.
    scrollViewConjugations_->setContentSize(scrollViewConjugations_->bounds().size());
    IOUtilities::set(this, kit::Device::screenSize().width(), IOUtilities::FrameWidth);
    labelPresentTitle_->setText(MultiLang::getNameForTenseType(0));
    labelPastTitle_->setText(MultiLang::getNameForTenseType(1));
    labelFutureTitle_->setText(MultiLang::getNameForTenseType(2));
    for (kit::View *wrapper : std::as_const(viewsConjugationsWrappers_))
        IOUtilities::setRoundedWithRadius(wrapper, 4);
    // The three columns are joined so that the font and the shrink limit reach the same set of
    // labels.
    const QList<kit::Label *> forms = labelsPresentConjugations_ + labelsPastConjugations_ + labelsFutureConjugations_;
    labelTitle_->setFont(gRegularFont);
    for (kit::Label *label : forms)
        label->setFont(gRegularFont);
    for (kit::Label *label : std::as_const(labelsFontLight_))
        label->setFont(gLightFont);
    // After the fonts: the app's font setters would put the usual shrink limit back.
    IOUtilities::enableAutoshrinkWithScaleFactor(forms, 0.2);
}

// Also serves as the refresh after setVerbItem(): the texts are rebuilt even when the state stays
// the same.
void LearningUnitReviewVerbTableViewCell::setPhoneticActive(bool active)
{
    phoneticActive_ = active;
    updateViews();
}

void LearningUnitReviewVerbTableViewCell::updateViews()
{
    // A row may be given its phonetic state before it has a verb; the labels then stay as they
    // are.
    if (!verbItem_)
        return;
    // The title does not follow the phonetic state; only the forms below it do.
    labelTitle_->setAttributedText(equation(verbItem_->targetCategory(), verbItem_->motherCategory()));
    updateConjugations(verbItem_->presentPhraseItems(), labelsPresentConjugations_);
    updateConjugations(verbItem_->pastPhraseItems(), labelsPastConjugations_);
    updateConjugations(verbItem_->futurePhraseItems(), labelsFutureConjugations_);
    scrollViewConjugations_->flashScrollIndicators();
}

void LearningUnitReviewVerbTableViewCell::updateConjugations(const QList<PhraseItem> &forms, const QList<kit::Label *> &labels)
{
    for (int i = 0; i < forms.size() && i < labels.size(); ++i) {
        const PhraseItem &form = forms.at(i);
        // The toggle swaps the target side alone; the mother text is the same in both states.
        labels.at(i)->setAttributedText(equation(phoneticActive_ ? form.targetPhonetic() : form.targetText(), form.motherText()));
    }
}
