#include "shell/single_instance.hpp"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "shell/paths.hpp"

extern char** environ;

namespace shell {
namespace {
namespace fs = std::filesystem;

// A helper process whose standard output the test reads line by line.
class Helper {
 public:
  explicit Helper(std::vector<std::string> args) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fdopen(fds[0], "r");
  }
  ~Helper() {
    if (out_) fclose(out_);
  }
  std::string line() {
    char buffer[4096] = {};
    if (!fgets(buffer, sizeof buffer, out_)) return "";
    std::string text(buffer);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

class SingleInstanceTest : public testing::Test {
 protected:
  void SetUp() override {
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
  Helper first({helper, dir_.string(), "first"});
  ASSERT_EQ(first.line(), "primary");
  Helper second({helper, dir_.string(), "--open", "two words"});
  EXPECT_EQ(second.line(), "handed-over");
  EXPECT_EQ(second.wait(), 0);
  EXPECT_EQ(first.line(), "cwd=/some/cwd arg=--open arg=two words");
  EXPECT_EQ(first.wait(), 0);
  // With the first gone, the next start is the primary again.
  Helper third({helper, dir_.string()});
  EXPECT_EQ(third.line(), "primary");
  Helper fourth({helper, dir_.string()});
  EXPECT_EQ(fourth.line(), "handed-over");
  EXPECT_EQ(third.wait(), 0);
  EXPECT_EQ(fourth.wait(), 0);
}

TEST_F(SingleInstanceTest, LockFreedByReleaseAndStaleSocketReplaced) {
  auto first = SingleInstance::acquire(dir_, {});
  ASSERT_TRUE(first);
  ASSERT_TRUE(std::holds_alternative<SingleInstance>(*first));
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
