// Replays the stream target's committed corpus through its properties.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>

#include "../fuzz/checks.hpp"
#include "test_support/fuzz_corpus.hpp"
#include "test_support/test_data.hpp"

namespace {

TEST(FuzzCorpus, EveryCommittedServerAnswerKeepsTheClientProperties) {
  test_support::replay_corpus("stream", live_captions_fuzz::check_stream);
}

// The fuzzer interrupts its target with signals of its own; a handler without
// SA_RESTART and a fast interval timer stand in for them here. Hundreds land
// in each run; a blocking connect fails the first.
TEST(FuzzCorpus, TheLoopbackSetUpOutlastsSignals) {
  struct sigaction quiet {};
  quiet.sa_handler = [](int) {};
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGALRM, &quiet, &previous), 0);
  const itimerval often{{0, 50}, {0, 50}};
  ASSERT_EQ(setitimer(ITIMER_REAL, &often, nullptr), 0);

  std::ifstream in(test_support::test_data() / "fuzz" / "stream" / "upgrade_and_frames", std::ios::binary);
  const std::string input{std::istreambuf_iterator<char>(in), {}};
  std::string failure;
  for (int run = 0; run < 40 && failure.empty(); ++run) {
    try {
      failure = live_captions_fuzz::check_stream(input);
    } catch (const std::exception& error) {
      failure = error.what();
    }
  }

  const itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &previous, nullptr);
  EXPECT_EQ(failure, "");
}

}  // namespace
