#pragma once

#include <atomic>

namespace kit {

// The handler of one kind of report (a broken contract) and how often it has been replaced: a check
// that last reported under an older handler reports its next failure as its first.
template <typename Handler>
class ReportChannel
{
public:
    Handler replace(Handler next)
    {
        const Handler previous = handler_.exchange(next);
        ++generation_;
        return previous;
    }

    Handler handler() const { return handler_.load(); }

    // Whether this is the check's first report under the current handler; remembers that it was.
    bool firstReport(std::atomic<unsigned> &reportedUnder) const
    {
        const unsigned generation = generation_.load();
        return reportedUnder.exchange(generation) != generation;
    }

private:
    std::atomic<Handler> handler_{nullptr};
    std::atomic<unsigned> generation_{1}; // a check's memory starts at 0, before every generation
};

} // namespace kit
