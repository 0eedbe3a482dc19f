// Timed sequences: C++20 coroutines that wait in game time between their steps.
//
//   Sequence Lightning::lighter() {
//       co_await wait(offMin);
//       ...
//   }
//   start_sequence(lighter());
//
// A sequence belongs to the component that started it. It ends when it returns, when the
// component stops all its sequences, or when the component's object is deactivated or
// destroyed.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/core/coroutine.h"

namespace curbside {

class Scheduler;
class Component;

class Sequence {
  public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        uint64_t id = 0;

        Sequence get_return_object() {
            return Sequence(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Sequence() = default;
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { reset(); }

    // Hands the coroutine over to whoever runs it (the scheduler).
    Handle release() { return std::exchange(handle_, {}); }

  private:
    explicit Sequence(Handle h) : handle_(h) {}
    void reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

// co_await wait(seconds): resumes once that much game time has passed.
struct WaitGameTime {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// Any numeric type is taken as seconds.
template <class Number>
WaitGameTime wait(Number seconds) {
    return WaitGameTime{static_cast<double>(seconds)};
}

}  // namespace curbside
