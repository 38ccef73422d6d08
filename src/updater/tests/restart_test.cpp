// The real restart road: after the install folder was swapped, the shell
// starts the program at the path it was started from, which now holds the new
// program (not the old one that /proc/self/exe still names).
#include <gtest/gtest.h>

#include "base/process.hpp"
#include "packages.hpp"
#include "testing/temp_dir.hpp"

namespace updater {
namespace {

namespace fs = std::filesystem;

TEST(RestartTest, TheSwappedInProgramIsStarted) {
  zz_testing::TempDir dir;
  for (const char* which : {"old", "new"}) {
    const fs::path folder = dir / which;
    testing::make_install(folder, which);
    fs::copy_file(ZZ_RESTART_HELPER, folder / "bin/zarnell-studio", fs::copy_options::overwrite_existing);
  }
  const fs::path log = dir / "log";
  auto child = base::spawn((dir / "old/bin/zarnell-studio").string(), {log.string(), (dir / "new").string()});
  ASSERT_TRUE(child) << child.error();
  EXPECT_EQ(child->wait(), 0);
  EXPECT_EQ(testing::read_text(log), "old\nnew\n");
  EXPECT_EQ(testing::read_text(dir / "old/which"), "new");
  EXPECT_FALSE(fs::exists(dir / "new"));
}

}  // namespace
}  // namespace updater
