#pragma once

#include "kit/scrolling/TableViewCell.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class VideoCreator;

namespace kit {
class Button;
class ImageView;
class Label;
class ViewController;
} // namespace kit

// One recording of the recordings list: its mode icon, name and creation time, and a share area
// that turns the recording into a movie (the conversation's picture with the recording as sound)
// and posts it to Facebook. Swiped sideways, the table reveals its trash button. Main thread only.
class DialogueConversationCell : public kit::TableViewCell
{
    Q_OBJECT
public:
    // success, and the error of a failure (null on success).
    using VideoCompletion = std::function<void(bool success, const QString &error)>;

    explicit DialogueConversationCell(const QString &reuseIdentifier = QString());
    ~DialogueConversationCell() override;

    // Reads the row of dialogue_recorded with this id and shows it, unselected. Without such a row
    // the labels are empty.
    void setRecordId(qint64 recordId);
    qint64 recordId() const { return m_recordId; }
    // The selected look: the mode icon's selected image, the bold name and the share text.
    void setCellSelected(bool selected);
    bool isSelectedCell() const { return selectedCell; }
    kit::Button *getShareBtn() const { return btnShare; }
    void showModeIcon(bool selected);
    // The recording: the stored file name under today's documents folder.
    QString getAudioRecordFilePath() const { return m_audioRecord; }
    // The name shown for a recording file: its last path component without the extension, where
    // "a number, a blank and a number" becomes the second number ("Cafe 15 2.m4a" is "Cafe 2").
    static QString getAudioRecordFileName(const QString &path);

    // A tap on the share area: shares while the share button is enabled.
    void onBackground4FBClick();
    // Covers the cell with the busy overlay, makes the movie and posts it; a movie that cannot be
    // made shows the share error alert.
    void onFBShareClick();
    // The conversation's picture among the app's resources ("dialogue_background_<id>.jpg") when
    // the conversation is known in the mother language, else a null string.
    QString getBackgroundImage() const;
    // The movie of `audioPath` (".m4a" replaced by ".mov"), made afresh; the completion runs on
    // the main thread, later.
    void createVideoWithAudio(const QString &audioPath, VideoCompletion completion);

    qint64 conversationId = 0;
    // The list screen, which sharing presents from; not owned.
    QPointer<kit::ViewController> parentViewController;

    int mode() const { return m_mode; }
    kit::ImageView *modeIconView() const { return imgMode; }
    kit::Label *nameLabel() const { return lblConvName; }
    kit::Label *createTimeLabel() const { return lblCreateTime; }
    kit::Label *shareDescriptionLabel() const { return lblShareDesc; }

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    kit::ImageView *imgMode = nullptr;
    kit::Label *lblConvName = nullptr;
    kit::Label *lblCreateTime = nullptr;
    kit::Label *lblShareDesc = nullptr;
    kit::Button *btnShare = nullptr;
    qint64 m_recordId = 0;
    int m_mode = 0;
    QString m_audioRecord;
    bool selectedCell = false;
    std::unique_ptr<VideoCreator> videoCreator;
};
