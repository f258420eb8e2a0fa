#pragma once

class QNetworkReply;

namespace kit {

// Work the app has under way outside the main run loop: requests waiting for their replies, work
// on the background and serial queues, encoders and decoders on threads of their own. Their
// results reach the main run loop later. The count lets whoever drives the run loop by hand (the
// tests' virtual clock, a shutdown) know whether more is still coming; nothing in the app waits on it.
namespace PendingWork {

// One more piece of work under way; end() takes it back. Safe from any thread.
void begin();
void end();
// Pieces under way now.
int count();
inline bool isIdle() { return count() == 0; }

// Counts a request as under way until it finishes or is destroyed, whichever comes first.
// The thread the reply lives on.
void track(QNetworkReply *reply);

// One piece of work for a scope, moved along with the work it guards.
class Scope
{
public:
    Scope() { begin(); }
    ~Scope()
    {
        if (held_)
            end();
    }
    Scope(Scope &&other) noexcept : held_(other.held_) { other.held_ = false; }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
    Scope &operator=(Scope &&) = delete;

private:
    bool held_ = true;
};

} // namespace PendingWork

} // namespace kit
