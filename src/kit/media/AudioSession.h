#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <mutex>

namespace kit {

// The app's audio session: the category a sound asks for, activation, record permission and the
// silent switch. A desktop has no such switchboard, so categories and activation are recorded (tests
// read them) and change nothing; the silent switch is a value tests may set.
class AudioSession
{
public:
    enum class Category { Ambient, SoloAmbient, Playback, Record, PlayAndRecord };
    enum class RecordPermission { Undetermined, Granted, Denied };

    static AudioSession &shared();

    // Records the category; fails only when a test asked it to (see setFailsChanges).
    bool setCategory(Category category, QString *error = nullptr);
    Category category() const;
    // Every category set since the last reset, in order.
    QList<Category> categoryHistory() const;

    bool setActive(bool active, QString *error = nullptr);
    bool isActive() const;

    // The name of the current output route; empty while the silent switch is on, which is how a
    // phone tells that sounds would not be heard.
    QString audioRoute() const;
    bool isSilentSwitchOn() const;
    void setSilentSwitchOn(bool on);

    // Answers on the main thread through the clock (a granted desktop answers at once).
    void requestRecordPermission(std::function<void(bool granted)> answer);
    RecordPermission recordPermission() const;
    void setRecordPermission(RecordPermission permission);

    // Tests: makes setCategory and setActive fail with an error, as a busy device would.
    void setFailsChanges(bool fail);
    // Tests: back to the state of a fresh start.
    void reset();

private:
    AudioSession() = default;
    mutable std::mutex mutex_;
    Category category_ = Category::SoloAmbient;
    QList<Category> history_;
    bool active_ = false;
    bool silentSwitch_ = false;
    bool failsChanges_ = false;
    RecordPermission permission_ = RecordPermission::Granted;
};

} // namespace kit
