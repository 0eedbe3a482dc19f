// Delayed calls of a component's operations and the timed sequences, both in game time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/sequence.h"

namespace curbside {

class Component;
class Clock;
class Log;

class Scheduler {
  public:
    Scheduler(const Clock& clock, Log& log);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void invoke(Component& owner, std::string_view operation, double seconds);
    void cancel_invokes(const Component& owner);

    void start(Component& owner, Sequence sequence);
    void stop_sequences(const Component& owner);
    // The component is going away: its delayed calls and sequences end.
    void forget(const Component& owner);

    // Runs the delayed calls and resumes the sequences whose time has come.
    void run_due();

    size_t pending_invokes() const { return invokes_.size(); }
    size_t running_sequences() const;

    // Called by `co_await wait(seconds)`.
    void suspend(Sequence::Handle handle, double seconds);

  private:
    static constexpr double kNever = 1e300;
    struct DelayedCall {
        Component* owner;
        const Operation* operation;
        double due;
        uint64_t order;
    };
    struct Running {
        uint64_t id;
        Component* owner;
        Sequence::Handle handle;
        double due = 0;
        bool waiting = false;
        bool resuming = false;
        bool cancelled = false;
    };

    void resume(Running& r);
    Running* find(uint64_t id);
    void drop_finished();
    bool is_due(double due) const;

    const Clock& clock_;
    Log& log_;
    std::vector<DelayedCall> invokes_;
    std::vector<std::unique_ptr<Running>> sequences_;
    uint64_t next_order_ = 1;
    // No delayed call is due before this, nor any waiting sequence before the other: a
    // frame with nothing due looks at neither list.
    double earliest_invoke_ = kNever;
    double earliest_sequence_ = kNever;
    // A sequence was resumed or cancelled since the finished ones were last dropped.
    bool maybe_finished_ = false;
    // The ids of the sequences due in a pass, kept for the next pass: a sequence that waits
    // a frame at a time (a message typing out) is due in every one.
    std::vector<uint64_t> due_spare_;
};

}  // namespace curbside
