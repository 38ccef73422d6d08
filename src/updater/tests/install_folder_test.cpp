// An update of a real install folder: the build this test runs in is
// installed into a folder of the test's own, as scripts/install does, and
// updated from a signed package of another install of it (made elsewhere,
// with a file of its own, packed by scripts/update-package). The package's
// folder takes the place of the install, programs and all, and its launcher,
// camera unit and marker name the install, not the folder it was packed from.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <string_view>

#include "base/process.hpp"
#include "test_support/from_program.hpp"
#include "test_support/install_build.hpp"
#include "updater_fixture.hpp"

namespace updater {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::write_text;

constexpr const char* kPrograms[] = {"bin/zarnell-studio", "bin/scenewright", "bin/lensport"};

// What the other install's `program` holds: the updater never runs the programs
// it unpacks, and the sanitizer build's half a gigabyte of them made packing,
// fetching and unpacking most of this test's time.
std::string stand_in(std::string_view program) {
  return "#!/bin/sh\n# the other build's " + std::string(program) + "\n";
}

class InstallFolderUpdate : public testing::UpdaterTest {
 protected:
  fs::path other = dir / "elsewhere/zarnell-zovuzo";

  // The other install is made and packed beside the install: each copies
  // and strips some hundred megabytes of programs.
  void SetUp() override {
    auto other_packed = std::async(std::launch::async, [this] { return make_other_package(); });
    const auto installed = test_support::install_build(ZZ_CMAKE, test_support::from_program(ZZ_BUILD_DIR), install);
    ASSERT_TRUE(installed) << installed.error();
    write_text(install / "share/zarnell-zovuzo/only-in-the-old-install", "old");
    const auto packed = other_packed.get();
    ASSERT_TRUE(packed) << packed.error();
  }

  // The other install with a file of its own and stand-ins for its programs
  // (they keep the install's modes), packed as the release process packs one
  // (a fast gzip level).
  std::expected<void, std::string> make_other_package() {
    const auto installed = test_support::install_build(ZZ_CMAKE, test_support::from_program(ZZ_BUILD_DIR), other);
    if (!installed) return installed;
    write_text(other / "share/zarnell-zovuzo/from-the-other-build", "new");
    for (const char* program : kPrograms) write_text(other / program, stand_in(program));
    auto packer = base::spawn(test_support::from_program(ZZ_SOURCE_DIR) + "/scripts/update-package",
                              {other.string(), package.string(), "1"});
    if (!packer) return std::unexpected("update-package did not start: " + packer.error());
    if (const auto code = packer->wait(); code != 0)
      return std::unexpected("update-package ended with " + (code ? std::to_string(*code) : std::string("a signal")));
    return {};
  }
};

TEST_F(InstallFolderUpdate, TheOtherBuildTakesThePlaceOfTheInstallAndNamesIt) {
  publish("0.3.0", pair.sign(package, comment("0.3.0")), read_text(package));
  const auto installed = install_update();
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(*installed, Installed::Restarting);

  EXPECT_EQ(read_text(install / "share/zarnell-zovuzo/from-the-other-build"), "new");
  EXPECT_FALSE(fs::exists(install / "share/zarnell-zovuzo/only-in-the-old-install"));
  for (const char* program : kPrograms) {
    EXPECT_EQ(read_text(install / program), stand_in(program)) << "the package's " << program;
    EXPECT_EQ(fs::status(install / program).permissions() & fs::perms::owner_exec, fs::perms::owner_exec) << program;
  }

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
