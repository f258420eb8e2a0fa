#pragma once

#include "shell/BaseViewController.h"

#include "kit/controls/Button.h"
#include "kit/images/Image.h"
#include "kit/text/TextField.h"

#include <QPointer>
#include <memory>

class AudioMng;
namespace kit {
class AlertView;
}

// Base of the screens that show lesson material: knows the screen's category and lesson, finds
// the category's downloaded pictures and audio (or the app's own for built-in categories), plays
// audio at normal or slow speed, and lays a Done button over number-pad keyboards.
class SuperViewController : public BaseViewController, public kit::TextFieldDelegate
{
    Q_OBJECT
public:
    // Speed codes of the sound buttons: 0 normal, 1 slow (played at 0.7).
    static constexpr float kSlowRate = 0.7f;
    // System keyboard-type numbers of the two number pads, and the return key that reads "Go".
    static constexpr int kNumberPad = 4;
    static constexpr int kPhonePad = 5;
    static constexpr int kReturnKeyGo = 1;

    SuperViewController();
    ~SuperViewController() override;

    int getCategoryId() const { return categoryId_; }
    int getLessonId() const { return lessonId_; }
    // Also finds the category's resource folders for the target and mother language.
    void setCategoryId(int categoryId);
    void setLessonId(int lessonId) { lessonId_ = lessonId; }
    void setCategoryLessonId(int categoryId, int lessonId, bool bInit);
    // The downloaded-resource folders; null for categories whose resources ship with the app.
    QString resourceFolder() const { return resourceFolder_; }
    QString motherResourceFolder() const { return motherResourceFolder_; }

    // Pictures. A lesson's own pictures (getIAPLessonImage) are read from their files each time,
    // also those shipped with the app: they are not kept in the named pictures' cache.
    kit::Image getIAPLessonImage(const QString &name) const;
    // The same picture decoded only as large as a view of `pointSize` (filled, at the device's
    // scale) shows it: lists of small pictures read them at a fraction of the time and memory.
    // Built-in pictures come whole.
    kit::Image getIAPLessonImage(const QString &name, const QSizeF &pointSize) const;
    QString getPathForImageWithName(const QString &name) const;
    kit::Image getImageWithName(const QString &name) const;
    kit::Image getImageForCategory(const QString &name) const;
    kit::Image getCategoryBackgroundImage() const;
    kit::Image getLessonBackgroundImage() const;
    kit::Image getVocabularyBackgroundImage() const;
    kit::Image getConversationBackgroundImage() const;
    kit::Image getBackgroundImageForChatBotWithId(int chatBotId) const;

    // Audio.
    // The file of a lesson audio: the category's folder (or the app's), then the target language's
    // downloads, then the periodic lessons'; null when none has it.
    QString getPathForAudioName(const QString &name) const;
    // The question before leaving a unit: no title, "MAINLESSON_MESSAGE_QUIT_CONTENT", the cancel
    // button "MESSAGE_CANCEL" and "MAINLESSON_UI_QUIT" at index 1, tag 0. The caller sets its
    // handler and shows it.
    static std::shared_ptr<kit::AlertView> makeQuitAlert();

    void playIAPAudio(const QString &name);
    void playIAPAudioWithSpeed(const QString &name, float speed);
    // Speed code 0 normal, 1 slow; any other code plays nothing.
    void playIAPAudio(const QString &name, int speedCode);
    void playMotherAudioWithName(const QString &name);
    // Any code but 0 plays slow.
    void playAudioAtURL(const QString &url, int speedCode);
    float getAudioDurationAtURL(const QString &url, int speedCode) const;
    void playIAPBackground(const QString &name);
    float audioDurationIAP(const QString &name) const { return audioDurationIAP(name, 0); }
    float audioDurationIAP(const QString &name, int speedCode) const;
    float motherAudioDuration(const QString &name) const;
    void stopAudio();
    AudioMng *audioManager() const { return audioManager_; }

    // The Done button over number pads.
    void showCustomKeyboardDoneButton();
    void hideCustomKeyboardDoneButton();
    void doneButton(kit::Button *sender);
    void keyboardWillHide(const QVariantMap &userInfo);
    void keyboardWillShow(const QVariantMap &userInfo);
    kit::Button *customDoneButton() const { return doneButton_; }
    int lastKeyboardType() const { return lastKeyboardType_; }
    int lastReturnKeyType() const { return lastReturnKeyType_; }
    bool isKeyboardShowing() const { return keyboardShowing_; }
    kit::TextField *editingField() const { return editingField_; }

    // Text-field answers.
    bool textFieldShouldBeginEditing(kit::TextField &field) override;
    void textFieldDidBeginEditing(kit::TextField &field) override;
    bool shouldChangeCharactersInRange(kit::TextField &field, int location, int length, const QString &replacement) override;
    bool textFieldShouldReturn(kit::TextField &field) override;
    bool textFieldShouldEndEditing(kit::TextField &field) override;
    void textFieldDidEndEditing(kit::TextField &field) override;

    // The Done button's frame over a keyboard: the bottom-left key of a number pad.
    static QRectF doneButtonFrame(const QRectF &keyboard);

private:
    // The downloaded picture's path (logged), for the two getIAPLessonImage forms.
    QString iapLessonImagePath(const QString &name) const;
    static bool isNumberPad(int keyboardType) { return keyboardType == kNumberPad || keyboardType == kPhonePad; }
    QString lessonsAudioPath(const QString &folder, const QString &name) const;
    kit::Button *makeDoneButton();

    int categoryId_ = 0;
    int lessonId_ = 0;
    QString resourceFolder_;
    QString motherResourceFolder_;
    AudioMng *audioManager_ = nullptr;
    QPointer<kit::Button> doneButton_;
    int lastKeyboardType_ = 0;
    int lastReturnKeyType_ = 0;
    bool keyboardShowing_ = false;
    QPointer<kit::TextField> editingField_;
    QPointer<kit::TextField> beginningField_;
};
