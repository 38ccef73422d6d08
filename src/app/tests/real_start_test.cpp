// The real program under X: it starts with its main window, writes its start
// lines, and on SIGTERM ends through the exit teardown.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string read_all(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a program with its arguments and gives its exit status.
int run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits until `done` holds, at most `limit`.
template <typename Done>
bool wait_for(Done done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

TEST(RealStart, StartsWithItsWindowAndEndsThroughTheTeardown) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  const fs::path home = fs::path(::testing::TempDir()) / ("real-start-" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home / "run");
  fs::permissions(home / "run", fs::perms::owner_all);

  std::vector<std::string> env_text = {
      "HOME=" + home.string(), "XDG_RUNTIME_DIR=" + (home / "run").string(),
      "DISPLAY=" + std::string(std::getenv("DISPLAY")), "PATH=/usr/bin:/bin",
      // WebKit's system libraries keep allocations to the end of the process.
      "ASAN_OPTIONS=detect_leaks=0", "UBSAN_OPTIONS=" ZZ_UBSAN_OPTIONS};
  std::vector<char*> env;
  for (auto& entry : env_text) env.push_back(entry.data());
  env.push_back(nullptr);
  char program[] = ZZ_STUDIO;
  char* argv[] = {program, nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program, nullptr, nullptr, argv, env.data()), 0);

  const fs::path log = home / ".local/state/app.zarnell.studio.desktop/logs/studio.log";
  const bool started = wait_for([&] { return read_all(log).find("phonecam lan marker present=true") != std::string::npos; }, 30s);
  // The main window appears under its title.
  const bool window = wait_for([] { return run({"xdotool", "search", "--name", "^Zarnell Zovuzo$"}) == 0; }, 30s);
  kill(pid, SIGTERM);
  int status = 0;
  bool ended = wait_for([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 30s);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  const std::string text = read_all(log);
  fs::remove_all(home);
  ASSERT_TRUE(started) << text;
  ASSERT_TRUE(ended);
  EXPECT_TRUE(window);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_NE(text.find(" start version="), std::string::npos) << text;
  EXPECT_NE(text.find(" phonecam lan marker present=true\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" exit teardown done\n"), std::string::npos) << text;
}

}  // namespace
