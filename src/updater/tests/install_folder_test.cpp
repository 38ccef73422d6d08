// An update of a real install folder: the build this test runs in is
// installed into a folder of the test's own, as scripts/install does, and
// updated from a signed package of another install of it (made elsewhere,
// with a file of its own, packed by scripts/update-package). The package's
// folder takes the place of the install, and its launcher, camera unit and
// marker name the install, not the folder it was packed from.
#include <gtest/gtest.h>

#include <future>

#include "base/process.hpp"
#include "test_support/install_build.hpp"
#include "updater_fixture.hpp"

namespace updater {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::write_text;

class InstallFolderUpdate : public testing::UpdaterTest {
 protected:
  fs::path other = dir / "elsewhere/zarnell-zovuzo";

  // The two installs go side by side: each copies and strips some hundred
  // megabytes of programs.
  void SetUp() override {
    auto other_installed =
        std::async(std::launch::async, [this] { return test_support::install_build(ZZ_CMAKE, ZZ_BUILD_DIR, other); });
    const auto installed = test_support::install_build(ZZ_CMAKE, ZZ_BUILD_DIR, install);
    ASSERT_TRUE(installed) << installed.error();
    const auto installed_other = other_installed.get();
    ASSERT_TRUE(installed_other) << installed_other.error();
    write_text(install / "share/zarnell-zovuzo/only-in-the-old-install", "old");
    write_text(other / "share/zarnell-zovuzo/from-the-other-build", "new");
  }

  // The other install packed as the release process packs one (a fast gzip level).
  void pack_other() {
    auto packer = base::spawn(ZZ_SOURCE_DIR "/scripts/update-package", {other.string(), package.string(), "1"});
    ASSERT_TRUE(packer) << packer.error();
    ASSERT_EQ(packer->wait(), 0);
  }
};

TEST_F(InstallFolderUpdate, TheOtherBuildTakesThePlaceOfTheInstallAndNamesIt) {
  pack_other();
  publish("0.3.0", pair.sign(package, comment("0.3.0")), read_text(package));
  const auto installed = install_update();
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(*installed, Installed::Restarting);

  EXPECT_EQ(read_text(install / "share/zarnell-zovuzo/from-the-other-build"), "new");
  EXPECT_FALSE(fs::exists(install / "share/zarnell-zovuzo/only-in-the-old-install"));
  for (const char* program : {"bin/zarnell-studio", "bin/scenewright", "bin/lensport"})
    EXPECT_EQ(fs::status(install / program).permissions() & fs::perms::owner_exec, fs::perms::owner_exec) << program;

  const std::string folder = install.string();
  const std::string desktop = read_text(install / "share/applications/app.zarnell.studio.desktop");
  EXPECT_NE(desktop.find("Exec=\"" + folder + "/bin/zarnell-studio\"\n"), std::string::npos) << desktop;
  EXPECT_EQ(desktop.find(other.string()), std::string::npos) << desktop;
  const std::string unit = read_text(install / "lib/systemd/user/zarnell-camera.service");
  EXPECT_NE(unit.find("ExecStart=\"" + folder + "/bin/lensport\"\n"), std::string::npos) << unit;
  EXPECT_NE(read_text(install / "zarnell-install").find("\nprefix=" + folder + "\n"), std::string::npos);
  expect_nothing_left_beside();
}

}  // namespace
}  // namespace updater
