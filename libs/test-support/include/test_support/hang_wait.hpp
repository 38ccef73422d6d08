#pragma once
// The deadline of a test's wait for an event: long enough that only a hang
// reaches it. Under the sanitizers on a loaded machine a working program can
// take many seconds to get there, and a wait that gives up sooner fails a
// test of a program that works.
#include <chrono>

namespace test_support {

inline constexpr std::chrono::minutes kHangWait{4};

}  // namespace test_support
