#include "engine/core/scheduler.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace curbside {

namespace {
// Game time is a sum of frame durations; a call due at 4 s must not slip a frame because
// sixty additions of 1/60 came out a hair short.
constexpr double kTimeEpsilon = 1e-7;
}  // namespace

void Sequence::promise_type::unhandled_exception() {
    std::fputs("a timed sequence threw an exception\n", stderr);
    std::terminate();
}

void WaitGameTime::await_suspend(Sequence::Handle h) const {
    h.promise().scheduler->suspend(h, seconds);
}

Scheduler::Scheduler(const Clock& clock, Log& log) : clock_(clock), log_(log) {}

Scheduler::~Scheduler() {
    for (auto& r : sequences_) {
        if (r->handle) {
            r->handle.destroy();
        }
    }
}

bool Scheduler::is_due(double due) const {
    return clock_.game_time() + kTimeEpsilon >= due;
}

void Scheduler::invoke(Component& owner, std::string_view operation, double seconds) {
    const Operation* op = owner.type().operation(operation);
    if (!op) {
        log_.write("no operation " + std::string(operation) + " on " + owner.type().name);
        return;
    }
    double due = clock_.game_time() + seconds;
    invokes_.push_back({&owner, op, due, next_order_++});
    earliest_invoke_ = std::min(earliest_invoke_, due);
}

void Scheduler::cancel_invokes(const Component& owner) {
    std::erase_if(invokes_, [&](const DelayedCall& c) { return c.owner == &owner; });
}

void Scheduler::start(Component& owner, Sequence sequence) {
    auto handle = sequence.release();
    if (!handle) {
        return;
    }
    auto r = std::make_unique<Running>();
    r->id = next_order_++;
    r->owner = &owner;
    r->handle = handle;
    handle.promise().scheduler = this;
    handle.promise().id = r->id;
    Running& ref = *r;
    sequences_.push_back(std::move(r));
    resume(ref);
    drop_finished();
}

void Scheduler::suspend(Sequence::Handle handle, double seconds) {
    if (Running* r = find(handle.promise().id)) {
        r->waiting = true;
        r->due = clock_.game_time() + seconds;
        earliest_sequence_ = std::min(earliest_sequence_, r->due);
    }
}

void Scheduler::resume(Running& r) {
    r.waiting = false;
    r.resuming = true;
    r.handle.resume();
    r.resuming = false;
    maybe_finished_ = true;  // it may have run to its end
}

void Scheduler::stop_sequences(const Component& owner) {
    for (auto& r : sequences_) {
        if (r->owner == &owner) {
            r->cancelled = true;
            maybe_finished_ = true;
        }
    }
    drop_finished();
}

void Scheduler::forget(const Component& owner) {
    cancel_invokes(owner);
    stop_sequences(owner);
}

Scheduler::Running* Scheduler::find(uint64_t id) {
    for (auto& r : sequences_) {
        if (r->id == id) {
            return r.get();
        }
    }
    return nullptr;
}

void Scheduler::drop_finished() {
    maybe_finished_ = false;
    std::erase_if(sequences_, [](const std::unique_ptr<Running>& r) {
        if (r->resuming) {
            return false;  // a sequence that stops itself ends when it next suspends
        }
        if (r->cancelled || r->handle.done()) {
            r->handle.destroy();
            return true;
        }
        return false;
    });
}

void Scheduler::run_due() {
    // Delayed calls in the order they fall due; calls scheduled while these run wait for
    // the next frame unless they are already due.
    while (is_due(earliest_invoke_)) {
        auto next = invokes_.end();
        double earliest = kNever;
        for (auto it = invokes_.begin(); it != invokes_.end(); ++it) {
            earliest = std::min(earliest, it->due);
            if (is_due(it->due) && (next == invokes_.end() || it->due < next->due ||
                                    (it->due == next->due && it->order < next->order))) {
                next = it;
            }
        }
        if (next == invokes_.end()) {
            earliest_invoke_ = earliest;
            break;
        }
        DelayedCall call = *next;
        invokes_.erase(next);
        (*call.operation)(*call.owner);
    }

    // Sequences started during this pass ran their first step already; only those waiting
    // before the pass are resumed now.
    if (is_due(earliest_sequence_)) {
        // Taken out while the sequences run, so that the list stays whole whatever they do.
        std::vector<uint64_t> due = std::move(due_spare_);
        due.clear();
        double earliest = kNever;
        for (auto& r : sequences_) {
            if (r->waiting && !r->cancelled) {
                if (is_due(r->due)) {
                    due.push_back(r->id);
                } else {
                    earliest = std::min(earliest, r->due);
                }
            }
        }
        // Those resumed below and waiting again lower it as they suspend.
        earliest_sequence_ = earliest;
        for (uint64_t id : due) {
            Running* r = find(id);
            if (r && r->waiting && !r->cancelled) {
                resume(*r);
            }
        }
        due_spare_ = std::move(due);
    }
    if (maybe_finished_) {
        drop_finished();
    }
}

size_t Scheduler::running_sequences() const {
    return static_cast<size_t>(std::count_if(sequences_.begin(), sequences_.end(),
                                             [](const auto& r) { return !r->cancelled; }));
}

}  // namespace curbside
