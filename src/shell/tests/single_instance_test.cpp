/*
 * Checks that one process at a time holds the instance lock of a folder and that later starts pass
 * their arguments to it. The first test runs helper processes and reads their printed lines, since
 * a hand-over needs a holder that accepts it. The other tests take the lock twice within this
 * process, to cover release, a leftover socket file and a holder that never accepts.
 */
#include "shell/single_instance.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "child_support.hpp"
#include "shell/paths.hpp"

namespace shell {
namespace {
namespace fs = std::filesystem;
using testing_support::ChildLines;

class SingleInstanceTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test runs side by side from sharing a lock.
    dir_ = fs::path(testing::TempDir()) / ("shell-instance-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    ASSERT_TRUE(paths::ensure_private_dir(dir_));
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(SingleInstanceTest, SecondStartHandsOverToTheFirstProcess) {
  const char* helper = std::getenv("ZZ_INSTANCE_HELPER");
  if (!helper) GTEST_SKIP() << "ZZ_INSTANCE_HELPER is unset (run through ctest)";
  ChildLines first(helper, {dir_.string(), "first"});
  // Reading this line first makes sure the lock is held before the second process starts;
  // otherwise either could become the primary.
  ASSERT_EQ(first.line(), "primary");
  ChildLines second(helper, {dir_.string(), "--open", "two words"});
  EXPECT_EQ(second.line(), "handed-over");
  EXPECT_EQ(second.wait(), 0);
  // The folder argument is not handed over, and "two words" arrives as one argument.
  EXPECT_EQ(first.line(), "cwd=/some/cwd arg=--open arg=two words");
  EXPECT_EQ(first.wait(), 0);
  // With the first gone, the next start is the primary again.
  ChildLines third(helper, {dir_.string()});
  EXPECT_EQ(third.line(), "primary");
  ChildLines fourth(helper, {dir_.string()});
  EXPECT_EQ(fourth.line(), "handed-over");
  // The third helper exits with 0 because the fourth's hand-over reached it within its ten-second
  // wait.
  EXPECT_EQ(third.wait(), 0);
  EXPECT_EQ(fourth.wait(), 0);
}

TEST_F(SingleInstanceTest, LockFreedByReleaseAndStaleSocketReplaced) {
  auto first = SingleInstance::acquire(dir_, {});
  ASSERT_TRUE(first);
  ASSERT_TRUE(std::holds_alternative<SingleInstance>(*first));
  // The `first` object still exists here, so it is the release, not destruction, that frees the
  // lock.
  std::get<SingleInstance>(*first).release();
  // A socket file left behind by a dead instance does not stop a new one.
  std::FILE* stale = std::fopen((dir_ / "instance.sock").c_str(), "w");
  ASSERT_NE(stale, nullptr);
  std::fclose(stale);
  auto again = SingleInstance::acquire(dir_, {});
  ASSERT_TRUE(again);
  EXPECT_TRUE(std::holds_alternative<SingleInstance>(*again));
}

TEST_F(SingleInstanceTest, HolderThatNeverAnswersIsAnError) {
  auto holder = SingleInstance::acquire(dir_, {});
  ASSERT_TRUE(holder && std::holds_alternative<SingleInstance>(*holder));
  // Nobody accepts: the hand-over cannot be acknowledged within the patience.
  auto second = SingleInstance::acquire(dir_, {{"x"}, "/"}, std::chrono::milliseconds(100));
  EXPECT_FALSE(second);
}

}  // namespace
}  // namespace shell
