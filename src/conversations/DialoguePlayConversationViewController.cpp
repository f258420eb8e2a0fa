/*
 * Plays the user's recordings for the target language from a list with a control panel below it.
 * The table's row count query fills m_convIDList, and m_playIndex is a position in that list. A
 * tap on a row, next, previous, play all and the end of a recording all lead to doPlaySound, which
 * marks the row's cell, takes the file path from it and passes it to configurePlayer. From there
 * the shared AudioMng plays, while a one second timer moves the slider and the time label. The
 * screen registers itself with shared audio and remote control objects, and leaving it has to undo
 * that.
 */
#include "conversations/DialoguePlayConversationViewController.h"

#include "conversations/DialogueConversationCell.h"
#include "speech/AudioMng.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"

#include "kit/controls/Button.h"
#include "kit/controls/Slider.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Timer.h"
#include "kit/images/Image.h"
#include "kit/media/AudioSession.h"
#include "kit/scrolling/TableView.h"
#include "kit/services/NowPlayingInfoCenter.h"
#include "kit/text/AutoScrollLabel.h"
#include "kit/text/Label.h"

#include <QFileInfo>
#include <QtDebug>
#include <cmath>

namespace {

// Passed through Util::getNibByDevice both when the cell class is registered and when a cell is
// dequeued; the two keys must stay equal.
const QString kCellNib = QStringLiteral("DialogueConversationCell");

// Two digits are a minimum, not a limit: 125 gives "02:05" and 6000 gives "100:00".
QString minutesAndSeconds(qint64 seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

DialoguePlayConversationViewController::DialoguePlayConversationViewController() = default;

// Covers the case where the screen goes away without onBackClick: the timer, the audio manager,
// the remote control center and the table could otherwise still call into a destroyed object.
DialoguePlayConversationViewController::~DialoguePlayConversationViewController()
{
    if (m_playTimer)
        m_playTimer->invalidate();
    AudioMng &audio = AudioMng::sharedInstance();
    // Another object may have become the delegate in the meantime, and its registration must not
    // be wiped out.
    if (audio.soundPlayer_delegate() == this)
        audio.setSoundPlayer_delegate(nullptr);
    kit::RemoteControlCenter::shared().resignReceiver(this);
    // Null when the view was never loaded.
    if (tblList_) {
        tblList_->setDataSource(nullptr);
        tblList_->setDelegate(nullptr);
    }
}

void DialoguePlayConversationViewController::viewDidLoad()
{
    SuperViewController::viewDidLoad();
    // Must come before the table gets its data source: counting the rows can disable the player
    // controls, so these have to exist already.
    buildViews();
    lblTitle_->setText(MultiLang::localizedStringForKey(QStringLiteral("SLIDE_MY_RECORDING")));
    tblList_->setDelegate(this);
    tblList_->setDataSource(this);
    btnPlay_->setSelected(false);
    AudioMng::sharedInstance().audioInit();
    kit::AudioSession::shared().setCategory(kit::AudioSession::Category::Playback);
    kit::AudioSession::shared().setActive(true);
    // The audio session and the remote control events stay on after this screen is covered;
    // onBackClick turns them off.
    kit::RemoteControlCenter::shared().beginReceivingRemoteControlEvents();
    kit::RemoteControlCenter::shared().setReceiver(this);
}

// Places everything once from the screen size, with no later layout pass. The panel is measured up
// from the bottom edge, and the table fills the space between the title and the panel.
void DialoguePlayConversationViewController::buildViews()
{
    const QSizeF screen = kit::Device::screenSize();
    const double w = screen.width();
    const double h = screen.height();
    const bool pad = IOUtilitiesGlobals::isPad();
    view()->setBackgroundColor(QColor(24, 34, 52));

    btnBack_ = new kit::Button(QRectF(8, 20, 44, 44));
    btnBack_->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("back_white.png"))).imageFlippedForRightToLeftLayoutDirection());
    btnBack_->addTarget(this, [this](kit::Control *) { onBackClick(); }, kit::Control::TouchUpInside);
    view()->addSubview(btnBack_);

    lblTitle_ = new kit::Label(QRectF(60, 20, w - 120, 44));
    lblTitle_->setTextColor(Qt::white);
    lblTitle_->setTextAlignment(kit::TextAlignment::Center);
    lblTitle_->setFont(KVXUtilities::fontWithStyle(0, pad ? 24 : 18));
    view()->addSubview(lblTitle_);

    const double panel = IOUtilitiesGlobals::getObjectByDeviceForPad(230.0, 180.0, 160.0);
    const double panelTop = h - panel;
    tblList_ = new kit::TableView(QRectF(0, 70, w, panelTop - 70));
    tblList_->setBackgroundColor(Qt::transparent);
    tblList_->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    // The factory is kept by the table and runs whenever a new cell is needed, so it holds the
    // screen weakly. A cell built after the screen has gone gets a null parent.
    const QPointer<DialoguePlayConversationViewController> self(this);
    tblList_->registerClass(Util::getNibByDevice(kCellNib), [self](const QString &identifier) {
        auto *cell = new DialogueConversationCell(identifier);
        cell->parentViewController = self.data();
        return cell;
    });
    view()->addSubview(tblList_);

    auto *line = new kit::View(QRectF(0, panelTop, w, 1));
    line->setBackgroundColor(QColor(255, 255, 255, 40));
    view()->addSubview(line);

    const double titleHeight = pad ? 44 : 30;
    autoScrollLabel_ = new kit::AutoScrollLabel(QRectF(20, panelTop + 10, w - 40, titleHeight));
    view()->addSubview(autoScrollLabel_);

    const double sliderTop = panelTop + 14 + titleHeight;
    const double timeWidth = pad ? 70 : 52;
    // With a 320 wide phone screen the elapsed time covers 8 to 60, the slider 68 to 252 and the
    // total time 260 to 312, which leaves gaps of 8 between them.
    duration_ = new kit::Label(QRectF(8, sliderTop, timeWidth, 30));
    durationAll_ = new kit::Label(QRectF(w - 8 - timeWidth, sliderTop, timeWidth, 30));
    for (kit::Label *label : {duration_, durationAll_}) {
        label->setTextColor(Qt::white);
        label->setFont(KVXUtilities::fontWithStyle(6, pad ? 18 : 13));
        label->setTextAlignment(kit::TextAlignment::Center);
        label->setText(minutesAndSeconds(0));
        view()->addSubview(label);
    }
    slider_ = new kit::Slider(QRectF(16 + timeWidth, sliderTop, w - 2 * (16 + timeWidth), 30));
    slider_->setMinimumTrackTintColor(QColor(47, 155, 240));
    slider_->setMaximumTrackTintColor(QColor(255, 255, 255, 70));
    slider_->addTarget(this, [this](kit::Control *) { onSliderChanged(); }, kit::Control::ValueChanged);
    view()->addSubview(slider_);

    const double play = pad ? 80 : 60;
    const double side = pad ? 56 : 44;
    // Half way between the bottom of the slider and the bottom of the screen, so the buttons stay
    // centred in what is left of the panel.
    const double buttonsCentre = (sliderTop + 30 + h) / 2;
    btnPlay_ = new kit::Button(QRectF(w / 2 - play / 2, buttonsCentre - play / 2, play, play));
    btnPlay_->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("play_button.png"))));
    // The selected state stands for "playing" and shows the pause picture. onPlayClick reads this
    // state to decide between pausing and continuing, so code that starts playback must set it.
    btnPlay_->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("pause_button.png"))), kit::Control::Selected);
    btnPlay_->addTarget(this, [this](kit::Control *) { onPlayClick(btnPlay_); }, kit::Control::TouchUpInside);
    const double gap = pad ? 110 : 80;
    btnBackward_ = new kit::Button(QRectF(w / 2 - gap - side / 2, buttonsCentre - side / 2, side, side));
    btnBackward_->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("dialogue_previous.png"))));
    btnBackward_->addTarget(this, [this](kit::Control *) { onBackwardClick(); }, kit::Control::TouchUpInside);
    btnForward_ = new kit::Button(QRectF(w / 2 + gap - side / 2, buttonsCentre - side / 2, side, side));
    btnForward_->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("dialogue_next.png"))));
    btnForward_->addTarget(this, [this](kit::Control *) { onForwardClick(); }, kit::Control::TouchUpInside);
    btnPlayAll_ = new kit::Button(QRectF(pad ? 40 : 14, buttonsCentre - side / 2, side, side));
    btnPlayAll_->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("vocabulary_replay.png"))));
    btnPlayAll_->addTarget(this, [this](kit::Control *) { onPlayAllClick(); }, kit::Control::TouchUpInside);
    for (kit::Button *button : {btnPlayAll_, btnBackward_, btnPlay_, btnForward_})
        view()->addSubview(button);
}

void DialoguePlayConversationViewController::viewWillDisappear(bool animated)
{
    SuperViewController::viewWillDisappear(animated);
    // Resetting the pointer matters as much as stopping the timer: configurePlayer makes a new one
    // only when there is none. The sound itself is not stopped here but in onBackClick.
    if (m_playTimer) {
        m_playTimer->invalidate();
        m_playTimer.reset();
    }
}

QString DialoguePlayConversationViewController::getAudioRecordFileName(const QString &path)
{
    return DialogueConversationCell::getAudioRecordFileName(path);
}

// Gives null before the table exists and when the table has no cell for the row, so callers check
// the result and skip such rows.
DialogueConversationCell *DialoguePlayConversationViewController::cellAtRow(int row) const
{
    return tblList_ ? dynamic_cast<DialogueConversationCell *>(tblList_->cellForRowAtIndexPath(kit::IndexPath{0, row})) : nullptr;
}

// ---- Rows ----------------------------------------------------------------------------------------

void DialoguePlayConversationViewController::setPlayerControlsEnabled(bool enabled)
{
    // The list type is spelled out because the buttons and the slider are different classes and
    // only convert to their common base.
    for (kit::Control *control : std::initializer_list<kit::Control *>{btnPlayAll_, btnPlay_, btnBackward_, btnForward_, slider_})
        control->setEnabled(enabled);
}

// More than a count: each call reads the ids again, and m_convIDList is filled nowhere else.
// Position n in it is table row n, which cell lookup, playback and deletion all rely on.
int DialoguePlayConversationViewController::numberOfRowsInSection(kit::TableView *, int)
{
    m_convIDList.clear();
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        true, SQLStatement{QStringLiteral("SELECT id FROM dialogue_recorded WHERE target_language_id = ?"), {MultiLang::getTargetLanguage()}});
    for (const SQLRow &row : rows)
        m_convIDList << row.value(QStringLiteral("id")).toInt();
    // Once the list is empty it stays so while the screen lives: the controls are not enabled again.
    if (m_convIDList.isEmpty())
        setPlayerControlsEnabled(false);
    return int(m_convIDList.size());
}

double DialoguePlayConversationViewController::heightForRowAtIndexPath(kit::TableView *, const kit::IndexPath &)
{
    return IOUtilitiesGlobals::isPad() ? 80 : 60;
}

kit::TableViewCell *DialoguePlayConversationViewController::cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath)
{
    // The cast holds because the only factory registered for this key makes
    // DialogueConversationCell objects.
    auto *cell = static_cast<DialogueConversationCell *>(table->dequeueReusableCellWithIdentifier(Util::getNibByDevice(kCellNib)));
    cell->setBackgroundColor(Qt::transparent);
    if (indexPath.row >= 0 && indexPath.row < m_convIDList.size()) {
        cell->setRecordId(m_convIDList.at(indexPath.row));
    } else {
        QVariantList ids;
        for (int id : m_convIDList)
            ids << id;
        // A row outside the id list has no recording to load, so the mismatch is reported together
        // with the ids and the cell is still returned.
        Util::logFlurryEventFromMethod(QStringLiteral("tableView:cellForRowAtIndexPath:"), Util::Reporter(this), indexPath.row, ids, 2);
    }
    cell->setCellSelected(false);
    cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
    return cell;
}

QList<DialoguePlayConversationViewController::UtilityButton> DialoguePlayConversationViewController::rightButtons() const
{
    // The one source for both the delete picture and its colour. The two methods below take the
    // first entry without a check, so the list must not become empty.
    return {UtilityButton{QColor::fromRgbF(1, 0, 0, 0.8), QStringLiteral("trash.png")}};
}

kit::Image DialoguePlayConversationViewController::imageForDeleteConfirmationButtonForRowAtIndexPath(kit::TableView *, const kit::IndexPath &)
{
    // White on the red button: the picture itself is red.
    return kit::Image::named(Util::getImageByDevice(rightButtons().first().iconName)).tinted(Qt::white);
}

QColor DialoguePlayConversationViewController::colorForDeleteConfirmationButtonForRowAtIndexPath(kit::TableView *, const kit::IndexPath &)
{
    return rightButtons().first().colour;
}

void DialoguePlayConversationViewController::willDisplayCell(kit::TableView *, kit::TableViewCell *cell, const kit::IndexPath &indexPath)
{
    cell->setBackgroundColor(indexPath.row % 2 == 1 ? QColor::fromRgbF(1, 1, 1, 0.02) : QColor(Qt::transparent));
    // Rows come in once, the first time they show: scrolled back into view they do not again.
    if ((indexPath.section == 0 && currentMaxDisplayedCell == 0) || indexPath.section > currentMaxDisplayedSection)
        currentMaxDisplayedCell = -1;
    // With the mark at 4 in section 0, row 5 animates and moves the mark to 5, while row 3
    // scrolling back in fails the test. The reset to -1 above is what lets row 0 through when the
    // mark is 0, since 0 > 0 would fail.
    if (indexPath.section >= currentMaxDisplayedSection && indexPath.row > currentMaxDisplayedCell) {
        kit::View *content = cell->contentView();
        // The start state is set without animation so that the fade and shrink below begin from it
        // at once.
        kit::View::performWithoutAnimation([content] {
            content->setAlpha(0.3);
            content->setTransform(QTransform::fromScale(1.7, 1.7));
        });
        cell->bringSubviewToFront(content);
        // Lets the user tap or scroll while rows are still coming in.
        kit::View::animateWithDuration(0.65, 0, kit::AnimationOption::AllowUserInteraction, [content] {
            content->setAlpha(1);
            content->setTransform(QTransform());
        });
        currentMaxDisplayedCell = indexPath.row;
        currentMaxDisplayedSection = indexPath.section;
    }
}

// ---- Playback ------------------------------------------------------------------------------------

void DialoguePlayConversationViewController::didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath)
{
    // Clears only the table's own highlight. The lasting mark of the playing row is the cell's own
    // look, set through setCellSelected.
    table->deselectRowAtIndexPath(indexPath, true);
    // Makes the end of the recording arrive in audioPlayerDidFinishPlaying, which moves on to the
    // next row.
    AudioMng::sharedInstance().setSoundPlayer_delegate(this);
    m_playIndex = indexPath.row;
    for (int i = 0; i < m_convIDList.size(); ++i) {
        DialogueConversationCell *cell = cellAtRow(i);
        if (!cell)
            continue;
        // A row that is already selected matches neither branch, so tapping the playing row does
        // not start it again from the beginning.
        if (i != m_playIndex) {
            cell->setCellSelected(false);
            qInfo().noquote() << QStringLiteral("--- %1 is deselected").arg(i);
        } else if (!cell->isSelectedCell()) {
            cell->setCellSelected(true);
            // Runs its own pass over all rows in the middle of this loop; the turns that follow
            // only deselect rows that are deselected already.
            doPlaySound();
            qInfo().noquote() << QStringLiteral("--- %1 is selected").arg(i);
        }
    }
}

// Marks the row at m_playIndex, unmarks the others and finds the path in the same pass. The screen
// keeps only ids, so the path has to come from the cell. If that row has no cell the path stays
// empty, and configurePlayer ignores it.
void DialoguePlayConversationViewController::doPlaySound()
{
    QString path;
    for (int i = 0; i < m_convIDList.size(); ++i) {
        DialogueConversationCell *cell = cellAtRow(i);
        if (!cell)
            continue;
        cell->setCellSelected(i == m_playIndex);
        if (i == m_playIndex)
            path = cell->getAudioRecordFilePath();
    }
    configurePlayer(path);
}

// Starts a file and sets every control to match it. The check for a missing file comes first, so
// in that case the current sound, the title and the times stay as they are.
void DialoguePlayConversationViewController::configurePlayer(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    AudioMng &audio = AudioMng::sharedInstance();
    audio.stopAudio();
    audio.playAudioOnDevice(path);
    // Set here because playback can start from a row tap or a next button, where btnPlay_ was not
    // touched.
    btnPlay_->setSelected(true);
    const QString name = getAudioRecordFileName(path);
    const double length = audio.getAudioOnDeviceDuration(path);
    // The small addition keeps a length just below a whole second from losing that second: 59.995
    // becomes 60.005 and shows as "01:00", where plain truncation would show "00:59". A length of
    // 61.4 still shows as "01:01".
    const auto total = qint64(length + 0.01);
    durationAll_->setText(minutesAndSeconds(total));
    // The range is set before the value, so the slider already has the new recording's length when
    // it goes back to zero. That zero also restarts the count in updatePlayerTime.
    slider_->setMaximumValue(length);
    slider_->setValue(0);
    duration_->setText(minutesAndSeconds(0));
    titleTextScroll(name);
    // One timer serves all recordings until the screen disappears; moving to another recording
    // keeps it running.
    if (!m_playTimer)
        m_playTimer = kit::Timer::scheduledTimer(1.0, true, [this] { updatePlayerTime(); }, this);
    kit::NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(
        QVariantMap{{QStringLiteral("artist"), QStringLiteral("Zentra")}, {QStringLiteral("title"), name}});
}

// The slider's value is the only counter. After a drag to 12.7 the next tick takes 12, adds 1 and
// shows "00:13", in step with onSliderChanged, which sent the player to 12. Ticks during a pause
// change nothing.
void DialoguePlayConversationViewController::updatePlayerTime()
{
    if (!AudioMng::sharedInstance().isPlayingAudio())
        return;
    // Counted here rather than read from the player: one second per tick while it plays.
    const auto seconds = qint64(slider_->value()) + 1;
    duration_->setText(minutesAndSeconds(seconds));
    slider_->setValue(double(seconds));
}

void DialoguePlayConversationViewController::onSliderChanged()
{
    // Cut to whole seconds because updatePlayerTime counts in whole seconds. Without a player
    // there is nothing to move, and the slider keeps its position.
    if (kit::AudioPlayer *player = AudioMng::sharedInstance().getAudioPlayer())
        player->setCurrentTime(std::trunc(slider_->value()));
}

// A toggle driven by the state of the button passed in, not by asking the player. When no cell is
// marked as selected there is nothing chosen to continue, so the first row is started as if it had
// been tapped. With an empty list it goes no further than the toggle.
void DialoguePlayConversationViewController::onPlayClick(kit::Button *button)
{
    AudioMng &audio = AudioMng::sharedInstance();
    if (button->isSelected())
        audio.pauseAudio();
    else
        audio.continueAudio();
    button->setSelected(!button->isSelected());
    qint64 selected = 0;
    for (int i = 0; i < m_convIDList.size(); ++i)
        if (DialogueConversationCell *cell = cellAtRow(i); cell && cell->isSelectedCell())
            ++selected;
    qInfo().noquote() << QStringLiteral("%1: %2").arg(QStringLiteral("DialoguePlayConversationViewController")).arg(selected);
    if (selected == 0 && !m_convIDList.isEmpty())
        didSelectRowAtIndexPath(tblList_, kit::IndexPath{0, 0});
}

void DialoguePlayConversationViewController::onPlayAllClick()
{
    AudioMng::sharedInstance().setSoundPlayer_delegate(this);
    // Only the first row is started here; audioPlayerDidFinishPlaying then carries on from row to
    // row.
    m_playIndex = 0;
    doPlaySound();
    onPlayClick(btnPlayAll_);
}

void DialoguePlayConversationViewController::onForwardClick()
{
    if (m_convIDList.isEmpty())
        return;
    // Wraps round: with three rows, 2 is followed by 0. The comparison uses >=, so an index left
    // beyond the end after rows were deleted also leads to 0.
    m_playIndex = m_playIndex + 1 >= m_convIDList.size() ? 0 : m_playIndex + 1;
    doPlaySound();
}

void DialoguePlayConversationViewController::onBackwardClick()
{
    if (m_convIDList.isEmpty())
        return;
    // The mirror of onForwardClick: with three rows, going back from 0 gives 2.
    m_playIndex = m_playIndex <= 0 ? int(m_convIDList.size()) - 1 : m_playIndex - 1;
    doPlaySound();
}

void DialoguePlayConversationViewController::audioPlayerDidFinishPlaying(kit::AudioPlayer *, bool)
{
    // Because onForwardClick wraps, the list goes on playing in a circle until it is paused or the
    // screen is left.
    onForwardClick();
}

void DialoguePlayConversationViewController::remoteControlReceivedWithEvent(const kit::RemoteControlEvent &event)
{
    if (event.type != kit::RemoteControlEvent::Type::RemoteControl)
        return;
    using Subtype = kit::RemoteControlEvent::Subtype;
    // Play, pause and toggle all go through the on-screen play button, so its picture changes with
    // the remote command too. Other commands are ignored.
    switch (event.subtype) {
    case Subtype::Play:
    case Subtype::Pause:
    case Subtype::TogglePlayPause:
        onPlayClick(btnPlay_);
        break;
    case Subtype::NextTrack:
        onForwardClick();
        break;
    case Subtype::PreviousTrack:
        onBackwardClick();
        break;
    default:
        break;
    }
}

void DialoguePlayConversationViewController::titleTextScroll(const QString &text)
{
    // Names can carry escaped characters, so "Tea &amp; Cake" is shown as "Tea & Cake". Only these
    // two escapes are turned back.
    QString title = text;
    title.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    autoScrollLabel_->setTextColor(Qt::white);
    autoScrollLabel_->setLabelSpacing(35);
    autoScrollLabel_->setPauseInterval(1.7);
    autoScrollLabel_->setScrollSpeed(30);
    autoScrollLabel_->setTextAlignment(Qt::AlignHCenter);
    autoScrollLabel_->setFadeLength(12);
    autoScrollLabel_->setFont(KVXUtilities::fontWithStyle(6, IOUtilitiesGlobals::isPad() ? 28 : 18));
    autoScrollLabel_->setText(title);
}

// ---- Leaving -------------------------------------------------------------------------------------

void DialoguePlayConversationViewController::onBackClick()
{
    // The sound is stopped before the session is made inactive. Dropping the delegate as well
    // means no end of a recording can start the next one while the screen is closing.
    AudioMng &audio = AudioMng::sharedInstance();
    audio.stopAudio();
    audio.stopBackgroundAudio();
    audio.setSoundPlayer_delegate(nullptr);
    kit::AudioSession::shared().setActive(false);
    kit::RemoteControlCenter::shared().endReceivingRemoteControlEvents();
    kit::RemoteControlCenter::shared().resignReceiver(this);
    dismissViewController(true);
    // Takes away the title that configurePlayer published for the system's playback display.
    kit::NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(std::nullopt);
}

// ---- Deleting ------------------------------------------------------------------------------------

void DialoguePlayConversationViewController::commitEditingStyle(kit::TableView *table, kit::TableViewCell::EditingStyle,
                                                                const kit::IndexPath &indexPath)
{
    // Index 0 is the single entry of rightButtons. If the table has no cell of the expected class
    // here, the null result is turned away by the check in the method called.
    didTriggerRightUtilityButtonWithIndex(dynamic_cast<DialogueConversationCell *>(table->cellForRowAtIndexPath(indexPath)), 0);
}

void DialoguePlayConversationViewController::didTriggerRightUtilityButtonWithIndex(DialogueConversationCell *cell, int index)
{
    if (!cell || index != 0)
        return;
    // The row is looked up from the cell at this moment, since earlier deletions shift the rows
    // below them. A cell the table does not know becomes -1 and ends in the report below.
    const std::optional<kit::IndexPath> path = tblList_->indexPathForCell(cell);
    const int row = path ? path->row : -1;
    if (row >= 0 && row < m_convIDList.size()) {
        // The database row goes first, and the table row only if that worked.
        // numberOfRowsInSection counts from the database, so removing the table row first would
        // leave the two disagreeing. m_convIDList is not edited here; the next count refreshes it.
        if (ZivSQLiteHelper::executeQuery(
                SQLStatement{QStringLiteral("DELETE FROM dialogue_recorded WHERE id = ?"), {m_convIDList.at(row)}})) {
            qInfo("Successfully removed.");
            tblList_->deleteRowsAtIndexPaths({*path}, kit::TableView::RowAnimation::Left);
        }
    } else {
        QVariantList ids;
        for (int id : m_convIDList)
            ids << id;
        Util::logFlurryEventFromMethod(QStringLiteral("swipeableTableViewCell:didTriggerRightUtilityButtonWithIndex:"),
                                       Util::Reporter(this), row, ids);
    }
    const QString recording = cell->getAudioRecordFilePath();
    Util::deleteFile(recording);
    // Sharing leaves its movie beside the recording under the same name, so it is removed along
    // with it.
    Util::deleteFile(QString(recording).replace(QStringLiteral(".m4a"), QStringLiteral(".mov")));
}

// Does nothing, as the cells are given buttons on the right side only.
void DialoguePlayConversationViewController::didTriggerLeftUtilityButtonWithIndex(DialogueConversationCell *, int) {}
