// Many driver compiles run side by side on at most one thread a processor: every
// call made once, its answer (or error) in its own place.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <expected>
#include <string>
#include <vector>

#include "base/fork_join.hpp"
#include "render/detail/side_by_side.hpp"

namespace render_test {
namespace {

TEST(SideBySide, EveryCallIsMadeOnceAndAnsweredInItsPlaceOnAtMostOneThreadAProcessor) {
  const std::size_t cores = base::processors();
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, cores, 3 * cores + 1}) {
    SCOPED_TRACE(count);
    std::vector<std::atomic<int>> calls(count);
    std::atomic<std::size_t> running{0};
    std::atomic<std::size_t> most{0};
    const auto make = [&](std::size_t i) -> std::expected<std::size_t, std::string> {
      const std::size_t now = ++running;
      for (std::size_t seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
      }
      ++calls[i];
      --running;
      if (i % 3 == 2) return std::unexpected("failed " + std::to_string(i));
      return i * i;
    };
    const auto answers = render::detail::side_by_side<std::size_t>(count, make);
    ASSERT_EQ(answers.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
      EXPECT_EQ(calls[i], 1) << i;
      if (i % 3 == 2) {
        EXPECT_EQ(answers[i], std::unexpected("failed " + std::to_string(i))) << i;
      } else {
        EXPECT_EQ(answers[i], i * i) << i;
      }
    }
    EXPECT_LE(most.load(), cores);
  }
}

}  // namespace
}  // namespace render_test
