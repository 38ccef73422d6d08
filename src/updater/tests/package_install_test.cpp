// An install the Debian package made is updated through its package manager:
// the newer Debian package, offered beside the install-folder package, is
// downloaded, checked like every update and handed to a stand-in package
// manager that notes what it was given; the install folder itself is never
// touched by the updater.
#include <gtest/gtest.h>

#include "updater/package_install.hpp"
#include "updater_fixture.hpp"

namespace updater {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::write_text;

// Used for both the address in the description and the route that serves it, so the two cannot
// drift apart.
constexpr const char* kDebPath = "/packages/zarnell-zovuzo_0.3.0_amd64.deb";
// Not a package that could be installed: the tests only sign these bytes, serve them and compare
// what arrives.
constexpr const char* kDebBytes = "!<arch>\ndebian-binary   a signed Debian package\n";

// Turns the base fixture's install into one the Debian package made. A test chooses what the
// service offers with publish_deb and how the package manager ends with manager(), then runs
// install_update and looks at `handed`, `restarts` and the log.
class PackageInstallTest : public testing::UpdaterTest {
 protected:
  // The file that gets signed; the bytes the service sends are given to publish_deb separately, so
  // the two can be made to differ.
  fs::path deb = dir / "new.deb";
  fs::path handed = dir / "handed";  // what the stand-in was given: its arguments, then the file's bytes

  void SetUp() override {
    UpdaterTest::SetUp();
    // As the Debian package lays it out: the package marker, not the updater's.
    fs::remove(install / "zarnell-install");
    write_text(install / "zarnell-package", "# made by the package manager\nmanager=deb\npackage=zarnell-zovuzo\n");
    write_text(deb, kDebBytes);
    // Success is the default; a test that needs another ending calls manager() again.
    manager("exit 0");
  }

  // The stand-in package manager: notes its arguments and the package's bytes, then runs `then`.
  void manager(const std::string& then) {
    const fs::path script = dir / "package-manager";
    // "$*" puts all arguments on one line, and the empty loop leaves `last` holding the final
    // argument, the package's path. The first write replaces the notes of an earlier run and the
    // second appends the bytes. `then` comes last so that its exit status is the script's own.
    write_text(script, "#!/bin/sh\nprintf '%s\\n' \"$*\" > '" + handed.string() + "'\n" + "for last; do :; done\ncat \"$last\" >> '" +
                           handed.string() + "'\n" + then + "\n");
    fs::permissions(script, fs::perms::owner_all);
    // Only the leading arguments: the updater adds the path of the downloaded package after them.
    package_installer = {script.string(), "install", "--yes"};
  }

  // The description with the Debian package signed with `comment`, served with `bytes`.
  void publish_deb(const std::string& comment, const std::string& bytes, const testing::KeyPair* by = nullptr) {
    testing::write_package(package, testing::install_entries("new"));
    // Signs the `deb` file whatever `bytes` says, so other bytes give a signature that does not
    // match. Without `by` the fixture's own pair signs.
    const std::string deb_signature = (by ? by : &pair)->sign(deb, comment);
    // The install-folder package is described with a valid signature too, so a test can tell that
    // it was left aside by choice. `this->` is needed because the parameter `comment` hides the
    // member function.
    const std::string text = R"({"version":"0.3.0","url":"https://)" + std::string(testing::kHost) + testing::kPackagePath +
                             R"(","signature":)" + testing::json_text(pair.sign(package, this->comment("0.3.0"))) +
                             R"(,"deb":{"url":"https://)" + testing::kHost + kDebPath + R"(","signature":)" +
                             testing::json_text(deb_signature) + "}}";
    // The handlers capture their text by value, since they answer requests after this function has
    // returned.
    service.route(testing::kHost, testing::kDescriptionPath,
                  [text](auto&, auto& response) { response.set_content(text, "application/json"); });
    service.route(testing::kHost, kDebPath,
                  [bytes](auto&, auto& response) { response.set_content(bytes, "application/octet-stream"); });
  }
  // The ending sets a Debian package's signature apart from an install-folder package's: the same
  // comment without it is refused below.
  std::string deb_comment() const { return comment("0.3.0") + " deb"; }
};

// The answer is worked out from the program's path: the install is the folder above bin/, and its
// marker must name both the deb manager and a package.
TEST_F(PackageInstallTest, TheMarkerSaysWhichInstallsThePackageManagerMade) {
  EXPECT_EQ(package_install_of(install / "bin/zarnell-studio")->package, "zarnell-zovuzo");
  EXPECT_EQ(package_install_of(install / "bin/zarnell-studio")->folder, install);
  struct Case {
    std::string name;
    std::string marker;
  };
  // "manager=debian" begins with the accepted line, so comparing only the start of the line would
  // wrongly take it.
  for (const Case& c : std::vector<Case>{{"another manager", "manager=rpm\npackage=zarnell-zovuzo\n"},
                                         {"no package name", "manager=deb\n"},
                                         {"a line that only begins so", "manager=debian\npackage=zarnell-zovuzo\n"}}) {
    SCOPED_TRACE(c.name);
    write_text(install / "zarnell-package", c.marker);
    EXPECT_FALSE(package_install_of(install / "bin/zarnell-studio"));
  }
  EXPECT_FALSE(package_install_of(dir / "zarnell-studio")) << "a program outside a bin/ folder";
}

TEST_F(PackageInstallTest, TheCheckStillOffersTheNewerVersion) {
  publish_deb(deb_comment(), kDebBytes);
  EXPECT_EQ(run(update_check(studio())), "0.3.0");

  // Only the Debian address lacks https, so the error has to come from that part of the
  // description.
  const std::string plain = R"({"version":"0.3.0","url":"https://a.example/p","signature":"","deb":{"url":"http://a.example/d.deb","signature":""}})";
  service.route(testing::kHost, testing::kDescriptionPath,
                [plain](auto&, auto& response) { response.set_content(plain, "application/json"); });
  test_support::capture_log();
  // A failed check looks like "no update" to the caller; the reason is found only in the log.
  EXPECT_EQ(run(update_check(studio())), std::nullopt);
  EXPECT_EQ(test_support::captured_log(), "update check failed: the update's Debian package address is not https\n");
}

TEST_F(PackageInstallTest, TheSignedPackageGoesToThePackageManagerAndTheStudioRestarts) {
  publish_deb(deb_comment(), kDebBytes);
  const auto installed = install_update();
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(*installed, Installed::Restarting);
  EXPECT_EQ(restarts, 1);

  // The first line holds the arguments and everything after it the package's bytes, which contain
  // newlines themselves, so the split is at the first one.
  const std::string given = read_text(handed);
  const std::string arguments = given.substr(0, given.find('\n'));
  ASSERT_TRUE(arguments.starts_with("install --yes /")) << arguments;
  // The name is not the one in the download address, which ends in "_0.3.0_amd64.deb".
  EXPECT_TRUE(arguments.ends_with("/zarnell-zovuzo_0.3.0.deb")) << "apt takes a local package by a .deb path";
  EXPECT_EQ(given.substr(given.find('\n') + 1), kDebBytes) << "the bytes whose signature was checked";
  // Dropping the 14 characters of "install --yes " leaves the path; the assertion on the start of
  // the arguments makes the cut valid.
  EXPECT_FALSE(fs::exists(arguments.substr(std::string("install --yes ").size()))) << "the download is removed";

  // The offered install-folder package holds "new" in this file, so unpacking it would show here.
  EXPECT_EQ(read_text(install / "which"), "old") << "the package manager's files are left to it";
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 100);
  EXPECT_EQ(log.take(),
            "update install start version=0.3.0\nupdate install downloaded\nexit path=update-restart version=0.3.0\n");
  const auto seen = service.seen();
  EXPECT_TRUE(std::none_of(seen.begin(), seen.end(), [](const auto& r) { return r.target == testing::kPackagePath; }))
      << "the install-folder package is not fetched";
}

// The package manager is never given a package that does not check out, and
// nothing is installed or restarted.
TEST_F(PackageInstallTest, RefusedPackagesNeverReachThePackageManager) {
  fs::create_directories(dir / "other");
  const testing::KeyPair other(dir / "other");
  struct Case {
    std::string name;
    // Run inside the loop, just before the case's own install, because each case changes what the
    // same service answers.
    std::function<void()> publish;
    std::string error;  // the start of the error
  };
  const std::vector<Case> cases = {
      {"no Debian package offered",
       [&] { publish_package(testing::install_entries("new"), "0.3.0", "0.3.0"); },
       install.string() + " was installed by the zarnell-zovuzo package, and the update service offers no Debian package "
                          "of version 0.3.0; update it with the system's package manager"},
      {"signed as an install-folder package", [&] { publish_deb(comment("0.3.0"), kDebBytes); },
       "the update's signed comment \"" + comment("0.3.0") + "\" does not name version 0.3.0 for " + this_target() +
           " as a Debian package"},
      {"another key", [&] { publish_deb(deb_comment(), kDebBytes, &other); }, "the update is signed with another key"},
      {"one byte changed",
       [&] {
         std::string bytes = kDebBytes;
         // Turns the 'r' of "!<arch>" into 's' while the signature still covers the unchanged
         // file.
         bytes[3] ^= 1;
         publish_deb(deb_comment(), bytes);
       },
       "the update's signature does not match its package"},
      {"package missing",
       [&] {
         publish_deb(deb_comment(), kDebBytes);
         // Must follow publish_deb, which sets this route to a good answer; the description stays
         // valid and only the download fails.
         service.route(testing::kHost, kDebPath, [](auto&, auto& response) { response.status = 404; });
       },
       "the update download answered with status 404"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.publish();
    // Drops what earlier rounds logged, so the search below sees this case alone.
    log.take();
    const auto installed = install_update();
    ASSERT_FALSE(installed);
    EXPECT_TRUE(installed.error().starts_with(c.error)) << installed.error();
    EXPECT_NE(log.take().find("update install failed stage=install error=" + c.error), std::string::npos);
    // Nothing clears `handed` or `restarts` between cases, so a slip in any round shows from then
    // on.
    EXPECT_FALSE(fs::exists(handed));
    EXPECT_EQ(restarts, 0);
  }
}

// What the package manager says when it does not install is the answer.
TEST_F(PackageInstallTest, APackageManagerThatDoesNotInstallIsAnsweredInItsWords) {
  struct Case {
    std::string name;
    std::string then;
    std::string error;
  };
  // The first case picks the "E:" line from between a warning and a later line. Status 126 gets a
  // wording of its own, and a silent failure ends at the status, without a colon.
  const std::vector<Case> cases = {
      {"apt refuses",
       "echo 'W: something minor' >&2; echo 'E: Unmet dependencies. Try apt --fix-broken install.' >&2; "
       "echo 'a last line' >&2; exit 100",
       "the package manager did not install the update (exit status 100): E: Unmet dependencies. Try apt "
       "--fix-broken install."},
      {"password prompt dismissed", "echo 'Error executing command as another user: Request dismissed' >&2; exit 126",
       "the update was not installed: the system did not allow the package manager to run: Error executing command as "
       "another user: Request dismissed"},
      {"silent failure", "exit 3", "the package manager did not install the update (exit status 3)"},
  };
  // Published once for all cases, since only the package manager's behaviour changes.
  publish_deb(deb_comment(), kDebBytes);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    manager(c.then);
    const auto installed = install_update();
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error(), c.error);
    EXPECT_EQ(restarts, 0);
  }
  // Here nothing can be started, so there is no exit status to report; only the start of the error
  // is compared, up to where the reason follows.
  package_installer = {(dir / "no-such-program").string()};
  const auto installed = install_update();
  ASSERT_FALSE(installed);
  EXPECT_TRUE(installed.error().starts_with("cannot start the package manager (" + (dir / "no-such-program").string() + "): "))
      << installed.error();
}

}  // namespace
}  // namespace updater
