// The coroutine library under one name: C++20's <coroutine> where the standard library has
// it, otherwise the same types from <experimental/coroutine> (libc++ 13, which the browser
// build's compiler ships), which the compiler accepts for C++20 coroutines as well.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace curbside::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace curbside::coro
#else
#include <experimental/coroutine>
namespace curbside::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace curbside::coro
#endif
