// The bounded prompt: the answer within the limit, nothing after it while
// the job runs on with the flag raised, and the thread joined by its keeper.
#include "tls/prompt.hpp"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace tls::flow {
namespace {

using namespace std::chrono_literals;

TEST(Prompt, AnswersWithinTheLimitAndLowersTheFlag) {
  std::atomic<bool> open = false;
  base::ThreadKeeper threads;
  const auto answer = prompt(open, 10s, [] { return 42; }, threads);
  EXPECT_EQ(answer, 42);
  threads.join_all();
  EXPECT_FALSE(open.load());
}

TEST(Prompt, AJobPastTheLimitAnswersNothingAndKeepsTheFlagUntilItEnds) {
  std::atomic<bool> open = false;
  base::ThreadKeeper threads;
  std::latch release(1);
  const auto answer = prompt(open, 20ms, [&release] {
    release.wait();
    return 7;
  }, threads);
  EXPECT_FALSE(answer);
  EXPECT_TRUE(open.load()) << "the start still waits for the user";
  EXPECT_EQ(threads.unjoined(), 1U);
  release.count_down();
  threads.join_all();
  EXPECT_FALSE(open.load());
  EXPECT_EQ(threads.unjoined(), 0U);
}

}  // namespace
}  // namespace tls::flow
