/*
 * Checks who gets the deck lock, and in which folder its file may live. A lock between processes
 * needs a second process, so Probe starts one and reads its one-line answer. Folder choice is
 * mostly tested by passing an environment to deck_lock_dir(), while tests that take the lock
 * through take_deck_lock() or a probe change the real environment for their scope. Each test works
 * in its own temporary folder, so a studio running on the same machine does not disturb it.
 */
#include "streamdeck/deck_lock.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/files.hpp"
#include "base/process.hpp"
#include "test_support/from_program.hpp"
#include "test_support/scoped_env.hpp"
#include "test_support/temp_dir.hpp"
#include "test_support/user_env.hpp"

namespace streamdeck {
namespace {

namespace fs = std::filesystem;

using test_support::ScopedEnv;

// Another studio process holding or asking for the deck lock.
class Probe {
 public:
  // Blocks until the probe has printed its line, so once the constructor returns the lock is
  // settled and a test needs no sleep. If the probe ends without a line, the answer holds whatever
  // came before that.
  Probe() : child_(start()) {
    std::string line;
    char c;
    while (::read(child_.stdout_fd(), &c, 1) == 1 && c != '\n') line.push_back(c);
    answer_ = line;
  }
  ~Probe() { release(); }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  const std::string& answer() const { return answer_; }
  // Ends the probe, dropping what it holds.
  void release() {
    // The probe waits for its standard input to close, so this has to come before wait() or
    // neither side would move on. The destructor calls release() again after an explicit one,
    // hence the test for a descriptor already taken.
    if (const int in = child_.take_stdin(); in >= 0) ::close(in);
    child_.wait();
  }

 private:
  static base::Child start() {
    auto child = base::spawn(test_support::from_program(DECK_LOCK_PROBE), {},
                             {base::Stdio::Pipe, base::Stdio::Pipe, base::Stdio::Inherit});
    if (!child) throw std::runtime_error(child.error());
    return std::move(*child);
  }
  base::Child child_;
  std::string answer_;
};

fs::path private_dir(const fs::path& path) {
  fs::create_directory(path);
  // Set explicitly, because the mode of a new folder depends on the umask.
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  // lstat looks at the entry itself, so a link would show its own mode and not its target's.
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Has to match the name the lock code builds, which includes the user id.
fs::path fallback_in(const fs::path& tmp) { return tmp / ("zarnell-studio-deck-" + std::to_string(::getuid())); }

base::UserEnv env_of(const std::string& runtime_dir, const std::string& tmpdir) {
  return test_support::user_env({{"XDG_RUNTIME_DIR", runtime_dir}, {"TMPDIR", tmpdir}});
}

TEST(DeckLockTest, OneProcessOfTheUserHoldsItWhateverItsProfile) {
  test_support::TempDir tmp;
  ScopedEnv runtime("XDG_RUNTIME_DIR", private_dir(tmp / "run").string());
  ScopedEnv profile("ZNQ_STUDIO_PROFILE", "first");

  auto first = take_deck_lock();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->locked());
  EXPECT_TRUE(fs::exists(tmp / "run" / "zarnell-studio-deck.lock"));
  profile.set("second");
  // This probe is a temporary and has ended by the next statement, so the refusal there comes from
  // `first` alone.
  EXPECT_EQ(Probe().answer(), "busy");
  EXPECT_FALSE(take_deck_lock());  // another open of the file, even in this process

  first.reset();
  Probe second;
  EXPECT_EQ(second.answer(), "held");
  profile.set("first");
  EXPECT_FALSE(take_deck_lock());
  // Waits for the process to end, so its lock is gone before the next attempt.
  second.release();
  auto again = take_deck_lock();
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->locked());
}

TEST(DeckLockTest, FallbackFolderAndFileArePrivate) {
  test_support::TempDir tmp;
  const fs::path dir = fallback_in(tmp.path());
  // Asking for the folder also creates it, as the mode check on the next line relies on.
  ASSERT_EQ(deck_lock_dir(env_of("", tmp.path().string())), dir);
  EXPECT_EQ(mode_of(dir), 0700u);

  ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
  ScopedEnv tmpdir("TMPDIR", tmp.path().string());
  // With no umask the file gets exactly the mode the code asks for, so 0600 cannot be owed to the
  // test's surroundings.
  const mode_t old_mask = ::umask(0);
  auto guard = take_deck_lock();
  ::umask(old_mask);
  ASSERT_TRUE(guard);
  EXPECT_TRUE(guard->locked());
  EXPECT_EQ(mode_of(dir / "zarnell-studio-deck.lock"), 0600u);
  EXPECT_EQ(Probe().answer(), "busy");
}

TEST(DeckLockTest, RuntimeFolderIsUsedOnlyWhenPrivate) {
  test_support::TempDir tmp;
  const fs::path run = private_dir(tmp / "run");
  const fs::path open = tmp / "open";
  fs::create_directory(open);
  fs::permissions(open, fs::perms(0755));
  // The target would qualify by itself, so this case is refused only for being a link.
  fs::create_directory_symlink(run, tmp / "link");
  struct Case {
    const char* what;
    std::string runtime;
    fs::path expected;
  };
  const Case cases[] = {
      {"private", run.string(), run},
      {"open to others", open.string(), fallback_in(tmp.path())},
      {"relative", "run", fallback_in(tmp.path())},
      {"a link to a private folder", (tmp / "link").string(), fallback_in(tmp.path())},
      {"missing", (tmp / "none").string(), fallback_in(tmp.path())},
      {"unset", "", fallback_in(tmp.path())},
  };
  for (const Case& c : cases) EXPECT_EQ(deck_lock_dir(env_of(c.runtime, tmp.path().string())), c.expected) << c.what;
}

TEST(DeckLockTest, AFallbackFolderThatFailsItsChecksGivesNoLock) {
  test_support::TempDir tmp;
  const fs::path ours_open = tmp / "ours-open";
  fs::create_directories(fallback_in(ours_open));
  // The folder is the user's own and only its mode is wrong; the loop checks that the mode stays
  // as it was.
  fs::permissions(fallback_in(ours_open), fs::perms(0777));
  const fs::path linked = tmp / "linked";
  fs::create_directory(linked);
  // The link leads to a private folder, so following it would succeed and leave a lock file there,
  // which the last check looks for.
  fs::create_directory_symlink(private_dir(tmp / "elsewhere"), fallback_in(linked));
  struct Case {
    const char* what;
    fs::path tmpdir;
  };
  const Case cases[] = {
      {"open to others", ours_open},
      {"a symbolic link", linked},
      {"temporary folder missing", tmp / "none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(deck_lock_dir(env_of("", c.tmpdir.string())), std::nullopt) << c.what;
    EXPECT_EQ(mode_of(fallback_in(ours_open)), 0777u) << "never tightened";
    ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    ScopedEnv tmpdir("TMPDIR", c.tmpdir.string());
    // A folder that cannot be used must not keep the user from the keypad: the probe goes on
    // without a lock and does not say busy.
    EXPECT_EQ(Probe().answer(), "unlocked") << c.what;
  }
  EXPECT_FALSE(fs::exists(tmp / "elsewhere" / "zarnell-studio-deck.lock"));
}

TEST(DeckLockTest, AnotherUsersFolderIsNotUsed) {
  // Giving a folder to another user takes root, so other runs skip the test.
  if (::getuid() != 0) GTEST_SKIP() << "needs root to make a folder of another user";
  test_support::TempDir tmp;
  // The mode is private, which leaves the owner as the only reason to refuse.
  const fs::path theirs = private_dir(fallback_in(tmp.path()));
  ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
  EXPECT_EQ(deck_lock_dir(env_of("", tmp.path().string())), std::nullopt);
  const fs::path their_runtime = private_dir(tmp / "run");
  ASSERT_EQ(::chown(their_runtime.c_str(), 65534, 65534), 0);
  // Both candidates now belong to someone else: the runtime folder is passed over and the fallback
  // fails too.
  EXPECT_EQ(deck_lock_dir(env_of(their_runtime.string(), tmp.path().string())), std::nullopt);
  const auto guard = take_deck_lock_in(std::nullopt);
  ASSERT_TRUE(guard);
  EXPECT_FALSE(guard->locked());
}

TEST(DeckLockTest, ALinkAtTheLockPathIsNotFollowedAndAFileIsNotChanged) {
  test_support::TempDir tmp;
  const fs::path dir = private_dir(tmp / "run");
  // The link's target does not exist, so an open that followed it would create the file and be
  // noticed below.
  fs::create_symlink(tmp / "target", dir / "zarnell-studio-deck.lock");
  auto guard = take_deck_lock_in(dir);
  ASSERT_TRUE(guard);
  EXPECT_FALSE(guard->locked());
  EXPECT_FALSE(fs::exists(tmp / "target"));

  fs::remove(dir / "zarnell-studio-deck.lock");
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // lock is taken.
  std::ofstream(dir / "zarnell-studio-deck.lock") << "left by someone";
  guard = take_deck_lock_in(dir);
  ASSERT_TRUE(guard);
  EXPECT_TRUE(guard->locked());
  guard.reset();
  // Taking and dropping the lock must neither truncate nor write the file.
  EXPECT_EQ(base::read_file(dir / "zarnell-studio-deck.lock"), "left by someone");
}

}  // namespace
}  // namespace streamdeck
