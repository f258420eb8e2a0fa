/*
 * Finds a lesson screen's pictures and sounds and keeps a Done button over number pads. Setting
 * the category stores two folders; a null folder sends the lookups to the app's own resources, a
 * set one to downloaded files, so the category has to be set before anything is asked for. Sounds
 * go through the shared audio manager, by name when shipped with the app and by full path when
 * downloaded. For the button, the text-field callbacks record the key types and the field, and
 * delayed calls then show or hide it.
 */
#include "shell/SuperViewController.h"

#include "speech/AudioMng.h"
#include "store/MultiLang.h"
#include "store/Util.h"

#include "kit/foundation/AppPaths.h"
#include "kit/controls/Button.h"
#include "kit/screens/AlertView.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/text/Font.h"
#include "kit/text/Keyboard.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"

#include <QFileInfo>

namespace {

const char *const kClassName = "SuperViewController";

void logLine(const QString &line) { qInfo("%s", qPrintable(line)); }

kit::Image appImage(const QString &name) { return kit::Image::named(name); }

// A course picture shipped with the app: read from its file each time, never kept in the named
// pictures' cache. A lesson shows it once (each a few hundred kilobytes decoded), and kept there it
// stayed in memory long after the lesson closed, pushing the interface's own pictures out.
kit::Image appLessonImage(const QString &name) { return kit::Image::fromFile(kit::Image::pathForNamed(name)); }

// A file of the app's own resources, where the audio manager looks for it.
QString appResourcePath(const QString &name)
{
    const QString found = kit::AppPaths::pathForResource(name);
    if (!found.isNull())
        return found;
    // Not found: a path in the first resource folder is still built, so the caller gets a string
    // whose existence it can test. With no folders at all, "a.mp3" becomes "/a.mp3".
    const QStringList folders = kit::AppPaths::resourceDirectories();
    return QStringLiteral("%1/%2").arg(folders.isEmpty() ? QString() : folders.first(), name);
}

} // namespace

// The audio manager is the shared one and not owned, so the destructor leaves it alone.
SuperViewController::SuperViewController()
    : audioManager_(&AudioMng::sharedInstance())
{
}

// The guarded pointer is already null when the button was destroyed together with its parent view,
// so it is not deleted twice.
SuperViewController::~SuperViewController()
{
    // The button sits in the window's view, which outlives the screen.
    if (doneButton_)
        delete doneButton_.data();
}

void SuperViewController::setCategoryId(int categoryId)
{
    categoryId_ = categoryId;
    // Both folders are looked up again on each call, so they stay in step with the id. Pictures
    // already handed out are not changed.
    resourceFolder_ = MultiLang::getIAPDownloadableResourcePath(categoryId);
    motherResourceFolder_ = MultiLang::getMotherLanguageResourcePath(categoryId);
    logLine(QStringLiteral("%1:%2 resource folder: %3").arg(QLatin1String(kClassName), QStringLiteral("setCategoryId:"),
                                                            resourceFolder_.isNull() ? QStringLiteral("(null)") : resourceFolder_));
}

void SuperViewController::setCategoryLessonId(int categoryId, int lessonId, bool bInit)
{
    Q_UNUSED(bInit);
    logLine(QStringLiteral("Set in super: %1").arg(categoryId));
    setCategoryId(categoryId);
    setLessonId(lessonId);
}

// ---- Pictures ----

QString SuperViewController::iapLessonImagePath(const QString &name) const
{
    // Both values go in with one arg call, so a "%2" that happens to be in the folder path is not
    // taken for a placeholder.
    const QString path = QStringLiteral("%1/P_images/%2").arg(resourceFolder_, name);
    logLine(QStringLiteral("PATH IMAGE: %1").arg(path));
    return path;
}

kit::Image SuperViewController::getIAPLessonImage(const QString &name) const
{
    if (resourceFolder_.isNull())
        return appLessonImage(name);
    return kit::Image::fromFile(iapLessonImagePath(name));
}

kit::Image SuperViewController::getIAPLessonImage(const QString &name, const QSizeF &pointSize) const
{
    if (resourceFolder_.isNull())
        return appLessonImage(name);
    return kit::Image::fromFile(iapLessonImagePath(name), pointSize);
}

// The null result is a signal: getImageWithName takes it to mean that the picture is the app's
// own. These pictures lie in "images", unlike the lesson's own ones in "P_images".
QString SuperViewController::getPathForImageWithName(const QString &name) const
{
    return resourceFolder_.isNull() ? QString() : QStringLiteral("%1/images/%2").arg(resourceFolder_, name);
}

kit::Image SuperViewController::getImageWithName(const QString &name) const
{
    const QString path = getPathForImageWithName(name);
    return path.isNull() ? appImage(name) : kit::Image::fromFile(path);
}

// Two cases skip the download folder even when it is set: category 1, and a name with
// "lesson_background" in it. Category 5 therefore takes such a background from the app, but its
// other pictures from its folder, or from the app when that folder is null.
kit::Image SuperViewController::getImageForCategory(const QString &name) const
{
    if (categoryId_ == 1 || name.contains(QStringLiteral("lesson_background")))
        return appImage(name);
    return getImageWithName(name);
}

kit::Image SuperViewController::getCategoryBackgroundImage() const
{
    return getImageForCategory(Util::getCategoryBackgroundNameForCategory(categoryId_));
}

kit::Image SuperViewController::getLessonBackgroundImage() const
{
    return getImageForCategory(Util::getLessonBackgroundNameForCategory(categoryId_));
}

kit::Image SuperViewController::getVocabularyBackgroundImage() const
{
    return getImageForCategory(Util::getVocabularyBackgroundNameForCategory(categoryId_));
}

// Shares the vocabulary background's name but not the rule of getImageForCategory. Id -3 read as
// unsigned is 4294967293, which is above 1, so it goes to getImageWithName; a signed test would
// send it to the app's picture.
kit::Image SuperViewController::getConversationBackgroundImage() const
{
    const QString name = Util::getVocabularyBackgroundNameForCategory(categoryId_);
    // Taken as unsigned, as callers have always relied on: the periodic lessons' negative ids look
    // in their downloads, categories 0 and 1 use the app's own picture.
    return unsigned(categoryId_) > 1 ? getImageWithName(name) : appImage(name);
}

// The category's folder plays no part here. Ids 1 and 2 use dialogue backgrounds 1 and 5; id 3
// follows the general pattern and gives "chat_bot_background_3.jpg".
kit::Image SuperViewController::getBackgroundImageForChatBotWithId(int chatBotId) const
{
    if (chatBotId == 1)
        return appImage(QStringLiteral("dialogue_background_1.jpg"));
    if (chatBotId == 2)
        return appImage(QStringLiteral("dialogue_background_5.jpg"));
    return appImage(QStringLiteral("chat_bot_background_%1.jpg").arg(chatBotId));
}

// ---- Audio ----

QString SuperViewController::lessonsAudioPath(const QString &folder, const QString &name) const
{
    return QStringLiteral("%1/lessons_audio/%2").arg(folder, name);
}

QString SuperViewController::getPathForAudioName(const QString &name) const
{
    QString candidate = resourceFolder_.isNull() ? appResourcePath(name) : lessonsAudioPath(resourceFolder_, name);
    // A fallback is tried just when the candidate before it is not on disk. The last one is tested
    // again at the end, so a path that is returned did exist at the time of the call.
    if (!QFileInfo::exists(candidate)) {
        // With "de" as the target language's short name, this folder ends in "resources_de" and
        // the file is sought in its "lessons_audio".
        const QString downloads = QStringLiteral("%1/resources_%2").arg(Util::downloadableContentPathFor(QStringLiteral("Downloads")),
                                                                         MultiLang::getTargetLanguageShortDesc());
        candidate = lessonsAudioPath(downloads, name);
        if (!QFileInfo::exists(candidate))
            candidate = lessonsAudioPath(Util::downloadableContentPathFor(QStringLiteral("DailyLesson")), name);
    }
    return QFileInfo::exists(candidate) ? candidate : QString();
}

void SuperViewController::playIAPAudio(const QString &name)
{
    if (resourceFolder_.isNull()) {
        audioManager_->playAudio(name);
        return;
    }
    // The path is handed on without a look at the disk; the fallbacks of getPathForAudioName do
    // not apply to playing.
    const QString path = lessonsAudioPath(resourceFolder_, name);
    logLine(QStringLiteral("PATH AUDIO: %1:%2 audioName: %3").arg(QLatin1String(kClassName), QStringLiteral("playIAPAudio:"), path));
    audioManager_->playAudioOnDevice(path);
}

// Takes a rate, not a speed code: 1.0 is normal and kSlowRate is slow.
void SuperViewController::playIAPAudioWithSpeed(const QString &name, float speed)
{
    if (resourceFolder_.isNull()) {
        audioManager_->playAudioWithSpeed(name, speed);
        return;
    }
    const QString path = lessonsAudioPath(resourceFolder_, name);
    logLine(QStringLiteral("PATH AUDIO: %1:%2 audioName: %3")
                .arg(QLatin1String(kClassName), QStringLiteral("playIAPAudioWithSpeed:speed:"), path));
    audioManager_->playAudioWithSpeedOnDevice(path, speed);
}

// The second argument is a code. A rate passed here would be cut to an int, so 0.7 would become 0
// and play at normal speed; rates belong in playIAPAudioWithSpeed.
void SuperViewController::playIAPAudio(const QString &name, int speedCode)
{
    if (speedCode == 1)
        playIAPAudioWithSpeed(name, kSlowRate);
    else if (speedCode == 0)
        playIAPAudio(name);
}

// Decides on the mother language's folder alone. It comes from a lookup of its own, so the state
// of the target language's folder says nothing about it.
void SuperViewController::playMotherAudioWithName(const QString &name)
{
    if (motherResourceFolder_.isNull()) {
        audioManager_->playAudio(name);
        return;
    }
    const QString path = lessonsAudioPath(motherResourceFolder_, name);
    logLine(QStringLiteral("PATH AUDIO: %1:%2 audioName: %3")
                .arg(QLatin1String(kClassName), QStringLiteral("playMotherAudioWithName:"), path));
    audioManager_->playAudioOnDevice(path);
}

void SuperViewController::playAudioAtURL(const QString &url, int speedCode)
{
    audioManager_->playAudioAtURL(url, speedCode != 0 ? kSlowRate : 1.0f);
}

float SuperViewController::getAudioDurationAtURL(const QString &url, int speedCode) const
{
    const float duration = audioManager_->getAudioDurationAtURL(url);
    // Slow playing stretches the time, hence the division: a 7-second sound at rate 0.7 lasts 10
    // seconds. The code is read as in playAudioAtURL, so the length fits what is heard.
    return speedCode != 0 ? duration / kSlowRate : duration;
}

void SuperViewController::playIAPBackground(const QString &name)
{
    if (resourceFolder_.isNull()) {
        audioManager_->playAudioInBackground(name);
        return;
    }
    // Background sounds have a folder of their own, so lessonsAudioPath cannot be used here.
    const QString path = QStringLiteral("%1/ambiental_sounds/%2").arg(resourceFolder_, name);
    logLine(QStringLiteral("PATH AUDIO: %1:%2 audioFile: %3").arg(QLatin1String(kClassName), QStringLiteral("playIAPBackground:"), path));
    audioManager_->playAudioInBackgroundOnDevice(path);
}

// The length is measured from the same place playIAPAudio plays from, then stretched for slow
// playing: 3.5 seconds with code 1 gives 5.
float SuperViewController::audioDurationIAP(const QString &name, int speedCode) const
{
    float duration;
    if (resourceFolder_.isNull()) {
        duration = audioManager_->getAudioDuration(name);
    } else {
        const QString path = lessonsAudioPath(resourceFolder_, name);
        logLine(QStringLiteral("PATH AUDIO: %1:%2 audioFile: %3")
                    .arg(QLatin1String(kClassName), QStringLiteral("audioDurationIAP:withSpeed:"), path));
        duration = audioManager_->getAudioOnDeviceDuration(path);
    }
    return speedCode != 0 ? duration / kSlowRate : duration;
}

// Takes no speed code because playMotherAudioWithName has no slow form; the file's own length is
// the playing time.
float SuperViewController::motherAudioDuration(const QString &name) const
{
    if (motherResourceFolder_.isNull())
        return audioManager_->getAudioDuration(name);
    const QString path = lessonsAudioPath(motherResourceFolder_, name);
    logLine(QStringLiteral("PATH AUDIO: %1:%2 audioFile: %3").arg(QLatin1String(kClassName), QStringLiteral("motherAudioDuration:"), path));
    return audioManager_->getAudioOnDeviceDuration(path);
}

// Lesson sound and background sound are started by separate calls of the manager, and both are
// ended here.
void SuperViewController::stopAudio()
{
    audioManager_->stopAudio();
    audioManager_->stopBackgroundAudio();
}

// ---- The Done button over number pads ----

QRectF SuperViewController::doneButtonFrame(const QRectF &keyboard)
{
    // A number pad is three keys wide and four rows high; the button takes the empty bottom-left key.
    const double width = keyboard.width() / 3.0;
    const double height = keyboard.height() / 4.0;
    // The bottom edge of a QRectF is exactly top plus height, so no correction by one is needed. A
    // 320 by 216 keyboard at y 264 gives a button of 106.7 by 54 at y 426.
    return QRectF(keyboard.left(), keyboard.bottom() - height, width, height);
}

// The new button has no parent yet. The caller has to keep it and add it to a view; the destructor
// deletes it.
kit::Button *SuperViewController::makeDoneButton()
{
    kit::Button *button = kit::Button::withType(kit::Button::Type::Custom);
    button->setAdjustsImageWhenHighlighted(false);
    // Only the first character of the version text counts: "3.1" takes the pictures ending in 3,
    // "4.0" the plain ones.
    const bool oldSystem = Util::getSystemVersion().startsWith(QLatin1Char('3'));
    const kit::Image up = kit::Image::named(oldSystem ? QStringLiteral("EmptyUp3.png") : QStringLiteral("EmptyUp.png"));
    const kit::Image down = kit::Image::named(oldSystem ? QStringLiteral("EmptyDown3.png") : QStringLiteral("EmptyDown.png"));
    button->setBackgroundImage(up, kit::Control::Normal);
    button->setBackgroundImage(down, kit::Control::Highlighted);
    button->setBackgroundImage(down, kit::Control::Selected);
    button->titleLabel()->setFont(kit::Font::named(QStringLiteral("Courier-Bold"), 18));
    button->setTitleColor(QColor(76, 85, 98), kit::Control::Normal);
    button->setTitleColor(Qt::white, kit::Control::Highlighted);
    button->setTitleColor(Qt::white, kit::Control::Selected);
    button->setEnabled(true);
    button->setUserInteractionEnabled(true);
    button->setClipsToBounds(true);
    button->addTarget(this, [this](kit::Control *sender) { doneButton(static_cast<kit::Button *>(sender)); },
                      kit::Control::TouchUpInside);
    return button;
}

// Runs a moment after a number pad was asked for, and again by its own timer until the keyboard is
// up. The window is the edited field's, or the screen's host window when no field is known.
void SuperViewController::showCustomKeyboardDoneButton()
{
    kit::Keyboard &keyboard = kit::Keyboard::shared();
    kit::Window *window = editingField_ ? editingField_->window() : hostWindow();
    if (!keyboard.isVisible() || !window) {
        // The keyboard is not up yet: look again shortly while a number pad is still being edited;
        // once nothing is, give up (asking forever would keep a timer running for nothing).
        if (isNumberPad(lastKeyboardType_) && editingField_ && editingField_->isFirstResponder()) {
            kit::after(0.1, [this] { showCustomKeyboardDoneButton(); }, this);
            return;
        }
        Util::logFlurryEventFromMethod(QStringLiteral("showCustomKeyboardDoneButton"), QLatin1String(kClassName));
        return;
    }
    // Made once and then reused, since hiding just takes it out of its view. If that view was
    // destroyed with the button inside, the pointer is null and a new one is made.
    if (!doneButton_)
        doneButton_ = makeDoneButton();
    // The keyboard's frame is used unconverted for a child of the window's view, so both must be
    // in the same coordinates.
    const QRectF target = doneButtonFrame(keyboard.frame());
    window->view()->addSubview(doneButton_);
    // The flag is set once the button has been shown and cleared when the keyboard hides, so
    // moving between fields places the button without a slide. Otherwise a 54-point button starts
    // about 166 points lower.
    if (keyboardShowing_) {
        doneButton_->setFrame(target);
    } else {
        // Slides up from below the keys, as it did over the 480-point keyboard (590 to 427).
        doneButton_->setFrame(target.translated(0, target.height() * 163.0 / 53.0));
        // The animation holds the button and its target by value and does not reach back into the
        // screen.
        kit::View *button = doneButton_;
        kit::View::animateWithDuration(0.15, [button, target] { button->setFrame(target); });
    }
    keyboardShowing_ = true;
    // Set on each showing, as the reused button may still carry the title of the field before.
    doneButton_->setTitle(lastReturnKeyType_ == kReturnKeyGo ? QStringLiteral("Go") : QStringLiteral("Done"), kit::Control::Normal);
}

// Zeroing the types matters as much as removing the button. If the last type stayed 4, the next
// number pad would look like a move between two pads, and textFieldShouldBeginEditing would not
// schedule the button.
void SuperViewController::hideCustomKeyboardDoneButton()
{
    lastKeyboardType_ = 0;
    lastReturnKeyType_ = 0;
    if (doneButton_)
        doneButton_->removeFromSuperview();
}

// Only ends the edit; taking the button away is left to textFieldDidEndEditing.
void SuperViewController::doneButton(kit::Button *sender)
{
    Q_UNUSED(sender);
    if (editingField_)
        editingField_->resignFirstResponder();
}

// With the flag cleared, the next showing slides the button in again.
void SuperViewController::keyboardWillHide(const QVariantMap &userInfo)
{
    Q_UNUSED(userInfo);
    keyboardShowing_ = false;
}

void SuperViewController::keyboardWillShow(const QVariantMap &userInfo) { Q_UNUSED(userInfo); }

bool SuperViewController::textFieldShouldBeginEditing(kit::TextField &field)
{
    // Read before it is overwritten, because the choice below compares the old type with the new
    // one. From 0 to 4 shows the button, from 4 to 0 hides it, and from 4 to 5 does neither, as
    // the button is already there.
    const int previous = lastKeyboardType_;
    lastKeyboardType_ = int(field.traits().keyboardType);
    lastReturnKeyType_ = int(field.traits().returnKeyType);
    // Marks the field that is about to take focus, so that the end of editing in the old field can
    // be told from a real close. The delayed call gives the keyboard and editingField_ time to
    // settle.
    beginningField_ = &field;
    if (!isNumberPad(previous) && isNumberPad(lastKeyboardType_))
        kit::after(0.1, [this] { showCustomKeyboardDoneButton(); }, this);
    else if (isNumberPad(previous) && !isNumberPad(lastKeyboardType_))
        kit::after(0.1, [this] { hideCustomKeyboardDoneButton(); }, this);
    return true;
}

void SuperViewController::textFieldDidBeginEditing(kit::TextField &field)
{
    // Focus has arrived, so the mark is cleared. An end of editing after this counts as a real
    // close unless another field asks to begin first.
    editingField_ = &field;
    beginningField_ = nullptr;
    // The keyboard's panel was put back on top for the new field: keep the button above it.
    if (doneButton_ && doneButton_->superview())
        doneButton_->superview()->bringSubviewToFront(doneButton_);
}

bool SuperViewController::shouldChangeCharactersInRange(kit::TextField &, int, int, const QString &) { return true; }

bool SuperViewController::textFieldShouldReturn(kit::TextField &field)
{
    field.resignFirstResponder();
    return false;
}

bool SuperViewController::textFieldShouldEndEditing(kit::TextField &) { return true; }

// When focus moves from one number pad to another, the new field has already stored its types and
// its mark. Hiding here would zero those types and remove the button the new field still needs.
void SuperViewController::textFieldDidEndEditing(kit::TextField &field)
{
    // Focus moving on to another number pad keeps the button (and the new field's key types).
    if (beginningField_ && beginningField_ != &field && isNumberPad(lastKeyboardType_))
        return;
    hideCustomKeyboardDoneButton();
}

std::shared_ptr<kit::AlertView> SuperViewController::makeQuitAlert()
{
    // The cancel text is a separate argument and takes index 0, which is why the first button of
    // the list has index 1.
    auto alert = kit::AlertView::make(QString(), MultiLang::localizedStringForKey(QStringLiteral("MAINLESSON_MESSAGE_QUIT_CONTENT")),
                                      MultiLang::localizedStringForKey(QStringLiteral("MESSAGE_CANCEL")),
                                      {MultiLang::localizedStringForKey(QStringLiteral("MAINLESSON_UI_QUIT"))});
    alert->setTag(0);
    return alert;
}
