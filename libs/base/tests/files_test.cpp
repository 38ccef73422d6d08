/*
 * Exercises file saving on a real temporary folder: atomic replacement, the clearing of
 * temporaries left by killed saves, moving broken files aside and making private folders. A save
 * works through a temporary beside its target, held under flock and then renamed over it, and the
 * lock is what tells a live writer from a dead one. To get a truly abandoned temporary, a forked
 * child is killed while holding its lock. Counting the folder's entries shows leftovers that
 * checks by name would miss.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/files.hpp"
#include "test_support/temp_dir.hpp"

namespace base {
namespace {
namespace fs = std::filesystem;

// Gives each test a fresh folder. dir_ refers into temp_, so temp_ must stay declared before it.
class TempFolder : public ::testing::Test {
 protected:
  std::size_t entries() { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {})); }
  test_support::TempDir temp_;
  const fs::path& dir_ = temp_.path();
};

TEST_F(TempFolder, AtomicWriteReplacesAndKeepsTheMode) {
  const fs::path target = dir_ / "setup.json";
  std::ofstream(target) << "old";
  // 0640 differs from the 0600 that a new file gets, so a mode that was not carried over would
  // show.
  fs::permissions(target, fs::perms(0640));
  ASSERT_TRUE(write_file_atomic(target, "new"));
  EXPECT_EQ(read_file(target), "new");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640));
  EXPECT_EQ(entries(), 1u) << "no temporary left behind";
}

TEST_F(TempFolder, AtomicWriteCreatesNewFilesPrivate) {
  const fs::path target = dir_ / "fresh.json";
  ASSERT_TRUE(write_file_atomic(target, "{}"));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0600));
}

TEST_F(TempFolder, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  const fs::path target = dir_ / "blocked";
  fs::create_directory(target);  // renaming a file over a folder fails
  std::ofstream(target / "inside") << "kept";
  auto result = write_file_atomic(target, "new");
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("rename"), std::string::npos) << result.error();
  EXPECT_EQ(read_file(target / "inside"), "kept");
  EXPECT_EQ(entries(), 1u);

  // Here the temporary itself cannot be made, so the error names the create step and not the
  // rename.
  auto missing = write_file_atomic(dir_ / "no-such-folder" / "x", "data");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("create"), std::string::npos);
}

// Writes half a temporary of `target` under its lock, as a save does, and is
// killed there; the kill lets go of the lock but leaves the file.
void killed_half_way(const fs::path& temporary) {
  // The child sends one byte through this pipe once the file is locked and half written, so the
  // parent does not kill it too early.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(fd, "{\"ha", 4) != 4) _exit(1);
    (void)::write(ready[1], "x", 1);
    pause();
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ::kill(child, SIGKILL);
  // Reaping the child makes sure it has ended, and so that its lock is gone, before the caller
  // looks at the file.
  int status = 0;
  ::waitpid(child, &status, 0);
}

TEST_F(TempFolder, TheNextSaveRemovesTemporariesOfKilledSavesOnly) {
  const fs::path target = dir_ / "setup.json";
  // Temporaries are named after their target, with a leading dot and a ".tmp-" suffix. The first
  // two names belong to setup.json and the third to windows.json, which a save of setup.json must
  // leave alone.
  const fs::path killed = dir_ / ".setup.json.tmp-00000000deadbeef";
  const fs::path at_work = dir_ / ".setup.json.tmp-00000000feedface";
  const fs::path other_file = dir_ / ".windows.json.tmp-0000000012345678";
  killed_half_way(killed);
  ASSERT_TRUE(fs::exists(killed));
  // A writer beside this one, still at work on its temporary.
  const int held = ::open(at_work.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  // A flock belongs to the open file and not to the process, so this lock also holds against a
  // second open made by this same process.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  std::ofstream(other_file) << "{";

  ASSERT_TRUE(write_file_atomic(target, "{}"));
  EXPECT_EQ(read_file(target), "{}");
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_TRUE(fs::exists(at_work));
  EXPECT_TRUE(fs::exists(other_file));
  ::close(held);
  EXPECT_EQ(remove_stale_temporaries(target), 1u) << "once its writer is gone";
  // What remains is setup.json and the temporary of windows.json.
  EXPECT_EQ(entries(), 2u);
}

TEST_F(TempFolder, MoveAsideKeepsTheNewestThree) {
  const fs::path target = dir_ / "mixer.json";
  EXPECT_EQ(move_aside(target), std::nullopt) << "nothing to move";
  for (int i = 0; i < 5; ++i) {
    std::ofstream(target) << "broken " << i;
    auto aside = move_aside(target);
    ASSERT_TRUE(aside);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(aside->filename().string().starts_with("mixer.json.bad-"));
    usleep(2000);  // distinct millisecond stamps
  }
  // Five files were moved aside and the target itself is gone each time, so the three entries are
  // all set-aside copies.
  EXPECT_EQ(entries(), 3u);
}

TEST_F(TempFolder, PrivateFoldersAre0700) {
  const fs::path nested = dir_ / "a" / "b";
  ASSERT_TRUE(create_private_dirs(nested));
  // The parent made on the way must be as private as the folder asked for.
  EXPECT_EQ(fs::status(dir_ / "a").permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(nested).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(create_private_dirs(nested)) << "existing folders are fine";
}

}  // namespace
}  // namespace base
