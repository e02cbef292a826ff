#pragma once
// What a loop that polls its form at every step reads inline, apart from the
// rest of the forms: such a loop may take a million steps a second, and a
// step with nothing to do should cost it a few loads of the platform's own
// counters.
#include <atomic>

struct PfWindow;

namespace pfdetail {
inline std::atomic<unsigned> paintOwings{0};
// A poll is due while these differ: every post to the GUI thread and a ticker
// every few milliseconds raise the first, a poll sets the second to it. The
// ticker runs only while some loop polls often; the first poll starts it.
inline std::atomic<unsigned> pollWanted{1};
inline std::atomic<unsigned> pollSeen{0};
}  // namespace pfdetail

// Changes whenever a control of any form is left owing paint: a loop that
// polls at every step asks pfFormOwesPaint only when it has changed.
inline unsigned pfFormPaintOwings() { return pfdetail::paintOwings.load(std::memory_order_relaxed); }

// Whether pfFormPollOften has something to do: a message was posted, or a
// few milliseconds have passed, since its last poll.
inline bool pfFormPollDue() {
    return pfdetail::pollWanted.load(std::memory_order_relaxed) !=
           pfdetail::pollSeen.load(std::memory_order_relaxed);
}

// As pfFormPoll (platform/pf_form.h) for a loop that polls at every step:
// what was posted to the form itself and the calls other threads handed over
// are delivered at once, the rest of the queue and the window system's input
// every few milliseconds. A step with nothing due costs two loads.
void pfFormPollOftenDue(PfWindow *client);
inline void pfFormPollOften(PfWindow *client) {
    if (pfFormPollDue()) pfFormPollOftenDue(client);
}
