#pragma once

#include "vocabulary/LearningUnitReviewPhraseTableViewCellDelegate.h"

#include "shell/BaseViewController.h"
#include "toolkit/controls/LanguageToggleButtonDelegate.h"

#include "kit/scrolling/TableViewDataSource.h"
#include "kit/scrolling/TableViewDelegate.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <memory>

class AudioProgressView;
class ControllerManager;
class LanguageToggleButton;
class PhraseItem;
class SuperViewController;
class VerbItem;
class WordCloudView;

namespace kit {
class Button;
class ImageView;
class Label;
class TableView;
} // namespace kit

// What one learning unit teaches: the words (with their pictures), phrases and verbs of a lesson,
// of a category's vocabulary or of a conversation, listed under a turning cloud of the unit's
// words. Rows play their audio, alternately at normal and slow speed; the phonetic toggle switches
// target texts to their romanised form, the language toggle switches the cloud's language.
// Scrolling the list up shrinks the cloud towards a point above it and fades it out. Presented
// modally by the review button of a category page. Main thread only.
class LearningUnitReviewViewController : public BaseViewController,
                                         public kit::TableViewDataSource,
                                         public kit::TableViewDelegate,
                                         public LearningUnitReviewPhraseTableViewCellDelegate,
                                         public LanguageToggleButtonDelegate
{
    Q_OBJECT
public:
    // Learning-unit types the review lists.
    static constexpr int kLesson = 0;
    static constexpr int kVocabulary = 4;
    static constexpr int kConversation = 5;

    // The per-device measures of the screen, taken when a screen is made.
    struct Metrics
    {
        double sectionHeaderHeight = 0;
        double wordRowHeight = 0;
        double verbRowHeight = 0;
        double headerLabelInset = 0;
        double headerLabelFontSize = 0;
        double languageToggleRightMargin = 0;
        double languageToggleTop = 0;
    };
    static const Metrics &metrics();

    LearningUnitReviewViewController();
    ~LearningUnitReviewViewController() override;

    int categoryId() const { return categoryId_; }
    void setCategoryId(int categoryId) { categoryId_ = categoryId; }
    // The learning-unit type code (0 lesson, 4 vocabulary, 5 conversation; another lists nothing).
    int learningUnitType() const { return learningUnitType_; }
    void setLearningUnitType(int type) { learningUnitType_ = type; }
    // The lesson's or conversation's id; a vocabulary's is its category's.
    int learningUnitId() const { return learningUnitId_; }
    void setLearningUnitId(int unitId) { learningUnitId_ = unitId; }

    // Hooks: data and views once at load, the cloud after each appearance.
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void loadData() override;
    void loadViews() override;
    void updateViewsAnimated(bool animated) override;

    // Adds the word's item (to the words with its picture, else to the phrases unless it is
    // already a word) and its id to the cloud's; nothing and null without a resource for the id.
    std::shared_ptr<PhraseItem> addPhraseItemForWordId(int wordId, bool withPicture);
    // Adds the verbs whose forms the text's words are, looked up in the mother language when
    // `quizReversed`, else in the target language.
    void addVerbItemForPhraseText(const QString &text, bool quizReversed);

    void loadHeader();
    void loadWordCloud();
    void loadReviewItems();
    void playSoundForLearningUnitReviewPhraseTableViewCell(LearningUnitReviewPhraseTableViewCell *cell, int speed);

    // Actions.
    void onBackTap();
    void onPhoneticToggleTap();

    // List data and delegate.
    int numberOfSectionsInTableView(kit::TableView *table) override;
    int numberOfRowsInSection(kit::TableView *table, int section) override;
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath) override;
    double heightForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath) override;
    double heightForHeaderInSection(kit::TableView *table, int section) override;
    kit::View *viewForHeaderInSection(kit::TableView *table, int section) override;
    void didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath) override;
    void scrollViewDidScroll(kit::ScrollView *scrollView) override;

    void learningUnitReview(LearningUnitReviewPhraseTableViewCell *cell, int speed) override;
    void didToggledToMotherLanguage(bool motherLanguage) override;

    // What was collected.
    // Decimal ids of every word and phrase added, in order of first addition.
    const QStringList &wordIds() const { return wordIds_; }
    const QList<std::shared_ptr<PhraseItem>> &wordItems() const { return wordItems_; }
    const QList<std::shared_ptr<PhraseItem>> &phraseItems() const { return phraseItems_; }
    const QList<std::shared_ptr<VerbItem>> &verbItems() const { return verbItems_; }
    // Section numbers, -1 for an absent section.
    int topSectionIndex() const { return topSectionIndex_; }
    int wordsSectionIndex() const { return wordsSectionIndex_; }
    int phrasesSectionIndex() const { return phrasesSectionIndex_; }
    int verbsSectionIndex() const { return verbsSectionIndex_; }
    int bottomSectionIndex() const { return bottomSectionIndex_; }
    int sectionsCount() const { return sectionsCount_; }
    // Heights of the transparent first and last rows.
    double tableViewTopContentOffset() const { return tableViewTopContentOffset_; }
    double tableViewBottomContentOffset() const { return tableViewBottomContentOffset_; }

    SuperViewController *superViewController() const { return superViewController_.get(); }
    ControllerManager *controllerManager() const { return controllerManager_; }
    WordCloudView *wordCloudView() const;
    LanguageToggleButton *languageToggleButton() const { return languageToggleButton_; }
    kit::ImageView *imageViewBackground() const { return imageViewBackground_; }
    kit::View *viewHeader() const { return viewHeader_; }
    kit::Button *buttonBack() const { return buttonBack_; }
    kit::Label *labelTitle() const { return labelTitle_; }
    AudioProgressView *audioProgressView() const { return audioProgressView_; }
    kit::Button *buttonPhoneticToggle() const { return buttonPhoneticToggle_; }
    kit::View *viewWordCloudWrapper() const { return viewWordCloudWrapper_; }
    kit::TableView *tableViewReviewItems() const { return tableViewReviewItems_; }

private:
    void collectRow(const QHash<QString, QString> &row, bool lesson);
    void computeSections();

    int categoryId_ = 0;
    int learningUnitType_ = 0;
    int learningUnitId_ = 0;

    QStringList wordIds_;
    QSet<int> addedWordIds_;
    QList<std::shared_ptr<PhraseItem>> wordItems_;
    QList<std::shared_ptr<PhraseItem>> phraseItems_;
    QList<std::shared_ptr<VerbItem>> verbItems_;
    int topSectionIndex_ = -1;
    int wordsSectionIndex_ = -1;
    int phrasesSectionIndex_ = -1;
    int verbsSectionIndex_ = -1;
    int bottomSectionIndex_ = -1;
    int sectionsCount_ = 0;
    double tableViewTopContentOffset_ = 0;
    double tableViewBottomContentOffset_ = 0;

    std::unique_ptr<SuperViewController> superViewController_;
    ControllerManager *controllerManager_ = nullptr;
    QPointer<WordCloudView> wordCloudView_;
    LanguageToggleButton *languageToggleButton_ = nullptr;
    kit::ImageView *imageViewBackground_ = nullptr;
    kit::View *viewHeader_ = nullptr;
    kit::Button *buttonBack_ = nullptr;
    kit::Label *labelTitle_ = nullptr;
    AudioProgressView *audioProgressView_ = nullptr;
    kit::Button *buttonPhoneticToggle_ = nullptr;
    kit::View *viewWordCloudWrapper_ = nullptr;
    kit::TableView *tableViewReviewItems_ = nullptr;
};
