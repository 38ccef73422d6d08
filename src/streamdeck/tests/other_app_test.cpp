// The vendor app is played by child processes that give themselves its name.
#include "streamdeck/other_app.hpp"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <optional>
#include <stdexcept>

namespace streamdeck::other_app {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

enum class OnTerm { dies, quits_half_a_second_later, ignores };

volatile sig_atomic_t asked_to_quit = 0;
void note_term(int) { asked_to_quit = 1; }

// A child process named `name` (running as `uid` when given), alive until it
// is killed or, as `on_term` says, until SIGTERM.
class NamedChild {
 public:
  NamedChild(const char* name, OnTerm on_term, std::optional<uid_t> uid = std::nullopt) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) run(name, on_term, uid, ready[1]);
    ::close(ready[1]);
    char byte = 0;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (!started) throw std::runtime_error("child did not start");
  }
  ~NamedChild() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  NamedChild(const NamedChild&) = delete;
  NamedChild& operator=(const NamedChild&) = delete;

  std::uint32_t pid() const { return static_cast<std::uint32_t>(pid_); }
  // Whether it still runs (has not ended); an ended child is reaped here.
  bool alive() {
    if (reaped_) return false;
    if (::waitpid(pid_, nullptr, WNOHANG) == 0) return true;
    reaped_ = true;
    return false;
  }

 private:
  // Only async-signal-safe calls: the parent has threads.
  [[noreturn]] static void run(const char* name, OnTerm on_term, std::optional<uid_t> uid, int ready) {
    if (uid && (::setresgid(*uid, *uid, *uid) != 0 || ::setresuid(*uid, *uid, *uid) != 0)) ::_exit(1);
    ::prctl(PR_SET_NAME, name);
    if (on_term == OnTerm::ignores) ::signal(SIGTERM, SIG_IGN);
    if (on_term == OnTerm::quits_half_a_second_later) ::signal(SIGTERM, note_term);
    char byte = 1;
    (void)::write(ready, &byte, 1);
    while (!asked_to_quit) ::pause();
    const timespec half{0, 500'000'000};
    ::nanosleep(&half, nullptr);  // the app takes its time to quit
    ::_exit(0);
  }

  pid_t pid_;
  bool reaped_ = false;
};

bool listed(std::uint32_t pid) {
  const auto now = processes();
  return std::ranges::any_of(now, [&](const Process& p) { return p.pid == pid; });
}

TEST(OtherAppTest, ElgatoPidsByName) {
  const std::vector<Process> list{{812, "Stream Deck"},   {813, "Stream Deck Ass"}, {814, "STREAMDECK.EXE"},
                                  {815, "stream deck"},   {816, "streamdeck.exe"},  {817, "Stream Deck "},
                                  {818, "StreamDeck.Exe"}, {819, "streamdeck"}};
  EXPECT_EQ(elgato_pids(list), (std::vector<std::uint32_t>{812, 814, 816, 818}));
}

TEST(OtherAppTest, ProcessesListsOurOwnWithTheirNames) {
  NamedChild child("Stream Deck", OnTerm::dies);
  // A listing of /proc taken while many processes come and go can pass over
  // an entry, so a few listings are allowed.
  bool found = false;
  for (int i = 0; i < 20 && !found; ++i) {
    const auto now = processes();
    found = std::ranges::find(now, Process{child.pid(), "Stream Deck"}) != now.end();
  }
  EXPECT_TRUE(found);
  EXPECT_TRUE(listed(static_cast<std::uint32_t>(::getpid())));
}

TEST(OtherAppTest, RunningCountsTheVendorAppsNamesOnly) {
  struct Case {
    const char* name;
    bool counts;
  };
  for (const Case c : {Case{"Stream Deck", true}, Case{"STREAMDECK.EXE", true}, Case{"stream deck", false},
                       Case{"Stream Deck Assistant", false}}) {
    NamedChild child(c.name, OnTerm::dies);
    // Judged on this child alone: another run of these tests may have its own
    // "Stream Deck" child alive at the same time.
    const auto pids = elgato_pids(processes());
    EXPECT_EQ(std::ranges::find(pids, child.pid()) != pids.end(), c.counts) << c.name;
    if (c.counts) {
      EXPECT_TRUE(running()) << c.name;
    }
  }
}

TEST(OtherAppTest, CloseWithNoneRunningSignalsNothingAndSucceedsAtOnce) {
  NamedChild bystander("Stream Deck Assistant", OnTerm::dies);
  const auto start = Clock::now();
  EXPECT_TRUE(close());
  // Not waiting for the deadline is the point; listing processes on a loaded
  // sanitizer build alone can take about a second.
  EXPECT_LT(Clock::now() - start, kCloseDeadline);
  EXPECT_TRUE(bystander.alive());
}

TEST(OtherAppTest, CloseSucceedsAtTheFirstCheckAfterTheAppQuit) {
  NamedChild app("Stream Deck", OnTerm::quits_half_a_second_later);
  const auto start = Clock::now();
  EXPECT_TRUE(close());
  const auto took = Clock::now() - start;
  EXPECT_GE(took, 500ms);
  EXPECT_LT(took, kCloseDeadline);  // well before the deadline: checked every 100 ms
  EXPECT_FALSE(app.alive());
}

// The page's close waits `kCloseDeadline` (three seconds); the deadline is
// shortened here, the way of giving up is the same.
TEST(OtherAppTest, CloseGivesUpAtTheDeadlineWhenTheAppStays) {
  NamedChild app("streamdeck.exe", OnTerm::ignores);
  constexpr auto deadline = 600ms;
  const auto start = Clock::now();
  const auto closed = close(deadline);
  const auto took = Clock::now() - start;
  ASSERT_FALSE(closed);
  EXPECT_EQ(closed.error(), "The other app would not close.");
  EXPECT_GE(took, deadline);
  EXPECT_LT(took, deadline + 2s);
  EXPECT_TRUE(app.alive());
}

TEST(OtherAppTest, AnotherUsersAppIsNeitherListedNorSignalled) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to start a process as another user";
  NamedChild theirs("Stream Deck", OnTerm::dies, 65534);
  EXPECT_FALSE(listed(theirs.pid()));
  EXPECT_FALSE(running());
  EXPECT_TRUE(close());
  EXPECT_TRUE(theirs.alive());
}

}  // namespace
}  // namespace streamdeck::other_app
