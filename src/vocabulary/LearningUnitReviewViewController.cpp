/*
 * Runs the review screen of a learning unit: a word cloud on top, and a list of the unit's words,
 * phrases and verbs that scrolls over it. Loading reads the unit's rows, sorts them into three
 * item lists without repeats, and numbers the sections that are not empty; the table callbacks
 * then answer purely from those lists and numbers. The header is set up before the list, because
 * rows take their phonetic state from its button. The cloud is built on an animated view update
 * from the ids gathered during loading. Scrolling shrinks and fades it, while taps on rows or
 * their sound buttons end in one playback method.
 */
#include "vocabulary/LearningUnitReviewViewController.h"

#include "vocabulary/LearningUnitReviewPhraseTableViewCell.h"
#include "vocabulary/LearningUnitReviewVerbTableViewCell.h"
#include "vocabulary/WordCloudView.h"

#include "shell/ControllerManager.h"
#include "shell/SuperViewController.h"
#include "store/MultiLang.h"
#include "store/PhraseItem.h"
#include "store/Util.h"
#include "store/VerbItem.h"
#include "toolkit/bars/AudioProgressView.h"
#include "toolkit/controls/LanguageToggleButton.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/DefaultLabel.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/text/StringIOUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/scrolling/TableView.h"
#include "kit/text/Label.h"

#include <cfloat>

namespace {

using G = IOUtilitiesGlobals;

// A verb is a block of eight forms for each of three tenses; the fifth form of each tense is kept
// in the course only so that the blocks line up, and never shown.
constexpr int kVerbBlockSize = 24;
constexpr int kFormsPerTenseInBlock = 8;
// Counted from zero, so rows 4, 12 and 20 of a block are dropped and 7 forms per tense remain, as
// many as a verb row has labels in a column.
constexpr int kHiddenForm = 4;

// The cloud shrinks towards a point above its top edge as the list covers it.
const QPointF kWrapperAnchor(0.5, -0.15);

// White at 18 percent opacity, so the background picture shows through the headers.
const QColor kSectionHeaderBackground = QColor::fromRgbF(1, 1, 1, 0.18);

// The list over the cloud. Its first row is transparent: touches there reach the cloud beneath,
// which turns and flips its words.
class ReviewTableView : public kit::TableView
{
public:
    using kit::TableView::TableView;
    // Answers whether a point (in content coordinates) lies on the row over the cloud.
    void setCloudRow(std::function<bool(const QPointF &)> test) { cloudRow_ = std::move(test); }
    // The test runs before the normal search, because the transparent row has a cell of its own
    // that could otherwise take the touch. Without a test the list behaves like a plain table.
    kit::View *hitTest(const QPointF &point) override
    {
        if (cloudRow_ && cloudRow_(point))
            return nullptr;
        return kit::TableView::hitTest(point);
    }

private:
    std::function<bool(const QPointF &)> cloudRow_;
};

// Shared by all controllers and filled in by the constructor, so metrics() has the device's values
// only once a controller has been made.
LearningUnitReviewViewController::Metrics gMetrics;

// Every word starts with a capital, the rest of it in small letters.
QString capitalised(const QString &text)
{
    // Lowering everything first means that only word starts need a change afterwards: "NEW WORDS"
    // becomes "new words" and then "New Words".
    QString result = text.toLower();
    bool wordStart = true;
    for (QChar &c : result) {
        // Digits count as part of a word, so "3RD PLACE" becomes "3rd Place" and the letter after
        // the digit stays small.
        if (c.isLetterOrNumber()) {
            if (wordStart)
                c = c.toUpper();
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return result;
}

// A linear search by id that serves phrase and verb items alike; for verbs the id is that of their
// block of forms.
template <class Item>
bool containsItem(const QList<std::shared_ptr<Item>> &items, int wordId)
{
    for (const auto &item : items)
        if (item->wordId() == wordId)
            return true;
    return false;
}

} // namespace

const LearningUnitReviewViewController::Metrics &LearningUnitReviewViewController::metrics()
{
    return gMetrics;
}

LearningUnitReviewViewController::LearningUnitReviewViewController()
    : controllerManager_(&ControllerManager::sharedManager())
{
    gMetrics.sectionHeaderHeight = G::getValueByDeviceForPad(44, 25);
    gMetrics.wordRowHeight = G::getValueByDeviceForPad(90, 56);
    // Has to equal the height that the verb row lays itself out with.
    gMetrics.verbRowHeight = G::getValueByDeviceForPad(370, 230);
    gMetrics.headerLabelInset = G::getValueByDeviceForPad(20, 10);
    gMetrics.headerLabelFontSize = G::getValueByDeviceForPad(24, 14);
    gMetrics.languageToggleRightMargin = G::getValueByDeviceForPad(20, 10);
    gMetrics.languageToggleTop = G::getValueByDeviceForPad(70, 50);
}

LearningUnitReviewViewController::~LearningUnitReviewViewController()
{
    // The list and the toggle go with the view, after this body.
    if (tableViewReviewItems_) {
        // The table view still exists after this body has run, so its pointers back to this object
        // are cleared before the object goes.
        tableViewReviewItems_->setDataSource(nullptr);
        tableViewReviewItems_->setDelegate(nullptr);
    }
    if (languageToggleButton_)
        languageToggleButton_->setDelegate(nullptr);
    if (wordCloudView_)
        wordCloudView_->stop();
}

// Can be null, since a cloud is made only by loadWordCloud(), on an animated update of the views.
WordCloudView *LearningUnitReviewViewController::wordCloudView() const
{
    return wordCloudView_;
}

// ---- Layout --------------------------------------------------------------------------------------

// The screen's outlets for the device: the background picture, a header with the back button, the
// title and the phonetic toggle, the audio bar under it, and below it the list over the cloud's
// wrapper.
void LearningUnitReviewViewController::loadView()
{
    const QSizeF screen = kit::Device::screenSize();
    const double width = screen.width();
    auto *view = new kit::View(QRectF(QPointF(), screen));
    view->setBackgroundColor(QColor(24, 30, 46));

    imageViewBackground_ = new kit::ImageView(view->bounds());
    imageViewBackground_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    imageViewBackground_->setClipsToBounds(true);
    view->addSubview(imageViewBackground_);

    const double statusBar = 20;
    const double headerHeight = G::getValueByDeviceForPad(80, 64, 60);
    // The header includes the strip for the status bar, and its controls use only what lies below:
    // 64 - 20 = 44 points on a phone.
    const double bar = headerHeight - statusBar;
    viewHeader_ = new kit::View(QRectF(0, 0, width, headerHeight));
    viewHeader_->setBackgroundColor(Qt::transparent);
    view->addSubview(viewHeader_);

    const double backWidth = G::getValueByDeviceForPad(60, 44);
    buttonBack_ = new kit::Button(QRectF(G::getValueByDeviceForPad(10, 4), statusBar, backWidth, bar));
    buttonBack_->setImage(kit::Image::named(QStringLiteral("back_white")).imageFlippedForRightToLeftLayoutDirection());
    buttonBack_->addTarget(this, [this](kit::Control *) { onBackTap(); }, kit::Control::TouchUpInside);
    viewHeader_->addSubview(buttonBack_);

    const QSizeF phonetic(G::getValueByDeviceForPad(100, 60), G::getValueByDeviceForPad(60, 40));
    // The title is inset equally on both sides, by whichever neighbour needs more room, so it
    // stays centred on the screen. On a phone that is max(4 + 44, 60 + 10) + 4 = 74.
    const double titleInset = std::max(buttonBack_->frame().right(), phonetic.width() + G::getValueByDeviceForPad(20, 10)) + 4;
    labelTitle_ = new kit::Label(QRectF(titleInset, statusBar, width - 2 * titleInset, bar));
    labelTitle_->setTextColor(Qt::white);
    labelTitle_->setTextAlignment(kit::TextAlignment::Center);
    labelTitle_->setFont(KVXUtilities::regularFontWithSize(G::getValueByDeviceForPad(30, 21, 19)));
    viewHeader_->addSubview(labelTitle_);

    // Shown only for target languages with a phonetic form.
    buttonPhoneticToggle_ = new kit::Button(QRectF(QPointF(width - phonetic.width() - G::getValueByDeviceForPad(20, 10),
                                                           statusBar + (bar - phonetic.height()) / 2),
                                                   phonetic));
    buttonPhoneticToggle_->setHidden(true);
    buttonPhoneticToggle_->addTarget(this, [this](kit::Control *) { onPhoneticToggleTap(); }, kit::Control::TouchUpInside);
    viewHeader_->addSubview(buttonPhoneticToggle_);

    // The list's area; the wrapper's frame is in its coordinates, which the first row's height
    // reads. The list lies over the cloud and covers it as it scrolls up.
    auto *content = new kit::View(QRectF(0, headerHeight, width, screen.height() - headerHeight));
    content->setBackgroundColor(Qt::transparent);
    // Index 1 puts the list's area directly above the background picture and beneath the header,
    // which was added earlier and moves up one place.
    view->insertSubview(content, 1);

    const double side = G::getValueByDeviceForPad(440, 240, 170);
    const double gap = G::getValueByDeviceForPad(20, 10, 6);
    viewWordCloudWrapper_ = new kit::View(QRectF((width - side) / 2, gap, side, side));
    viewWordCloudWrapper_->setBackgroundColor(Qt::transparent);
    content->addSubview(viewWordCloudWrapper_);

    // Covers the whole area, cloud wrapper included, and lies above it because it is added after
    // it.
    auto *list = new ReviewTableView(content->bounds());
    list->setBackgroundColor(Qt::transparent);
    list->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    list->setIndicatorStyle(kit::ScrollView::IndicatorStyle::White);
    // The point and the row's rectangle are both in content coordinates, so the test stays right
    // while the list is scrolled. It fails when the unit has no sections, and once the cloud has
    // faded below an alpha of 0.01, so an invisible cloud gets no touches through this row.
    list->setCloudRow([this](const QPointF &point) {
        return topSectionIndex_ >= 0 && viewWordCloudWrapper_->alpha() >= 0.01
               && tableViewReviewItems_->rectForRowAtIndexPath({topSectionIndex_, 0}).contains(point);
    });
    content->addSubview(list);
    tableViewReviewItems_ = list;

    // Starts with no width; playing a sound animates it. It overlaps the header's bottom edge by
    // one point and is added after the other views so that it stays visible.
    audioProgressView_ = new AudioProgressView(QRectF(0, headerHeight - 1, 0, G::getValueByDeviceForPad(2, 1)));
    view->addSubview(audioProgressView_);

    setView(view);
}

void LearningUnitReviewViewController::viewDidLoad()
{
    // The flags are set before the base implementation runs, so that it finds them in place.
    setLoadDataOnLoad(true);
    setLoadViewsOnLoad(true);
    BaseViewController::viewDidLoad();
}

void LearningUnitReviewViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    tableViewReviewItems_->flashScrollIndicators();
}

void LearningUnitReviewViewController::updateViewsAnimated(bool animated)
{
    BaseViewController::updateViewsAnimated(animated);
    // An update without animation leaves the present cloud alone; an animated one replaces it with
    // a new cloud.
    if (animated)
        loadWordCloud();
}

// ---- Collecting the unit -------------------------------------------------------------------------

void LearningUnitReviewViewController::loadData()
{
    // Needed before any row is collected, because addPhraseItemForWordId() asks it for the
    // pictures. The lists are emptied too, so that loading again does not add to the earlier
    // result.
    superViewController_ = std::make_unique<SuperViewController>();
    superViewController_->setCategoryId(categoryId_);
    wordIds_.clear();
    addedWordIds_.clear();
    wordItems_.clear();
    phraseItems_.clear();
    verbItems_.clear();

    SQLRows rows;
    switch (learningUnitType_) {
    case kLesson:
        rows = MultiLang::getContentOfLessonWithId(learningUnitId_);
        break;
    case kVocabulary:
        rows = MultiLang::getContentOfVocabularyWithId(learningUnitId_);
        break;
    case kConversation:
        rows = MultiLang::getContentOfConversationWithId(learningUnitId_);
        break;
    default:
        // Nothing to review: the list has no sections at all.
        topSectionIndex_ = wordsSectionIndex_ = phrasesSectionIndex_ = verbsSectionIndex_ = bottomSectionIndex_ = -1;
        // With no sections the table has nothing to ask for, and an index of -1 equals no section
        // number, so the callbacks need no special case for this state.
        sectionsCount_ = 0;
        return;
    }
    const bool lesson = learningUnitType_ == kLesson;
    for (const SQLRow &row : std::as_const(rows))
        collectRow(row, lesson);
    // Must wait until all rows are collected, since which sections exist depends on which lists
    // are empty.
    computeSections();
}

void LearningUnitReviewViewController::collectRow(const SQLRow &row, bool lesson)
{
    const int wordId = row.value(QStringLiteral("word_id")).toInt();
    // Only lessons look at the quiz type; the words of vocabularies and conversations are
    // therefore listed without a picture.
    const bool withPicture = lesson && MultiLang::isQuizTypeWithPicture(row.value(QStringLiteral("quiz_type")).toInt());
    // A word that has no resource gives null and is skipped, together with its verb search.
    if (const std::shared_ptr<PhraseItem> item = addPhraseItemForWordId(wordId, withPicture)) {
        // Both texts are searched, with the flag telling the two languages apart. A verb found
        // through both is still listed once, because addVerbItemForPhraseText() checks the block
        // id.
        addVerbItemForPhraseText(item->motherText(), true);
        addVerbItemForPhraseText(item->targetText(), false);
    }
    if (!lesson)
        return;
    // The quiz's other words are reviewed too, each on its own and without a verb search.
    const QStringList alternatives = sqlText(row, QStringLiteral("alternatives")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Parts that are not whole numbers are passed over: "12, 15,x" adds the words 12 and 15.
    for (const QString &part : alternatives) {
        bool number = false;
        const int alternative = part.trimmed().toInt(&number);
        if (number)
            addPhraseItemForWordId(alternative, withPicture);
    }
}

// Top, words, phrases, verbs and bottom, in that order; an empty set's section is left out and the
// sections after it move up.
void LearningUnitReviewViewController::computeSections()
{
    // Starts from the full layout and takes sections away. With words and verbs but no phrases the
    // result is top 0, words 1, phrases -1, verbs 2, bottom 3 and a count of 4.
    topSectionIndex_ = 0;
    wordsSectionIndex_ = 1;
    phrasesSectionIndex_ = 2;
    verbsSectionIndex_ = 3;
    bottomSectionIndex_ = 4;
    sectionsCount_ = 5;
    // The checks go from the first section to the last. In the other order, a section already
    // marked -1 would be lowered once more by an earlier empty one.
    if (wordItems_.isEmpty()) {
        wordsSectionIndex_ = -1;
        --phrasesSectionIndex_;
        --verbsSectionIndex_;
        --bottomSectionIndex_;
        --sectionsCount_;
    }
    if (phraseItems_.isEmpty()) {
        phrasesSectionIndex_ = -1;
        --verbsSectionIndex_;
        --bottomSectionIndex_;
        --sectionsCount_;
    }
    // When all three lists are empty only the transparent rows remain: top 0, bottom 1 and a count
    // of 2.
    if (verbItems_.isEmpty()) {
        verbsSectionIndex_ = -1;
        --bottomSectionIndex_;
        --sectionsCount_;
    }
}

// Returns the item for a word, even when it was already listed and nothing new is added, or null
// when the word has no resource.
std::shared_ptr<PhraseItem> LearningUnitReviewViewController::addPhraseItemForWordId(int wordId, bool withPicture)
{
    // A word listed with its picture already is that item; its picture is not read again.
    if (withPicture)
        for (const auto &word : std::as_const(wordItems_))
            if (word->wordId() == wordId)
                return word;
    const std::optional<SQLRow> resource = MultiLang::getResourceForWordId(wordId);
    if (!resource)
        return nullptr;
    auto item = std::make_shared<PhraseItem>();
    item->setWordId(wordId);
    item->setMotherText(sqlText(*resource, QStringLiteral("mother_text")));
    item->setTargetText(sqlText(*resource, QStringLiteral("target_text")));
    item->setTargetPhonetic(sqlText(*resource, QStringLiteral("target_phonetic")));
    item->setAudioName(sqlText(*resource, QStringLiteral("audio")));
    // The set answers whether an id was seen, while the list keeps the order of first appearance,
    // which is the order the cloud receives. Words and phrases both go in.
    if (!addedWordIds_.contains(wordId)) {
        addedWordIds_.insert(wordId);
        wordIds_.append(QString::number(wordId));
    }
    if (withPicture) {
        // No check for a repeat is needed in this branch, because the loop at the top has already
        // returned any pictured item with this id. The picture is requested at the size the row
        // shows it in.
        item->setPicture(superViewController_->getIAPLessonImage(sqlText(*resource, QStringLiteral("image")),
                                                                 LearningUnitReviewPhraseTableViewCell::pictureSize()));
        wordItems_.append(item);
    } else if (!containsItem(wordItems_, wordId) && !containsItem(phraseItems_, wordId)) {
        phraseItems_.append(item);
    }
    // Handed back even if it joined no list, so that collectRow() can still search its texts for
    // verbs.
    return item;
}

// Looks up every word of the text and adds a verb item for each verb not listed yet. One text can
// add several verbs or none.
void LearningUnitReviewViewController::addVerbItemForPhraseText(const QString &text, bool quizReversed)
{
    const QStringList words = IOUtilities::getWords(text);
    for (const QString &word : words) {
        const qint64 blockId = MultiLang::checkForVerbConjugation(word, quizReversed);
        // A block id of 0 means that the word is no known verb form.
        if (blockId == 0 || containsItem(verbItems_, int(blockId)))
            continue;
        const SQLRows forms = MultiLang::getVerbConjugationsForWordId(blockId);
        // Tense and form are told from a row's position alone, so a block of another size could
        // not be split correctly and is left out.
        if (forms.size() != kVerbBlockSize)
            continue;
        auto verb = std::make_shared<VerbItem>();
        verb->setWordId(int(blockId));
        QList<PhraseItem> tenses[3];
        for (int i = 0; i < kVerbBlockSize; ++i) {
            // The remainder is the form within its tense and the quotient is the tense. Row 12
            // gives 12 % 8 = 4 and is skipped; row 13 gives 13 / 8 = 1 and becomes the fifth form
            // shown for the past.
            if (i % kFormsPerTenseInBlock == kHiddenForm)
                continue;
            const SQLRow &row = forms.at(i);
            // Carries texts only, with no id or audio name set; a tap on a verb row plays nothing.
            PhraseItem form;
            form.setMotherText(sqlText(row, QStringLiteral("mother_text")));
            form.setTargetText(sqlText(row, QStringLiteral("target_text")));
            form.setTargetPhonetic(sqlText(row, QStringLiteral("target_phonetic")));
            tenses[i / kFormsPerTenseInBlock].append(form);
            // The names are read from each row that is kept, so those of the block's last row
            // remain.
            verb->setMotherCategory(sqlText(row, QStringLiteral("mother_category")));
            verb->setTargetCategory(sqlText(row, QStringLiteral("target_category")));
        }
        verb->setPresentPhraseItems(tenses[0]);
        verb->setPastPhraseItems(tenses[1]);
        verb->setFuturePhraseItems(tenses[2]);
        verbItems_.append(verb);
    }
}

// ---- Views ---------------------------------------------------------------------------------------

void LearningUnitReviewViewController::loadViews()
{
    view()->setFrame(QRectF(QPointF(), kit::Device::screenSize()));
    // Relies on loadData() having made the object that supplies the picture.
    imageViewBackground_->setImage(superViewController_->getLessonBackgroundImage());
    // Comes before the list is filled, because cellForRowAtIndexPath() reads the phonetic button's
    // state, which is set here.
    loadHeader();
    loadReviewItems();
    KVXUtilities::setLightFont(labelTitle_);
}

void LearningUnitReviewViewController::loadHeader()
{
    labelTitle_->setText(MultiLang::localizedStringForKey(QStringLiteral("UNIT_REVIEW")));

    if (ControllerManager::targetHasPhonetic()) {
        const QString tag = MultiLang::getTargetLanguageShortDesc();
        // The tag is put into the file name: with "ja", the normal state asks for "phonetic_ja_2"
        // and the selected state for "phonetic_ja_1".
        buttonPhoneticToggle_->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("phonetic_%1_2").arg(tag))), kit::Control::Normal);
        buttonPhoneticToggle_->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("phonetic_%1_1").arg(tag))), kit::Control::Selected);
        // Takes over the app-wide setting; from here on the rows go by the button.
        buttonPhoneticToggle_->setSelected(ControllerManager::isPhonetic());
        buttonPhoneticToggle_->setHidden(false);
    }

    languageToggleButton_ = LanguageToggleButton::button();
    languageToggleButton_->setDelegate(this);
    QRectF toggle = languageToggleButton_->frame();
    // Placed by its right edge, so its width may vary: on a screen 375 wide with a margin of 10 it
    // ends at 365.
    toggle.moveTopLeft(QPointF(view()->bounds().width() - gMetrics.languageToggleRightMargin - toggle.width(), gMetrics.languageToggleTop));
    languageToggleButton_->setFrame(toggle);
    languageToggleButton_->build();
    // Added after the list's area and thus above it, so the list does not cover it.
    // loadWordCloud() later passes the same button to the cloud.
    view()->addSubview(languageToggleButton_);
}

void LearningUnitReviewViewController::loadReviewItems()
{
    const QRectF wrapper = viewWordCloudWrapper_->frame();
    // The gap above the cloud is repeated below it. On a phone the wrapper runs from 10 to 250,
    // which makes the first row 260 high.
    tableViewTopContentOffset_ = wrapper.bottom() + wrapper.top();

    tableViewReviewItems_->setDataSource(this);
    tableViewReviewItems_->setDelegate(this);
    // The identifiers have to be the ones that cellForRowAtIndexPath() dequeues with.
    tableViewReviewItems_->registerClass(LearningUnitReviewPhraseTableViewCell::nibName(), [](const QString &identifier) {
        return new LearningUnitReviewPhraseTableViewCell(identifier);
    });
    tableViewReviewItems_->registerClass(LearningUnitReviewVerbTableViewCell::nibName(), [](const QString &identifier) {
        return new LearningUnitReviewVerbTableViewCell(identifier);
    });

    // Practically nothing, so that the first reload measures the content without a bottom row.
    tableViewBottomContentOffset_ = FLT_MIN;
    tableViewReviewItems_->reloadData();
    // A short unit gets a bottom row tall enough that the list can still scroll over the cloud.
    const double listHeight = tableViewReviewItems_->bounds().height();
    const double rowsHeight = tableViewReviewItems_->contentSize().height() - tableViewTopContentOffset_;
    if (listHeight > rowsHeight) {
        // With a list 600 high and 350 of rows and headers, the bottom row gets 250. The content
        // is then 260 + 350 + 250 = 860, which can scroll by exactly 260, the height of the row
        // over the cloud.
        tableViewBottomContentOffset_ = listHeight - rowsHeight;
        // The table has to ask for the heights again, as the first reload used the tiny bottom
        // row.
        tableViewReviewItems_->reloadData();
    }
}

void LearningUnitReviewViewController::loadWordCloud()
{
    // Kept where it is on screen: only the point it scales about moves.
    kit::Layer *layer = viewWordCloudWrapper_->layer();
    if (layer->anchorPoint() != kWrapperAnchor) {
        // Moving the anchor by itself would shift the view on screen, so its frame is remembered
        // and put back. The comparison above keeps later calls from repeating this.
        const QRectF frame = viewWordCloudWrapper_->frame();
        layer->setAnchorPoint(kWrapperAnchor);
        viewWordCloudWrapper_->setFrame(frame);
    }

    // One cloud at a time: the one of an earlier appearance stops and goes.
    if (wordCloudView_) {
        // Stopped before it is taken out of the view. Deletion is put off to the event loop, so a
        // call still running in the old cloud can finish.
        wordCloudView_->stop();
        wordCloudView_->removeFromSuperview();
        wordCloudView_->deleteLater();
    }

    QList<int> ids;
    ids.reserve(wordIds_.size());
    for (const QString &id : std::as_const(wordIds_))
        ids.append(id.toInt());
    int source = 0;
    if (learningUnitType_ == kVocabulary)
        source = 5;
    else if (learningUnitType_ == kConversation)
        source = 4;

    // Sized from the wrapper's bounds, which scaling does not change, whereas its frame shrinks as
    // the list scrolls.
    auto *cloud = new WordCloudView(QRectF(QPointF(), viewWordCloudWrapper_->bounds().size()));
    cloud->setCategoryId(categoryId_);
    cloud->setLearnedTextResourcesIds(ids);
    cloud->setArea(WordCloudView::getAreaForSource(source));
    cloud->setAudioProgressView(audioProgressView_);
    cloud->setLanguageToggleButton(languageToggleButton_);
    // Called once the ids, the area and the shared controls are set, and before the cloud becomes
    // part of the screen.
    cloud->build();
    // Invisible while it is being added; the zoom at the end brings it in.
    cloud->setAlpha(0);
    viewWordCloudWrapper_->addSubview(cloud);
    wordCloudView_ = cloud;
    cloud->zoomInAnimated(true);
}

// ---- List ----------------------------------------------------------------------------------------

int LearningUnitReviewViewController::numberOfSectionsInTableView(kit::TableView *)
{
    return sectionsCount_;
}

int LearningUnitReviewViewController::numberOfRowsInSection(kit::TableView *, int section)
{
    // A section that was left out has the index -1, which matches no section the table asks about,
    // so the order of these tests does not matter.
    if (section == wordsSectionIndex_)
        return int(wordItems_.size());
    if (section == phrasesSectionIndex_)
        return int(phraseItems_.size());
    if (section == verbsSectionIndex_)
        return int(verbItems_.size());
    if (section == topSectionIndex_ || section == bottomSectionIndex_)
        return 1;
    return 0;
}

double LearningUnitReviewViewController::heightForRowAtIndexPath(kit::TableView *, const kit::IndexPath &indexPath)
{
    if (indexPath.section == topSectionIndex_)
        return tableViewTopContentOffset_;
    if (indexPath.section == bottomSectionIndex_)
        return tableViewBottomContentOffset_;
    if (indexPath.section == verbsSectionIndex_)
        return gMetrics.verbRowHeight;
    // Words and phrases share one row class and one height.
    return gMetrics.wordRowHeight;
}

double LearningUnitReviewViewController::heightForHeaderInSection(kit::TableView *, int section)
{
    // A tiny positive height in place of a header for the two transparent rows.
    if (section == topSectionIndex_ || section == bottomSectionIndex_)
        return FLT_MIN;
    return gMetrics.sectionHeaderHeight;
}

kit::View *LearningUnitReviewViewController::viewForHeaderInSection(kit::TableView *table, int section)
{
    QString title;
    // The titles for words and phrases are recased, while the one for verbs is used as it is
    // stored.
    if (section == wordsSectionIndex_)
        title = capitalised(MultiLang::localizedStringForKey(QStringLiteral("STATISTICS_WORDS")));
    else if (section == phrasesSectionIndex_)
        title = capitalised(MultiLang::localizedStringForKey(QStringLiteral("STATISTICS_PHRASES")));
    else if (section == verbsSectionIndex_)
        title = MultiLang::localizedStringForKey(QStringLiteral("VERBS"));
    else
        return nullptr;
    const double width = table->bounds().width();
    const double height = gMetrics.sectionHeaderHeight;
    auto *header = new kit::View(QRectF(0, 0, width, height));
    header->setBackgroundColor(kSectionHeaderBackground);
    const double inset = gMetrics.headerLabelInset;
    auto *label = new DefaultLabel(QRectF(inset, 0, width - 2 * inset, height));
    label->setTextColor(Qt::white);
    label->setFont(KVXUtilities::regularFontWithSize(gMetrics.headerLabelFontSize));
    label->setText(title);
    header->addSubview(label);
    return header;
}

kit::TableViewCell *LearningUnitReviewViewController::cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath)
{
    const int section = indexPath.section;
    const int row = indexPath.row;
    // Read from the button for each row, so rows that scroll into view after a toggle come up in
    // the current state.
    const bool phonetic = buttonPhoneticToggle_->isSelected();
    if (section == wordsSectionIndex_ || section == phrasesSectionIndex_) {
        const auto &items = section == wordsSectionIndex_ ? wordItems_ : phraseItems_;
        auto *cell = qobject_cast<LearningUnitReviewPhraseTableViewCell *>(
            table->dequeueReusableCellWithIdentifier(LearningUnitReviewPhraseTableViewCell::nibName()));
        // The table gets a cell in any case: the dequeued one if there is one, otherwise an empty
        // one, even for a row outside the list.
        if (!cell || row < 0 || row >= items.size())
            return cell ? cell : new kit::TableViewCell;
        IOUtilities::set(cell, gMetrics.wordRowHeight, IOUtilities::FrameHeight);
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
        cell->setDelegate(this);
        // A reused cell still carries the values of its earlier row, so delegate, index, item and
        // phonetic state are all set anew.
        cell->setIndex(row);
        cell->setPhraseItem(items.at(row));
        cell->setPhoneticActive(phonetic);
        return cell;
    }
    if (section == verbsSectionIndex_) {
        auto *cell = qobject_cast<LearningUnitReviewVerbTableViewCell *>(
            table->dequeueReusableCellWithIdentifier(LearningUnitReviewVerbTableViewCell::nibName()));
        if (!cell || row < 0 || row >= verbItems_.size())
            return cell ? cell : new kit::TableViewCell;
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
        // Only stores the verb; the next call writes the texts, so the two must stay in this
        // order.
        cell->setVerbItem(verbItems_.at(row));
        cell->setPhoneticActive(phonetic);
        return cell;
    }
    // The transparent rows above and below the items.
    auto *cell = new kit::TableViewCell;
    cell->setBackgroundColor(Qt::transparent);
    cell->contentView()->setBackgroundColor(Qt::transparent);
    cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
    IOUtilities::set(cell, 0, IOUtilities::FrameHeight);
    return cell;
}

void LearningUnitReviewViewController::didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath)
{
    if (indexPath.section != wordsSectionIndex_ && indexPath.section != phrasesSectionIndex_)
        return;
    // Null when the table has no cell for the row or the cell is of another class; then nothing is
    // played.
    auto *cell = qobject_cast<LearningUnitReviewPhraseTableViewCell *>(table->cellForRowAtIndexPath(indexPath));
    if (!cell)
        return;
    // Asking for the speed also switches the button to the other one, so it is asked exactly once
    // per tap.
    playSoundForLearningUnitReviewPhraseTableViewCell(cell, cell->getCurrentSoundPlaySpeed());
}

void LearningUnitReviewViewController::scrollViewDidScroll(kit::ScrollView *scrollView)
{
    // Other scroll views, such as those inside verb rows, must not move the cloud.
    if (scrollView != tableViewReviewItems_)
        return;
    const double y = scrollView->contentOffset().y();
    const double top = tableViewTopContentOffset_;
    kit::Layer *layer = viewWordCloudWrapper_->layer();
    double opacity = 1;
    // Pulling the list down past its start keeps the cloud at full size. The test of the height
    // also guards the division below against zero.
    if (y < 0 || top <= 0) {
        layer->setTransform(QTransform());
    } else if (y > top) {
        layer->setTransform(QTransform::fromScale(0, 0));
        opacity = 0;
    } else {
        const double r = y / top;
        // Halfway up, with y = 130 and a height of 260, r is 0.5, the scale is 1 - 0.5 / 1.1,
        // about 0.55, and the opacity 0.5. At y = 260 the scale is still about 0.09 but the
        // opacity is 0, so the jump to a scale of 0 beyond that point is not seen.
        const double c = 1 + r / -1.1;
        opacity = 1 - r;
        layer->setTransform(c == 1 ? QTransform() : QTransform::fromScale(c, c));
    }
    layer->setOpacity(opacity);
    // The language button fades along with the cloud. It is made in loadHeader(), so it may not
    // exist yet.
    if (languageToggleButton_)
        languageToggleButton_->setAlpha(opacity);
}

// ---- Sound, toggles, back ------------------------------------------------------------------------

void LearningUnitReviewViewController::learningUnitReview(LearningUnitReviewPhraseTableViewCell *cell, int speed)
{
    playSoundForLearningUnitReviewPhraseTableViewCell(cell, speed);
}

// Taps on the row and on its sound button both end here, with the speed already decided by the
// caller.
void LearningUnitReviewViewController::playSoundForLearningUnitReviewPhraseTableViewCell(LearningUnitReviewPhraseTableViewCell *cell, int speed)
{
    if (!cell || !cell->phraseItem())
        return;
    const QString audio = cell->phraseItem()->audioName();
    superViewController_->playIAPAudio(audio, speed);
    // The duration is asked for at the same speed as the sound, so the bar keeps pace with slow
    // playback too.
    audioProgressView_->animateProgressWithDuration(superViewController_->audioDurationIAP(audio, speed));
    cell->popText();
}

void LearningUnitReviewViewController::didToggledToMotherLanguage(bool)
{
    // Only the cloud needs new texts, since the list's rows show both languages at once.
    if (wordCloudView_)
        wordCloudView_->updateWordButtons();
}

void LearningUnitReviewViewController::onPhoneticToggleTap()
{
    const bool phonetic = !buttonPhoneticToggle_->isSelected();
    buttonPhoneticToggle_->setSelected(phonetic);
    // The setting is stored before the cloud and the rows are refreshed, so whatever reads it
    // during the refresh finds the new value.
    ControllerManager::setPhonetic(phonetic);
    if (wordCloudView_)
        wordCloudView_->updateWordButtons();
    // Rows out of view pick the state up from the button when they are next requested. The cast
    // finds phrase and verb rows alike and passes over the transparent ones.
    for (kit::TableViewCell *cell : tableViewReviewItems_->visibleCells())
        if (auto *row = dynamic_cast<PhoneticTableViewCell *>(cell))
            row->setPhoneticActive(phonetic);
}

void LearningUnitReviewViewController::onBackTap()
{
    // Ends a sound that is still playing before the screen closes. The object exists only after
    // loadData(), hence the check.
    if (superViewController_)
        superViewController_->stopAudio();
    dismissViewController(true);
}
