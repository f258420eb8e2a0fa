#pragma once

#include "shell/SuperViewController.h"

#include "kit/media/AudioPlayer.h"
#include "kit/scrolling/TableViewDataSource.h"
#include "kit/scrolling/TableViewDelegate.h"
#include "kit/services/RemoteControlCenter.h"

#include <QColor>
#include <QList>
#include <QString>
#include <memory>

class DialogueConversationCell;

namespace kit {
class AutoScrollLabel;
class Button;
class Label;
class Slider;
class TableView;
class Timer;
} // namespace kit

// The learner's whole-conversation recordings of earlier app versions (the user table
// dialogue_recorded) for the current target language, opened from the lessons tab, played like a
// small music player: play and pause, previous and next, a position slider with elapsed and total
// time, a scrolling title, playback that runs on through the list (back to the first after the
// last), the now-playing information and the media keys. A row swiped aside reveals its trash
// button, which deletes the recording with its files; its share area posts it as a movie. Main
// thread only.
class DialoguePlayConversationViewController : public SuperViewController,
                                               public kit::TableViewDataSource,
                                               public kit::TableViewDelegate,
                                               public kit::AudioPlayerDelegate,
                                               public kit::RemoteControlReceiver
{
    Q_OBJECT
public:
    // A button a swipe on a row reveals.
    struct UtilityButton
    {
        QColor colour;
        QString iconName;
    };

    DialoguePlayConversationViewController();
    ~DialoguePlayConversationViewController() override;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    bool canBecomeFirstResponder() const { return true; }

    // Stops the sound, gives the audio session and the media keys back and closes the screen.
    void onBackClick();
    // Pauses or continues the sound and toggles `button`; with no row selected the first row plays.
    void onPlayClick(kit::Button *button);
    void onPlayAllClick();
    void onForwardClick();
    void onBackwardClick();
    void onSliderChanged();
    // Selects the displayed cell of the play index (the others unselected) and plays its recording.
    void doPlaySound();
    // Plays the recording at `path` (nothing for an empty or missing path) and shows its name,
    // total time and position.
    void configurePlayer(const QString &path);
    // Each second while the sound plays: one more second elapsed on the slider and the label.
    void updatePlayerTime();
    void titleTextScroll(const QString &text);
    QList<UtilityButton> rightButtons() const;

    void remoteControlReceivedWithEvent(const kit::RemoteControlEvent &event) override;
    void audioPlayerDidFinishPlaying(kit::AudioPlayer *player, bool successfully) override;

    // The swipeable rows: the right button `index` of the cell was tapped (0 deletes); the left
    // buttons do nothing. Other rows hide their buttons when one is swiped.
    void didTriggerRightUtilityButtonWithIndex(DialogueConversationCell *cell, int index);
    void didTriggerLeftUtilityButtonWithIndex(DialogueConversationCell *cell, int index);
    bool shouldHideUtilityButtonsOnSwipe(DialogueConversationCell *) const { return true; }

    // A recording's name (see DialogueConversationCell).
    static QString getAudioRecordFileName(const QString &path);

    // The ids of the listed rows, read again each time the table counts them.
    QList<int> recordIds() const { return m_convIDList; }
    int playIndex() const { return m_playIndex; }
    kit::TableView *tblList() const { return tblList_; }
    kit::Button *btnBack() const { return btnBack_; }
    kit::Button *btnPlayAll() const { return btnPlayAll_; }
    kit::Button *btnPlay() const { return btnPlay_; }
    kit::Button *btnBackward() const { return btnBackward_; }
    kit::Button *btnForward() const { return btnForward_; }
    kit::Label *lblTitle() const { return lblTitle_; }
    kit::Label *duration() const { return duration_; }
    kit::Label *durationAll() const { return durationAll_; }
    kit::AutoScrollLabel *autoScrollLabel() const { return autoScrollLabel_; }
    kit::Slider *slider() const { return slider_; }
    DialogueConversationCell *cellAtRow(int row) const;

    // Table data source and delegate.
    int numberOfRowsInSection(kit::TableView *table, int section) override;
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath) override;
    bool canEditRowAtIndexPath(kit::TableView *, const kit::IndexPath &) override { return true; }
    void commitEditingStyle(kit::TableView *table, kit::TableViewCell::EditingStyle style, const kit::IndexPath &indexPath) override;
    double heightForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath) override;
    void willDisplayCell(kit::TableView *table, kit::TableViewCell *cell, const kit::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath) override;
    kit::Image imageForDeleteConfirmationButtonForRowAtIndexPath(kit::TableView *, const kit::IndexPath &) override;
    QColor colorForDeleteConfirmationButtonForRowAtIndexPath(kit::TableView *, const kit::IndexPath &) override;

private:
    void buildViews();
    void setPlayerControlsEnabled(bool enabled);

    kit::Button *btnBack_ = nullptr;
    kit::Button *btnPlayAll_ = nullptr;
    kit::Button *btnPlay_ = nullptr;
    kit::Button *btnBackward_ = nullptr;
    kit::Button *btnForward_ = nullptr;
    kit::Label *lblTitle_ = nullptr;
    kit::TableView *tblList_ = nullptr;
    kit::Label *duration_ = nullptr;
    kit::Label *durationAll_ = nullptr;
    kit::AutoScrollLabel *autoScrollLabel_ = nullptr;
    kit::Slider *slider_ = nullptr;
    QList<int> m_convIDList;
    qint32 m_playIndex = 0;
    std::shared_ptr<kit::Timer> m_playTimer;
    qint32 currentMaxDisplayedCell = 0;
    qint32 currentMaxDisplayedSection = 0;
};
