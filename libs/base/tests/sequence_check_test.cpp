#include "base/sequence_check.hpp"

#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "base/catch_panic.hpp"
#include "base/panic.hpp"
#include "base/thread.hpp"

namespace base {
namespace {

// What a checked call on a thread of its own ends with: its panic's text, or
// "" when it returned.
std::string call_elsewhere(const SequenceCheck& sequence) {
  std::string ended;
  auto other = spawn_thread("sequence other", [&] {
    const std::exception_ptr failure = catch_panic([&] { sequence.check(); });
    if (!failure) return;
    try {
      std::rethrow_exception(failure);
    } catch (const Panic& panic) {
      ended = panic.message();
    }
  });
  EXPECT_TRUE(other);
  if (other) other->join();
  return ended;
}

TEST(SequenceCheck, TheFirstCheckedThreadIsTheOnlyOneAllowed) {
  const PanicHook previous = set_panic_hook([](const PanicInfo&) {});
  SequenceCheck sequence;
  sequence.check();
  sequence.check();
  const std::string ended = call_elsewhere(sequence);
#ifdef NDEBUG
  EXPECT_EQ(ended, "") << "release builds check nothing";
#else
  EXPECT_TRUE(ended.starts_with("called on thread ")) << ended;
  EXPECT_NE(ended.find(", confined to thread "), std::string::npos) << ended;
#endif
  sequence.check();  // the binding thread is still allowed
  set_panic_hook(previous);
}

TEST(SequenceCheck, AnUncheckedObjectBindsToWhicheverThreadComesFirst) {
  SequenceCheck sequence;
  EXPECT_EQ(call_elsewhere(sequence), "");
}

}  // namespace
}  // namespace base
