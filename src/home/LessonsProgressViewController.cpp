// The lessons tab: its views, the building of its sections, the text pass, the search and the
// tables. What a tap starts is in LessonsProgressViewControllerStart.cpp.

#include "home/LessonsProgressViewController.h"

#include "conversations/DialoguePlayConversationViewController.h"
#include "home/LearningUnitTableViewCell.h"
#include "home/MainScreenCategoryAnimator.h"
#include "home/SectionHeaderView.h"
#include "home/records/LearningUnit.h"
#include "periodic/PeriodicLessonController.h"
#include "server/ResourcesDownloader.h"
#include "server/UserManager.h"
#include "settings/ChooseLangViewController.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/controls/ButtonIOUtilities.h"
#include "toolkit/controls/LanguageToggleButton.h"
#include "toolkit/controls/ResourcesDownloadProgressAlert.h"
#include "toolkit/foundation/DateKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/text/StringIOUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/ActivityIndicatorView.h"
#include "kit/controls/Button.h"
#include "kit/controls/ProgressView.h"
#include "kit/controls/SearchBar.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/DispatchGroup.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/screens/AlertView.h"
#include "kit/screens/TabBar.h"
#include "kit/scrolling/TableView.h"
#include "kit/text/Label.h"

#include <QTimeZone>
#include <atomic>
#include <utility>

namespace {

const QString kClassName = QStringLiteral("LessonsProgressViewController");
// The header's height, and the top of the search row below it.
constexpr double kHeaderHeightPhone = 88;
constexpr double kHeaderHeightPad = 99;
const QColor kBackground(24, 44, 66);
const QColor kHeaderColour(16, 32, 50);
const QColor kBarTint(103, 91, 109);

// The language is passed in by the caller, so a worker thread keeps to the one its job was started
// with even if the user switches meanwhile.
QString text(const QString &key, int language) { return MultiLang::localizedStringForKey(key, language); }

// What a daily lesson's texts are made with: one formatter per thread, the patterns of the
// templates found once for the locale.
struct DailyLessonTexts
{
    // "MMM d" and "EEEE" are templates: the locale decides the order and punctuation of the real
    // pattern. Resolving them here once spares that work for each of the many days a text pass
    // formats.
    explicit DailyLessonTexts(const QLocale &locale)
        : shortDate(kit::DateFormatter::dateFormatFromTemplate(QStringLiteral("MMM d"), locale))
        , weekday(kit::DateFormatter::dateFormatFromTemplate(QStringLiteral("EEEE"), locale))
    {
        formatter.setLocale(locale);
        formatter.setTimeZone(QTimeZone::systemTimeZone());
    }

    QString format(const QString &pattern, const QDateTime &date)
    {
        // The formatter keeps its last pattern, so it is set again before each use; that also
        // makes this object unfit for sharing between threads.
        formatter.setDateFormat(pattern);
        return formatter.stringFromDate(date);
    }

    // The date texts of the unit's date.
    void fill(LearningUnit &unit)
    {
        // Writes the four date texts together, so that a new unit and a later text pass cannot
        // format them differently. "MMMM y" is used as a literal pattern and not resolved for the
        // locale: in English it gives "March 2024".
        const QDateTime date = unit.dailyLessonDate();
        unit.setCellDetailText(format(shortDate, date));
        unit.setDayName(format(weekday, date));
        unit.setDayNumber(MultiLang::localizedNumber(date.date().day()));
        unit.setSectionHeaderText(format(QStringLiteral("MMMM y"), date));
    }

    kit::DateFormatter formatter;
    QString shortDate;
    QString weekday;
};

// Day 1 of the numbering of daily lessons, and the month at which the list of past months ends.
const QDate kFirstDailyLessonDay(2015, 1, 1);

// Builds a complete daily unit for any date: the loader uses it for today and for past days,
// createDailyLessonLearningUnitForDate for a single date. The caller supplies the formatter and
// the translated title, so a month of units shares them.
std::shared_ptr<LearningUnit> makeDailyLessonUnit(const QDateTime &date, const QDate &today, DailyLessonTexts &texts,
                                                  const QString &dailyLessonText)
{
    auto unit = std::make_shared<LearningUnit>(LearningUnit::unit());
    // Only the calendar day counts: today's unit carries the clock's time and past units midnight,
    // and both compare correctly.
    unit->setIsCurrentDailyLesson(date.date() == today);
    unit->setType(LearningUnit::DailyLesson);
    // Daily lessons belong to no category; -1 keeps them from matching a real id, which starts at
    // 1.
    unit->setCategoryId(-1);
    unit->setDailyLessonDate(date);
    texts.fill(*unit);
    // Calendar days, so a change of daylight-saving time neither skips nor repeats a number.
    const qint64 days = kFirstDailyLessonDay.daysTo(date.date());
    // The first day itself is number 1: 1 January 2015 gives 0 days and index 1, 1 February 2015
    // gives 31 days and index 32.
    unit->setUnitIndex(int(days + 1));
    unit->setUnitText(QStringLiteral("%1 %2").arg(dailyLessonText).arg(days + 1));
    // This string is the key by which the text pass later looks up the lesson's texts, so a unit
    // without it would find none.
    unit->setDailyLessonDateString(KVXUtilities::getDailyLessonDateString(date));
    return unit;
}

// What the section build reads, taken on the calling thread.
struct SectionBuild
{
    int motherLanguage = 0;
    QLocale locale;
    QDateTime today;
    QStringList categoryNames;
};

// Fills one category's record with its lessons, then its conversations, then its vocabularies;
// this order is the order of the rows. It runs on a pool thread and touches only the record it was
// given, so several categories can be filled at once.
void fillCategorySection(LessonsSection &section, int categoryId, const SectionBuild &build)
{
    section.type = 0;
    section.categoryId = categoryId;
    // Category ids start at 1 and the names at 0, so category 3 takes names[2]. value() gives an
    // empty name instead of failing when the id is past the list.
    section.name = build.categoryNames.value(categoryId - 1);
    const QString lessonText = text(QStringLiteral("CATEGORY_LESSON"), build.motherLanguage);
    int index = 0;
    for (const SQLRow &row : MultiLang::getLessonsOfCategory(categoryId)) {
        auto unit = std::make_shared<LearningUnit>(LearningUnit::unit());
        unit->setType(LearningUnit::Lesson);
        unit->setCategoryId(categoryId);
        unit->setUnitId(row.value(QStringLiteral("id")).toInt());
        // The index is the place within its own kind, counted from 1, and starts again for
        // conversations and vocabularies. The row's place in the section is a different number.
        unit->setUnitIndex(++index);
        unit->setUnitText(QStringLiteral("%1 %2").arg(lessonText).arg(index));
        section.learningUnits << unit;
    }
    index = 0;
    for (const SQLRow &row : MultiLang::localizedAllConversationList(build.motherLanguage, categoryId)) {
        auto unit = std::make_shared<LearningUnit>(LearningUnit::unit());
        unit->setType(LearningUnit::Conversation);
        unit->setCategoryId(categoryId);
        unit->setUnitId(row.value(QStringLiteral("id")).toInt());
        unit->setUnitIndex(++index);
        // Conversations and vocabularies carry just the translated word; only lessons show their
        // index in the title.
        unit->setUnitText(text(QStringLiteral("CATEGORY_DIALOGUE"), build.motherLanguage));
        section.learningUnits << unit;
    }
    index = 0;
    for (const SQLRow &row : MultiLang::getVocabulariesOfCategory(categoryId)) {
        auto unit = std::make_shared<LearningUnit>(LearningUnit::unit());
        unit->setType(LearningUnit::Vocabulary);
        unit->setCategoryId(categoryId);
        unit->setUnitId(row.value(QStringLiteral("id")).toInt());
        unit->setUnitIndex(++index);
        unit->setUnitText(text(QStringLiteral("CATEGORY_VOCABULARY"), build.motherLanguage));
        section.learningUnits << unit;
    }
}

// The past days of the month `monthsBack` months before today's, newest first; for today's own
// month the days before today.
void fillMonthSection(LessonsSection &section, int monthsBack, const SectionBuild &build)
{
    section.type = 1;
    const QString dailyLessonText = text(QStringLiteral("DAILY_LESSON"), build.motherLanguage);
    section.name = dailyLessonText;
    const QDate today = build.today.date();
    // Counting back from the first of the month keeps the day valid in shorter months: from 31
    // March 2024, one month back starts at 1 February 2024.
    const QDate month = QDate(today.year(), today.month(), 1).addMonths(-monthsBack);
    // Today has its own section, so the current month stops at yesterday. On 15 March 2024, 0
    // months back gives 14 days and 1 month back gives 29. On the first of a month the count is 0
    // and the section stays empty, which hides its header too.
    const int days = monthsBack == 0 ? today.day() - 1 : month.daysInMonth();
    DailyLessonTexts texts(build.locale);
    section.learningUnits.reserve(days);
    // Counting down puts the newest day in the first row, and the section header is built from
    // that first unit.
    for (int day = days; day >= 1; --day)
        section.learningUnits << makeDailyLessonUnit(QDateTime(QDate(month.year(), month.month(), day), QTime(0, 0)), today, texts,
                                                     dailyLessonText);
}

// Whole months from January 2015 to the date's month.
int monthsSinceFirstDailyLesson(const QDate &date)
{
    // January 2015 gives 0 and March 2016 gives 12 + 2 = 14. The first month needs no subtraction
    // because the start is a January. A clock set before 2015 would give a negative number of
    // slots, hence the lower bound of 0.
    return std::max(0, (date.year() - kFirstDailyLessonDay.year()) * 12 + date.month() - 1);
}

} // namespace

// New values of one text pass, made off the main thread from a snapshot of the sections; the main
// thread applies them to the same records and units, in the same order.
struct LessonsProgressViewController::TextPass
{
    // The upper fields are copied from the live unit on the main thread; the lower ones are
    // written by the worker and read back on the main thread after the pass has run. No field is
    // touched by both threads at once.
    struct Unit
    {
        int type = 0;
        int categoryId = 0;
        int unitId = 0;
        int unitIndex = 0;
        QDateTime date;
        QString dateKey;
        // Results.
        bool changed = false;
        QString unitText;
        QString cellDetailText, dayName, dayNumber, sectionHeaderText;
        QStringList motherTexts, targetTexts;
    };
    struct Section
    {
        QString name;
        QList<Unit> units;
    };

    int motherLanguage = 0;
    int targetLanguage = 0;
    QLocale locale;
    LessonsSectionList list; // the records the values belong to
    QList<Section> sections;
    // Cleared when the screen goes: a pass still queued or running stops reading.
    std::shared_ptr<std::atomic<bool>> wanted;

    // Runs on the serial text queue. It fills the results of each unit in the snapshot and never
    // touches the live records in `list`, which the main thread may be drawing from.
    void run()
    {
        const SQLRows categories = MultiLang::localizedAllCategoryList(motherLanguage);
        QStringList names;
        for (const SQLRow &row : categories)
            names << row.value(QStringLiteral("name"));
        // One formatter serves the whole pass, created here so that it belongs to this thread's
        // run alone.
        DailyLessonTexts dates(locale);
        for (Section &section : sections)
            for (Unit &unit : section.units) {
                // Asked before each unit, since every unit costs a read of its texts. After an
                // early return the remaining units still have `changed` false.
                if (!wanted->load())
                    return;
                runUnit(section, unit, names, dates);
            }
    }

private:
    static QStringList column(const SQLRows &rows, const QString &name)
    {
        // Takes one column of the rows, in row order. The mother and target lists built from the
        // same rows therefore match line by line.
        QStringList values;
        values.reserve(rows.size());
        for (const SQLRow &row : rows)
            values << row.value(name);
        return values;
    }

    void setTexts(Unit &unit, const SQLRows &rows) const
    {
        unit.motherTexts = column(rows, QStringLiteral("mother_text"));
        unit.targetTexts = column(rows, QStringLiteral("target_text"));
    }

    void runUnit(Section &section, Unit &unit, const QStringList &names, DailyLessonTexts &dates) const
    {
        // Empty for a daily lesson, whose category is -1; that case takes its section name from
        // the translations instead.
        const QString categoryName = names.value(unit.categoryId - 1);
        // Each unit also writes its section's name, so the last unit decides. Units of one section
        // share a category or are all daily lessons, so they write the same name; a section
        // without units keeps the name from the snapshot.
        switch (unit.type) {
        case LearningUnit::Lesson:
            setTexts(unit, Util::getTextResourcesFromLesson(unit.unitId, targetLanguage));
            section.name = categoryName;
            unit.unitText = QStringLiteral("%1 %2").arg(text(QStringLiteral("CATEGORY_LESSON"), motherLanguage)).arg(unit.unitIndex);
            break;
        case LearningUnit::DailyLesson: {
            // A day with no stored texts yields empty lists but still counts as changed, so texts
            // from an earlier language do not stay behind.
            setTexts(unit, Util::getStaticTextResourcesFromDailyLesson(unit.dateKey, targetLanguage).value_or(SQLRows()));
            section.name = text(QStringLiteral("DAILY_LESSON"), motherLanguage);
            // section.name was set to the translated "Daily lesson" one line above and is reused
            // here, so the row title and the section name cannot differ.
            unit.unitText = QStringLiteral("%1 %2").arg(section.name).arg(unit.unitIndex);
            // A scratch unit lets the pass use the same fill() as the first build without touching
            // the live unit.
            LearningUnit made = LearningUnit::unit();
            made.setDailyLessonDate(unit.date);
            dates.fill(made);
            unit.cellDetailText = made.cellDetailText();
            unit.dayName = made.dayName();
            unit.dayNumber = made.dayNumber();
            unit.sectionHeaderText = made.sectionHeaderText();
            break;
        }
        case LearningUnit::ConversationItem:
            // Leaves before `changed` is set: the unit keeps all its texts and the section its
            // name.
            return;
        case LearningUnit::Vocabulary:
            setTexts(unit, Util::getTextResourcesFromVocabulary(unit.unitId, targetLanguage));
            section.name = categoryName;
            unit.unitText = text(QStringLiteral("CATEGORY_VOCABULARY"), motherLanguage);
            break;
        case LearningUnit::Conversation:
            setTexts(unit, Util::getTextResourcesFromConversation(unit.unitId, targetLanguage));
            section.name = categoryName;
            unit.unitText = text(QStringLiteral("CATEGORY_DIALOGUE"), motherLanguage);
            break;
        default:
            // A type not handled above clears the section's name, while the unit itself keeps its
            // texts.
            section.name = QString();
            return;
        }
        // Reached only by the types that got new texts; applyTextPass skips every unit without
        // this mark.
        unit.changed = true;
    }
};

LessonsProgressViewController::LessonsProgressViewController(kit::ViewController *fromViewController)
    : fromViewController_(fromViewController)
    , categoryAnimator_(std::make_shared<MainScreenCategoryAnimator>())
    , textQueue_(kit::DispatchQueue::serial(QStringLiteral("lessons-tab-texts")))
{
}

LessonsProgressViewController::~LessonsProgressViewController()
{
    // The flag is shared with each pass, so it outlives this screen and a running pass can still
    // read it. Clearing it first lets the worker stop at its next unit.
    textPassesWanted_->store(false);
    if (progressAlert_)
        progressAlert_->setDelegate(nullptr);
    // The controller and the alert hold a pointer back to this screen; it is removed before the
    // screen's members go.
    if (periodicLessonController_)
        periodicLessonController_->setDelegate(nullptr);
    // The views go after this: the tables would ask their data source while they go.
    if (isViewLoaded()) {
        // The toggle is made later than the tables, in loadSearch, so it can be missing although
        // the view exists.
        if (languageToggleButton_)
            languageToggleButton_->setDelegate(nullptr);
        for (kit::TableView *table : {tableViewContent_, tableViewSearchResults_}) {
            table->setDataSource(nullptr);
            table->setDelegate(nullptr);
        }
    }
}

// ---- Views ---------------------------------------------------------------------------------------

void LessonsProgressViewController::loadView()
{
    const QSizeF screen = kit::Device::screenSize();
    const bool pad = IOUtilitiesGlobals::isPad();
    const double width = screen.width();
    const double header = pad ? kHeaderHeightPad : kHeaderHeightPhone;
    auto *root = new kit::View(QRectF(QPointF(), screen));
    root->setBackgroundColor(kBackground);
    root->setClipsToBounds(true);
    setView(root);

    imageViewBackground_ = new kit::ImageView(QRectF(QPointF(), screen));
    imageViewBackground_->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    root->addSubview(imageViewBackground_);

    // Below the header, the two tables share one place; only one shows at a time.
    const double tabBar = kit::TabBar::height;
    for (kit::TableView **table : {&tableViewContent_, &tableViewSearchResults_}) {
        *table = new kit::TableView(QRectF(0, header, width, screen.height() - header - tabBar));
        (*table)->setBackgroundColor(Qt::transparent);
        (*table)->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
        // Added before the header, so the header and the search row in it are drawn above the
        // rows.
        root->addSubview(*table);
    }

    viewHeader_ = new kit::View(QRectF(0, 0, width, header));
    viewHeader_->setBackgroundColor(kHeaderColour);
    root->addSubview(viewHeader_);
    // The title band; loadSearch places its row at the same 55 or 44, so the two must change
    // together. Either header leaves 44 points below the band: 99 - 55 and 88 - 44.
    const double titleHeight = pad ? 55 : 44;
    // Leaves a square as wide as the band is high at either end for the two buttons. On a phone a
    // 36-point button sits in a 44-point square with 4 points around it.
    labelTitle_ = new kit::Label(QRectF(titleHeight, 0, width - 2 * titleHeight, titleHeight));
    labelTitle_->setTextAlignment(kit::TextAlignment::Center);
    labelTitle_->setTextColor(Qt::white);
    labelTitle_->setFont(KVXUtilities::lightFontWithSize(pad ? 26 : 19));
    // Lets the label receive the tap that loadViews attaches to scroll the list to its top.
    labelTitle_->setUserInteractionEnabled(true);
    viewHeader_->addSubview(labelTitle_);
    const double button = pad ? 44 : 36;
    buttonConversations_ = new kit::Button(QRectF((titleHeight - button) / 2, (titleHeight - button) / 2, button, button));
    buttonConversations_->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("microphone_small"))));
    viewHeader_->addSubview(buttonConversations_);
    buttonDifficulty_ = new kit::Button(QRectF(width - titleHeight + (titleHeight - button) / 2, (titleHeight - button) / 2, button, button));
    viewHeader_->addSubview(buttonDifficulty_);
    imageViewSeparator_ = new kit::ImageView(QRectF(0, header - 1, width, 1));
    imageViewSeparator_->setBackgroundColor(QColor(255, 255, 255, 26));
    viewHeader_->addSubview(imageViewSeparator_);

    activityIndicatorViewLoading_ = new kit::ActivityIndicatorView(kit::ActivityIndicatorView::Style::WhiteLarge);
    activityIndicatorViewLoading_->setCenter(QPointF(width / 2, header + (screen.height() - header) / 3));
    root->addSubview(activityIndicatorViewLoading_);
    // Spins until sectionsLoaded stops it; until then the table has no sections to show.
    activityIndicatorViewLoading_->startAnimating();
}

void LessonsProgressViewController::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    loadViews();
}

void LessonsProgressViewController::viewDidAppear(bool animated)
{
    kit::ViewController::viewDidAppear(animated);
    // When another tab is selected the refresh is left to tabBarViewDidAppear, which runs when
    // this tab is shown.
    if (isSelected_)
        updateViews();
}

void LessonsProgressViewController::viewWillDisappear(bool animated)
{
    kit::ViewController::viewWillDisappear(animated);
    // Forgets what the rows last showed, so that coming back draws the results as new ones.
    resetLearningUnits();
}

void LessonsProgressViewController::tabBarViewWillDisappear() { dismissSearchController(); }

void LessonsProgressViewController::tabBarViewDidDisappear() { resetLearningUnits(); }

void LessonsProgressViewController::tabBarViewDidAppear() { updateViews(); }

// One-time setup after the view exists. The dates and languages come first because the section
// load and the later refresh compare against them; the tables get their data source before the
// loaded sections can arrive.
void LessonsProgressViewController::loadViews()
{
    if (viewsLoaded_)
        return;
    viewsLoaded_ = true;
    resourcesDownloader_ = std::make_unique<ResourcesDownloader>();
    dateFormatter_.setTimeZone(QTimeZone::systemTimeZone());
    periodicLessonController_ = std::make_unique<PeriodicLessonController>();
    periodicLessonController_->setDelegate(this);
    firstDailyLessonDate_ = QDateTime(kFirstDailyLessonDay, QTime(0, 0));
    // Must be set before startSectionLoad, which copies it as the day the sections are built for.
    currentDailyLessonDate_ = kit::Clock::shared().currentDateTime();
    // Remembered so that updateViews starts a new text pass only when a language really changed.
    lastSelectedMotherLanguage_ = int(MultiLang::getMotherLanguage());
    lastSelectedTargetLanguage_ = int(MultiLang::getTargetLanguage());

    // Returns at once. The sections come back through the main queue, so they cannot arrive before
    // this method has finished wiring the tables.
    startSectionLoad();

    if (IOUtilitiesGlobals::isPhone4()) {
        QPointF centre = activityIndicatorViewLoading_->center();
        // Adding half the height to the centre puts the indicator's top edge at 197.
        centre.setY(197 + activityIndicatorViewLoading_->frame().height() / 2);
        activityIndicatorViewLoading_->setCenter(centre);
    }
    IOUtilities::setTapAction(labelTitle_, [this](kit::GestureRecognizer &) { onTitleTap(); });
    buttonDifficulty_->addTarget(this, [this](kit::Control *) { onDifficultyTap(); }, kit::Control::TouchUpInside);
    buttonConversations_->addTarget(this, [this](kit::Control *) { onConversationsTap(); }, kit::Control::TouchUpInside);
    // Also creates the label that updateViews writes to, so it has to run before the first
    // refresh.
    createResourcesDownloadProgressAlert();

    const bool pad = IOUtilitiesGlobals::isPad();
    for (kit::TableView *table : {tableViewContent_, tableViewSearchResults_}) {
        table->setRowHeight(pad ? 60 : 40);
        table->setSectionHeaderHeight(0);
        table->setSectionFooterHeight(0);
        table->setDataSource(this);
        table->setDelegate(this);
    }
    // The hidden flag of the results table doubles as the search state: visibleTable and the
    // search update both read it to tell which list is showing.
    tableViewSearchResults_->setHidden(true);
    loadSearch();
}

void LessonsProgressViewController::loadSearch()
{
    const bool pad = IOUtilitiesGlobals::isPad();
    const double width = view()->bounds().width();
    languageToggleButton_ = LanguageToggleButton::buttonWithStyle(0);
    languageToggleButton_->setDelegate(this);
    languageToggleButton_->build();

    searchController_ = std::make_unique<kit::SearchController>();
    // The callback may hold a plain `this` because the search controller is owned by this screen.
    searchController_->setSearchResultsUpdater([this](kit::SearchController &) { updateSearchResultsForSearchController(); });
    // The results appear in this screen's own table, which dimming would cover while the user
    // types.
    searchController_->setDimsBackgroundDuringPresentation(false);
    kit::SearchBar *bar = searchController_->searchBar();
    bar->setTextFieldBackgroundColor(QColor(0, 0, 0, 51));
    bar->setTextColor(Qt::white);
    bar->setFont(KVXUtilities::regularFontWithSize(pad ? 20 : 14));
    bar->setTranslucent(true);
    bar->setTintColor(Qt::white);
    bar->setBarTintColor(kBarTint);

    // A transparent row under the title carries the toggle on the left and the bar.
    viewSearch_ = new kit::View(QRectF(0, pad ? 55 : 44, width, kit::SearchBar::kHeight));
    viewSearch_->setBackgroundColor(Qt::transparent);
    viewHeader_->addSubview(viewSearch_);
    // Read after build(), then used to centre the toggle vertically in the row; the bar starts at
    // 70 to leave it room.
    const QSizeF toggle = languageToggleButton_->frame().size();
    languageToggleButton_->setFrame(QRectF(QPointF(pad ? 12 : 10, (kit::SearchBar::kHeight - toggle.height()) / 2), toggle));
    viewSearch_->addSubview(languageToggleButton_);
    bar->setFrame(QRectF(70, 0, width - 70, kit::SearchBar::kHeight));
    viewSearch_->addSubview(bar);
}

void LessonsProgressViewController::createResourcesDownloadProgressAlert()
{
    // The alert's cancel action can be called after the screen has gone, so it goes through a
    // guarded pointer and then does nothing.
    QPointer<LessonsProgressViewController> self(this);
    ResourcesDownloadProgressAlert built = ResourcesDownloadProgressAlert::make(KVXUtilities::fontWithStyle(1, 18), this, [self] {
        if (self)
            self->resourcesDownloader_->cancelDownload();
    });
    progressAlert_ = built.alert;
    progressViewLabel_ = built.label;
    progressBar_ = built.bar;
}

// ---- Sections ------------------------------------------------------------------------------------

std::shared_ptr<LearningUnit> LessonsProgressViewController::createDailyLessonLearningUnitForDate(const QDateTime &date) const
{
    // Makes a separate unit that is not added to the list. It is marked as the current lesson only
    // when its date falls on the day of currentDailyLessonDate_, which updateViews refreshes.
    const int mother = int(MultiLang::getMotherLanguage());
    DailyLessonTexts texts(MultiLang::motherLanguageLocale());
    return makeDailyLessonUnit(date, currentDailyLessonDate_.date(), texts, text(QStringLiteral("DAILY_LESSON"), mother));
}

void LessonsProgressViewController::loadSectionsWithCompletion(const std::function<void(LessonsSectionList)> &completion) const
{
    // The caller is not a thread of the background pool, so waiting here holds none of the
    // threads the sections are made on.
    kit::DispatchGroup done;
    // Entered before the load starts, so wait() cannot return early. The callback writes the
    // result before it leaves the group, and the wait keeps the local alive for its reference.
    done.enter();
    LessonsSectionList result;
    loadSectionsForDate(currentDailyLessonDate_.isValid() ? currentDailyLessonDate_ : kit::Clock::shared().currentDateTime(),
                        [&result, done](LessonsSectionList list) mutable {
                            result = std::move(list);
                            done.leave();
                        });
    done.wait();
    // Runs on the caller's own thread, before this method returns.
    completion(std::move(result));
}

void LessonsProgressViewController::loadSectionsForDate(const QDateTime &today, std::function<void(LessonsSectionList)> completion)
{
    // Languages, locale and category names are read once here and shared by all tasks, so each
    // section of one load is made for the same language and day.
    auto build = std::make_shared<SectionBuild>();
    build->motherLanguage = int(MultiLang::getMotherLanguage());
    build->locale = MultiLang::motherLanguageLocale();
    build->today = today;
    for (const SQLRow &row : MultiLang::localizedAllCategoryList(build->motherLanguage))
        build->categoryNames << row.value(QStringLiteral("name"));
    // The slots are: category 1, today, the other categories, then the months from the current one
    // back to January 2015. With 10 categories in March 2024 there are 110 whole months and 122
    // slots; slot 11 is the current month and slot 121 is January 2015.
    const int categories = int(build->categoryNames.size());
    const int months = monthsSinceFirstDailyLesson(build->today.date());

    // Every slot exists before the tasks start; each task fills only its own record. Nothing here
    // waits for the tasks: a pool thread blocked on work queued behind it on the same pool would
    // hold the pool still once a few loads ran at once.
    auto list = std::make_shared<LessonsSectionList>();
    list->reserve(categories + months + 2);
    for (int slot = 0; slot < categories + months + 2; ++slot)
        *list << std::make_shared<LessonsSection>();
    kit::DispatchGroup group;
    const kit::DispatchQueue queue = kit::DispatchQueue::background();
    for (int slot = 0; slot < list->size(); ++slot) {
        // The plain pointer stays valid because the notify block below holds the list until all
        // the tasks have finished.
        LessonsSection *section = list->at(slot).get();
        // Tasks may finish in any order. The slot number fixes the place on screen, so no sorting
        // or locking is needed.
        group.async(queue, [section, slot, categories, build] {
            if (slot == 0) {
                // Without categories the first slot stays an empty section.
                if (categories > 0)
                    fillCategorySection(*section, 1, *build);
            } else if (slot == 1) {
                section->type = 1;
                section->name = text(QStringLiteral("DAILY_LESSON"), build->motherLanguage);
                DailyLessonTexts texts(build->locale);
                // Today's section has this single unit, made from the full date and time; the
                // month sections leave this day out.
                section->learningUnits << makeDailyLessonUnit(build->today, build->today.date(), texts, section->name);
            } else if (slot <= categories) {
                // From slot 2 on, the slot number is also the category id.
                fillCategorySection(*section, slot, *build);
            } else {
                // With 10 categories slot 11 gives 0 months back, slot 12 gives 1, and so on.
                fillMonthSection(*section, slot - categories - 1, *build);
            }
        });
    }
    // The completion runs on a pool thread, not on the caller's; startSectionLoad moves on to the
    // main queue before it touches the screen.
    group.notify(queue, [list, completion = std::move(completion)] { completion(std::move(*list)); });
}

void LessonsProgressViewController::startSectionLoad()
{
    // Today is taken here: the refresh on appearing moves it on the main thread.
    QPointer<LessonsProgressViewController> self(this);
    // The guarded pointer only travels through the background blocks; it is tested on the main
    // queue alone, where the screen lives.
    kit::DispatchQueue::background().async([self, today = currentDailyLessonDate_] {
        loadSectionsForDate(today, [self](LessonsSectionList list) {
            qInfo().noquote() << QStringLiteral("DATA: %1:%2 loaded sections").arg(kClassName, QStringLiteral("loadViews"));
            kit::DispatchQueue::main().async([self, list = std::move(list)]() mutable {
                if (self)
                    self->sectionsLoaded(std::move(list));
            });
        });
    });
}

void LessonsProgressViewController::sectionsLoaded(LessonsSectionList sections)
{
    // Dropped meanwhile (a memory warning on another tab): the list has no view to fill.
    if (!isViewLoaded())
        return;
    // Both lists hold the same records. sections_ is what the tables read and is swapped by the
    // search; originalSections_ stays the full list to search in and return to.
    sections_ = sections;
    originalSections_ = std::move(sections);
    loaded_ = true;
    tableViewContent_->reloadData();
    activityIndicatorViewLoading_->stopAnimating();
    // The units have titles but no lesson texts yet, so a search finds nothing until this pass has
    // been applied.
    startTextPass();
}

// Reads all texts again for the current languages, whether or not these changed.
void LessonsProgressViewController::reloadTextResources() { startTextPass(); }

void LessonsProgressViewController::startTextPass()
{
    // Copies what the worker needs from the units, queues the work and applies it back on the main
    // thread. Passes share one serial queue, so their results arrive in the order they were
    // started.
    auto pass = std::make_shared<TextPass>();
    pass->motherLanguage = int(MultiLang::getMotherLanguage());
    pass->targetLanguage = int(MultiLang::getTargetLanguage());
    pass->locale = MultiLang::motherLanguageLocale();
    // Holds the same records as the screen: it keeps them alive during the pass and lets
    // applyTextPass recognise the list the values were made for.
    pass->list = originalSections_;
    pass->wanted = textPassesWanted_;
    pass->sections.reserve(originalSections_.size());
    for (const auto &section : std::as_const(originalSections_)) {
        TextPass::Section snapshot;
        snapshot.name = section->name;
        snapshot.units.reserve(section->learningUnits.size());
        for (const auto &unit : section->learningUnits) {
            TextPass::Unit item;
            item.type = unit->type();
            item.categoryId = unit->categoryId();
            item.unitId = unit->unitId();
            item.unitIndex = unit->unitIndex();
            item.date = unit->dailyLessonDate();
            item.dateKey = unit->dailyLessonDateString();
            snapshot.units << item;
        }
        pass->sections << snapshot;
    }
    QPointer<LessonsProgressViewController> self(this);
    textQueue_.async([self, pass] {
        pass->run();
        kit::DispatchQueue::main().async([self, pass] {
            if (self)
                self->applyTextPass(*pass);
        });
    });
}

void LessonsProgressViewController::applyTextPass(const TextPass &pass)
{
    if (!isViewLoaded())
        return;
    // A pass made for other languages, or for a list no longer shown, would bring old texts back.
    if (pass.motherLanguage != int(MultiLang::getMotherLanguage()) || pass.targetLanguage != int(MultiLang::getTargetLanguage())
        || pass.list != originalSections_) {
        ++textPassesDropped_;
        return;
    }
    // The positions match because the pass holds one entry for each record of this very list,
    // copied in order.
    for (qsizetype s = 0; s < pass.sections.size(); ++s) {
        const TextPass::Section &values = pass.sections.at(s);
        LessonsSection &section = *originalSections_.at(s);
        section.name = values.name;
        // searchTexts runs parallel to learningUnits: entry u holds the folded texts of unit u. A
        // unit the pass skipped gets an empty entry, which no search matches.
        section.searchTexts.resize(section.learningUnits.size());
        for (qsizetype u = 0; u < values.units.size() && u < section.learningUnits.size(); ++u) {
            const TextPass::Unit &item = values.units.at(u);
            if (!item.changed)
                continue;
            LearningUnit &unit = *section.learningUnits.at(u);
            unit.setUnitText(item.unitText);
            if (item.type == LearningUnit::DailyLesson) {
                unit.setCellDetailText(item.cellDetailText);
                unit.setDayName(item.dayName);
                unit.setDayNumber(item.dayNumber);
                unit.setSectionHeaderText(item.sectionHeaderText);
            }
            unit.setMotherLanguageTextResources(item.motherTexts);
            unit.setTargetLanguageTextResources(item.targetTexts);
            LessonsSection::SearchTexts &folded = section.searchTexts[u];
            // An earlier pass may have filled this entry; without clearing, the old language would
            // still be found.
            folded.mother.clear();
            folded.target.clear();
            for (const QString &line : item.motherTexts)
                folded.mother << IOUtilities::foldedForSearch(line);
            for (const QString &line : item.targetTexts)
                folded.target << IOUtilities::foldedForSearch(line);
        }
    }
    ++textPassesApplied_;
    qInfo().noquote() << QStringLiteral("DATA: %1:%2 loaded text resources").arg(kClassName, QStringLiteral("loadTextResourcesFromSections"));
    tableViewContent_->reloadData();
    // A search that was open during the pass ran on the old texts, so it is run again with the new
    // ones.
    updateSearchResultsForSearchController();
}

// ---- Refresh -------------------------------------------------------------------------------------

void LessonsProgressViewController::updateViews()
{
    // Tab events can come before the view is loaded, when none of the views used below exist.
    if (!isViewLoaded())
        return;
    KVXUtilities::transitionWithLocalizedText(labelTitle_, QStringLiteral("TAB_BAR_LESSONS"));
    currentDailyLessonDate_ = kit::Clock::shared().currentDateTime();
    const int mother = int(MultiLang::getMotherLanguage());
    const int target = int(MultiLang::getTargetLanguage());
    // Before the first load ends there is nothing to refresh; sectionsLoaded starts its own pass
    // with the languages of that moment.
    if (loaded_) {
        if (mother == lastSelectedMotherLanguage_ && target == lastSelectedTargetLanguage_) {
            tableViewContent_->reloadData();
        } else {
            lastSelectedMotherLanguage_ = mother;
            lastSelectedTargetLanguage_ = target;
            startTextPass();
        }
    }
    const QString difficulty = Util::getEnglishDifficultyLevelName(UserManager::sharedManager().getDifficultyLevel()).toLower();
    // The image name uses the English level name in lower case, so it does not depend on the
    // language shown.
    IOUtilities::transitionWithImage(buttonDifficulty_,
                                     kit::Image::named(Util::getImageByDevice(QStringLiteral("difficulty_icon_") + difficulty)));
    languageToggleButton_->updateFlagImages();
    updateSearchBarPlaceholderText();
    searchController_->searchBar()->setText(QString());
    progressViewLabel_->setText(MultiLang::localizedStringForKey(QStringLiteral("IAP_PLEASE_WAIT")));
    tableViewSearchResults_->setHidden(true);
    tableViewContent_->setHidden(false);
    tableViewContent_->reloadData();
}

void LessonsProgressViewController::update()
{
    if (!isViewLoaded())
        return;
    // Redraws both tables from the data at hand; unlike updateViews it leaves the search, the date
    // and the languages as they are.
    tableViewContent_->reloadData();
    tableViewSearchResults_->reloadData();
}

void LessonsProgressViewController::resetLearningUnits()
{
    // Walking the full list is enough, as the search results point to the same units. With the
    // remembered results back at zero, the next drawing sees any earned stars or progress as
    // changed and animates them.
    for (const auto &section : std::as_const(originalSections_))
        for (const auto &unit : section->learningUnits) {
            unit->setIsCompleted(false);
            unit->setBeginnerStarsCount(0);
            unit->setIntermediateStarsCount(0);
            unit->setAdvancedStarsCount(0);
            unit->setProgress(0);
        }
}

void LessonsProgressViewController::onTitleTap()
{
    kit::TableView *table = visibleTable();
    // The top of the content lies at minus the top inset: with an inset of 20 the offset is -20.
    // The horizontal offset is kept.
    table->setContentOffset(QPointF(table->contentOffset().x(), -table->contentInset().top()), true);
}

void LessonsProgressViewController::onDifficultyTap()
{
    // The search is closed first, so it is no longer active when the other screen is presented.
    dismissSearchController();
    presentViewController(std::make_shared<ChooseLangViewController>(), true);
}

void LessonsProgressViewController::onConversationsTap()
{
    dismissSearchController();
    presentViewController(std::make_shared<DialoguePlayConversationViewController>(), true);
}

void LessonsProgressViewController::dismissSearchController()
{
    // The tab can be left before loadSearch has made the controller.
    if (searchController_)
        searchController_->setActive(false);
}

// ---- Search --------------------------------------------------------------------------------------

void LessonsProgressViewController::updateSearchBarPlaceholderText()
{
    // Joins the translated prompt and the name of the language the toggle has selected, so the bar
    // tells which texts are searched.
    const QString placeholder = QStringLiteral("%1 %2").arg(MultiLang::localizedStringForKey(QStringLiteral("LESSON_TYPE_IN_")),
                                                           MultiLang::getLanguageStringInSentence(languageToggleButton_->getSelectedLanguageId()));
    searchController_->searchBar()->setPlaceholder(placeholder, true);
}

void LessonsProgressViewController::didToggledToMotherLanguage(bool) { updateSearchBarPlaceholderText(); }

// Runs on changes in the search bar and after each text pass. It decides which table shows and
// what sections_ holds; both tables take their rows from sections_, so the reload follows the
// swap.
void LessonsProgressViewController::updateSearchResultsForSearchController()
{
    // applyTextPass calls this too, so it cannot rely on the bar having been built.
    if (!searchController_ || !isViewLoaded())
        return;
    const QString needle = searchController_->searchBar()->text();
    const bool active = !needle.isEmpty();
    // Read before the flag changes on the next line, as that flag is the only record of the former
    // state.
    const bool wasActive = !tableViewSearchResults_->isHidden();
    tableViewSearchResults_->setHidden(!active);
    tableViewContent_->setHidden(active);
    if (active) {
        // Compared with the texts folded once by the text pass: the same answer as
        // containsStringInsensitive, without folding every text again on each keystroke.
        const QString folded = IOUtilities::foldedForSearch(needle);
        const bool mother = languageToggleButton_->isMotherLanguageSelected();
        searchResultsSections_.clear();
        searchResultsSections_.reserve(originalSections_.size());
        for (const auto &section : std::as_const(originalSections_)) {
            auto found = std::make_shared<LessonsSection>();
            found->type = section->type;
            found->name = section->name;
            found->categoryId = section->categoryId;
            // A unit without a searchTexts entry is passed over, which covers the time before the
            // first text pass. A needle that folds to nothing matches no unit; without that test
            // contains() would be true for every line.
            for (qsizetype u = 0; u < section->learningUnits.size() && u < section->searchTexts.size() && !folded.isEmpty(); ++u) {
                const QStringList &texts = mother ? section->searchTexts.at(u).mother : section->searchTexts.at(u).target;
                if (std::any_of(texts.begin(), texts.end(), [&](const QString &line) { return line.contains(folded, Qt::CaseSensitive); }))
                    found->learningUnits << section->learningUnits.at(u);
            }
            // Added even when nothing matched, so section numbers stay those of the full list. An
            // empty section has no rows and no header and takes no space.
            searchResultsSections_ << found;
        }
        sections_ = searchResultsSections_;
    } else {
        sections_ = originalSections_;
        // The list shown again answers from the full list.
        if (wasActive)
            tableViewContent_->reloadData();
    }
    // Needed when the search ends too: the results table then reports no sections and lets go of
    // its old rows.
    tableViewSearchResults_->reloadData();
}

// ---- Tables --------------------------------------------------------------------------------------

kit::TableView *LessonsProgressViewController::visibleTable() const
{
    return tableViewSearchResults_->isHidden() ? tableViewContent_ : tableViewSearchResults_;
}

std::shared_ptr<LearningUnit> LessonsProgressViewController::unitAt(int section, int row) const
{
    // Null for a row outside the current list; callers have to test for it.
    if (section < 0 || section >= sections_.size() || row < 0 || row >= sections_.at(section)->learningUnits.size())
        return nullptr;
    return sections_.at(section)->learningUnits.at(row);
}

int LessonsProgressViewController::numberOfSectionsInTableView(kit::TableView *table)
{
    // Without search text sections_ is the full list, which the hidden results table must not lay
    // out as well.
    if (table == tableViewSearchResults_ && (!searchController_ || searchController_->searchBar()->text().isEmpty()))
        return 0;
    return int(sections_.size());
}

int LessonsProgressViewController::numberOfRowsInSection(kit::TableView *, int section)
{
    // The table is ignored because both answer from sections_; heightForHeaderInSection relies on
    // this and passes null.
    return section >= 0 && section < sections_.size() ? int(sections_.at(section)->learningUnits.size()) : 0;
}

kit::TableViewCell *LessonsProgressViewController::cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &)
{
    // Returns the row without content; willDisplayCell gives it its unit and draws it just before
    // it shows.
    return LearningUnitTableViewCell::cellInTable(table);
}

double LessonsProgressViewController::heightForHeaderInSection(kit::TableView *, int section)
{
    // Keeps sections without rows invisible, such as the current month on its first day or a
    // section without search hits.
    if (numberOfRowsInSection(nullptr, section) == 0)
        return 0;
    return IOUtilitiesGlobals::isPad() ? 130 : 65;
}

kit::View *LessonsProgressViewController::viewForHeaderInSection(kit::TableView *table, int section)
{
    if (numberOfRowsInSection(table, section) == 0)
        return nullptr;
    SectionHeaderView *header = SectionHeaderView::header();
    if (IOUtilitiesGlobals::isPad()) {
        // On a pad the header is widened to the table before build() runs.
        QRectF frame = header->frame();
        frame.setWidth(table->frame().width());
        header->setFrame(frame);
    }
    // first() needs at least one unit, which the check at the top ensures. The first unit stands
    // for the section: in a month it is the newest day.
    header->setLearningUnit(sections_.at(section)->learningUnits.first());
    header->build();
    header->setCategoryName(sections_.at(section)->name);
    // The action is stored with the header it refers to, so it keeps a guarded pointer and ignores
    // a tap once the header is gone.
    QPointer<SectionHeaderView> tapped(header);
    IOUtilities::setTapAction(header, [this, tapped](kit::GestureRecognizer &) {
        if (tapped)
            onSectionHeaderTap(tapped);
    });
    return header;
}

void LessonsProgressViewController::willDisplayCell(kit::TableView *, kit::TableViewCell *cell, const kit::IndexPath &indexPath)
{
    auto *row = qobject_cast<LearningUnitTableViewCell *>(cell);
    std::shared_ptr<LearningUnit> unit = unitAt(indexPath.section, indexPath.row);
    // Skips a cell of another class and a position outside the current list.
    if (!row || !unit)
        return;
    // Set before the drawing below, since a reused row still holds the unit it showed last.
    row->setLearningUnit(unit);
    row->willDisplayForRowAtIndexPath(indexPath.row);
}
