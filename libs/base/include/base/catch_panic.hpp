#pragma once
// Handing a panic back instead of ending the thread, for a side thread that
// must survive a failing task (a worker pool's worker, or its caller waiting
// for the other parts). Besides `run_guarded`, this is the one place allowed to
// catch a `Panic`.
#include <exception>
#include <functional>

namespace base {

// Runs `body` and hands back what ended it early: its panic (the hook already
// ran) or a stray exception, or nothing when it returned. Raise it again
// where it belongs with std::rethrow_exception.
std::exception_ptr catch_panic(const std::function<void()>& body);

}  // namespace base
