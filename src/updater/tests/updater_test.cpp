// The two commands with the real updater against a loopback https update
// service: packages signed at test time, installed into a temporary install
// folder, with a fake restart.
#include <gtest/gtest.h>

#include "updater_fixture.hpp"

namespace updater {
namespace {

namespace fs = std::filesystem;
using testing::Entry;
using testing::UpdaterTest;
using testing::read_text;
using testing::kDescriptionPath;
using testing::kHost;
using testing::kPackagePath;
using testing::description;

TEST_F(UpdaterTest, InstallsASignedPackageAndRestarts) {
  publish_package(testing::install_entries("new"), "0.3.0", "0.3.0");
  const auto installed = install_update();
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(*installed, Installed::Restarting);
  EXPECT_EQ(read_text(install / "which"), "new");
  EXPECT_EQ(read_text(install / "bin/which"), "new");
  EXPECT_EQ(restarts, 1);
  // This must stop the test on failure, as back() on an empty vector is undefined. Earlier entries
  // may be empty optionals, so only the last one is held to a number.
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 100);
  // The whole log is compared, so an extra line or another order fails too.
  EXPECT_EQ(log.take(),
            "update install start version=0.3.0\nupdate install downloaded\nexit path=update-restart version=0.3.0\n");
  expect_nothing_left_beside();
  const auto seen = service.seen();
  ASSERT_FALSE(seen.empty());
  // The endpoint is configured with a {{target}} placeholder; the first request seen shows that it
  // was filled in before the service was asked.
  EXPECT_EQ(seen.front().target, std::string(kDescriptionPath) + "?target=" + this_target());
}

// The package's launcher was written for the folder it was packed from; once
// in place it names the install it replaced, and so does its marker.
TEST_F(UpdaterTest, APackageInstalledElsewhereIsRepointedAtTheInstall) {
  auto entries = testing::install_entries("new");
  // The stock marker is taken out first, so that the package holds a single entry of that name.
  std::erase_if(entries, [](const Entry& e) { return e.name == "zarnell-install"; });
  // `prefix` is the folder the package was made for, and `prefixed` names a file in which that
  // folder is to be replaced. share/other below holds the same path but is not named, so it must
  // come through unchanged.
  entries.push_back({Entry::File, "zarnell-install", "# marker\nprefix=/opt/zz\nprefixed=share/app.desktop\n"});
  entries.push_back({Entry::Folder, "share", "", 0755});
  entries.push_back({Entry::File, "share/app.desktop", "Exec=\"/opt/zz/bin/zarnell-studio\"\nTryExec=/opt/zz/bin/x\n"});
  entries.push_back({Entry::File, "share/other", "/opt/zz stays"});
  publish_package(entries, "0.3.0", "0.3.0");
  const auto installed = install_update();
  ASSERT_TRUE(installed) << installed.error();
  const std::string folder = install.string();
  // Both places in the file are rewritten, not just the first: with the install at /a/install,
  // /opt/zz/bin/x becomes /a/install/bin/x. The name written is that of the final folder, not of
  // one used on the way there.
  EXPECT_EQ(read_text(install / "share/app.desktop"),
            "Exec=\"" + folder + "/bin/zarnell-studio\"\nTryExec=" + folder + "/bin/x\n");
  EXPECT_EQ(read_text(install / "zarnell-install"), "# marker\nprefix=" + folder + "\nprefixed=share/app.desktop\n");
  EXPECT_EQ(read_text(install / "share/other"), "/opt/zz stays") << "only the files the marker names";
  expect_nothing_left_beside();
}

// Each refusal keeps the studio running and the installed folder as it was.
TEST_F(UpdaterTest, RefusedPackagesLeaveTheInstallUntouched) {
  const auto good = testing::install_entries("new");
  // Works on a copy, so an entry added for one case never shows up in another. The lambdas in the
  // table hold references to these locals and run later in this same test.
  auto with = [&](Entry extra) {
    auto entries = good;
    entries.push_back(std::move(extra));
    return entries;
  };
  auto naming_a_missing_file = good;
  std::erase_if(naming_a_missing_file, [](const Entry& e) { return e.name == "zarnell-install"; });
  naming_a_missing_file.push_back({Entry::File, "zarnell-install", "prefix=/opt/zz\nprefixed=share/gone.desktop\n"});
  auto without_marker = good;
  std::erase_if(without_marker, [](const Entry& e) { return e.name == "zarnell-install"; });
  // The second pair needs a folder of its own: KeyPair always writes key.pub and key.sec and lets
  // minisign overwrite them, so in `dir` it would replace the fixture's pair.
  fs::create_directories(dir / "other");
  const testing::KeyPair other(dir / "other");

  struct Case {
    std::string name;
    // Publishing is put off until the case runs, because the cases share one package file and the
    // same addresses on the service; done while the table is built, the last case would overwrite
    // the others.
    std::function<void()> publish;
    std::string error;  // the start of the error
  };
  const std::vector<Case> cases = {
      {"another key",
       [&] {
         // Package, version and comment all fit together here, which leaves the key as the only
         // reason to refuse.
         testing::write_package(package, good);
         publish("0.3.0", other.sign(package, comment("0.3.0")), read_text(package));
       },
       "the update is signed with another key"},
      {"one byte changed",
       [&] {
         // sign() reads the package file, which stays whole, while the changed copy is what gets
         // served. Flipping a bit with ^= changes the byte whatever its value was.
         testing::write_package(package, good);
         std::string bytes = read_text(package);
         bytes[bytes.size() / 2] ^= 1;
         publish("0.3.0", pair.sign(package, comment("0.3.0")), bytes);
       },
       "the update's signature does not match its package"},
      {"changed trusted comment",
       [&] {
         // The offered version is changed along with the comment, so the two still agree and only
         // the signature over the comment can give the change away.
         testing::write_package(package, good);
         std::string signature = pair.sign(package, comment("0.3.0"));
         signature.replace(signature.find("0.3.0"), 5, "0.3.1");
         publish("0.3.1", signature, read_text(package));
       },
       "the update signature's trusted comment is not signed"},
      {"signed for another version", [&] { publish_package(good, "0.3.0", "0.2.1"); },
       "the update's signed comment \"zarnell-studio 0.2.1"},
      {"dot-dot name", [&] { publish_package(with({Entry::File, "../x", "x"}), "0.3.0", "0.3.0"); },
       "the update package holds a name outside its folder: ../x"},
      {"absolute name", [&] { publish_package(with({Entry::File, "/tmp/zz-abs", "x"}), "0.3.0", "0.3.0"); },
       "the update package holds a name outside its folder: /tmp/zz-abs"},
      {"link leading out", [&] { publish_package(with({Entry::Link, "bin/out", "../../x"}), "0.3.0", "0.3.0"); },
       "the update package holds a link leading out of it: bin/out"},
      {"no marker", [&] { publish_package(without_marker, "0.3.0", "0.3.0"); },
       "the update package holds no zarnell-install file"},
      {"marker naming a missing file", [&] { publish_package(naming_a_missing_file, "0.3.0", "0.3.0"); },
       "the update package's zarnell-install names a file it does not hold: share/gone.desktop"},
      {"package missing",
       [&] {
         // The description stays valid and only the package's route is replaced, so the failure
         // comes from the download and not from the check before it. The redirect case below does
         // the same.
         publish_package(good, "0.3.0", "0.3.0");
         service.route(kHost, kPackagePath, [](auto&, auto& response) { response.status = 404; });
       },
       "the update download answered with status 404"},
      {"package redirected to http",
       [&] {
         publish_package(good, "0.3.0", "0.3.0");
         service.route(kHost, kPackagePath,
                       [](auto&, auto& response) { response.set_redirect("http://elsewhere.example/p.tar.gz"); });
       },
       "the update download redirected to an address that is not https"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.publish();
    // Drops whatever was logged up to here, so that the next take() holds only what this install
    // logs.
    log.take();
    const auto installed = install_update();
    ASSERT_FALSE(installed);
    // Only the start is compared, since some messages go on with details: the one for a wrong
    // version is cut in the table right after 0.2.1, before the target.
    EXPECT_TRUE(installed.error().starts_with(c.error)) << installed.error();
    EXPECT_NE(log.take().find("update install failed stage=install error=" + c.error), std::string::npos);
    EXPECT_EQ(read_text(install / "which"), "old");
    // The counter is shared by all cases and never reset, so a restart in any of them would show
    // here.
    EXPECT_EQ(restarts, 0);
    expect_nothing_left_beside();
  }
  EXPECT_FALSE(fs::exists("/tmp/zz-abs"));
  // A "../x" entry would land here if it were unpacked in a folder beside the install.
  EXPECT_FALSE(fs::exists(dir / "x"));
}

TEST_F(UpdaterTest, OnlyTheStudiosOwnInstallFolderIsReplaced) {
  publish_package(testing::install_entries("new"), "0.3.0", "0.3.0");
  // The package is good and keeps its marker; it is the installed copy that loses its own, so the
  // refusal must come from the folder to be replaced.
  fs::remove(install / "zarnell-install");
  const auto installed = install_update();
  ASSERT_FALSE(installed);
  EXPECT_NE(installed.error().find("is not a Zarnell Zovuzo install folder"), std::string::npos);
  EXPECT_EQ(read_text(install / "which"), "old");
  EXPECT_EQ(restarts, 0);
}

TEST_F(UpdaterTest, StagesOfFailureAndNothingToInstall) {
  struct Case {
    std::string name;
    std::string running;
    std::string key;
    std::function<void(httplib::Response&)> answer;
    std::string log;  // the one line logged
    std::optional<std::string> error;  // none: null answer
  };
  // The package address is only a filler: every case below ends at setup or at the check, before a
  // download. The version is captured by value because the returned lambda outlives this call.
  const auto published = [](std::string version) {
    return [version](httplib::Response& r) { r.set_content(description(version, "https://x.example/p", ""), "a/b"); };
  };
  // Version 0.1.0 counts as unstamped. Without a key it still fails at setup, but with one it
  // gives a successful answer of nothing and no log line at all. The table copies the fixture's
  // `key` now, before the loop starts to overwrite that member.
  const std::vector<Case> cases = {
      {"bad key", "0.2.0", "bm90IGEga2V5", published("0.3.0"),
       "update install failed stage=setup error=the update public key is not a minisign public-key file\n",
       "the update public key is not a minisign public-key file"},
      {"no key, unstamped", "0.1.0", "", published("0.3.0"),
       "update install failed stage=setup error=this build has no update public key, so it cannot update itself\n",
       "this build has no update public key, so it cannot update itself"},
      {"unstamped", "0.1.0", key, published("0.3.0"), "", std::nullopt},
      {"check fails", "0.2.0", key, [](httplib::Response& r) { r.status = 500; },
       "update install failed stage=check error=the update service answered with status 500\n",
       "the update service answered with status 500"},
      {"no update", "0.2.0", key, [](httplib::Response& r) { r.status = 204; },
       "update install skipped reason=no-update\n", std::nullopt},
      {"same version", "0.2.0", key, published("0.2.0"), "update install skipped reason=no-update\n", std::nullopt},
      {"older version", "0.2.0", key, published("0.1.9"), "update install skipped reason=no-update\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // studio() reads `running` and `key` when it is called, so both must be set before
    // install_update().
    running = c.running;
    key = c.key;
    service.route(kHost, kDescriptionPath, [&c](auto&, httplib::Response& r) { c.answer(r); });
    // The service keeps the requests of earlier cases, so only the growth of this count says
    // anything about the current one.
    const std::size_t requests = service.seen().size();
    const auto installed = install_update();
    if (c.error) {
      ASSERT_FALSE(installed);
      EXPECT_EQ(installed.error(), *c.error);
    } else {
      ASSERT_TRUE(installed) << installed.error();
      EXPECT_EQ(*installed, Installed::Nothing);
    }
    EXPECT_EQ(log.take(), c.log);
    if (running == "0.1.0") {
      EXPECT_EQ(service.seen().size(), requests);  // unstamped: the service is never asked
    }
  }
}

TEST_F(UpdaterTest, CheckAnswersTheOfferedVersionAndReportsFailuresOnStandardErrorOnly) {
  struct Case {
    std::string name;
    std::string running;
    std::string endpoint;
    std::function<void(httplib::Response&)> answer;
    std::optional<std::string> offered;
    std::string logged_line;
  };
  const auto published = [](std::string version, std::string url = "https://x.example/p") {
    return [version, url](httplib::Response& r) { r.set_content(description(version, url, ""), "a/b"); };
  };
  // The loop assigns to the `endpoint` member, so its original value is kept here for the table.
  const std::string https_endpoint = endpoint;
  // "0.10.0" and "0.9.0" would sort the other way round as text, so the first two cases hold only
  // if 10 is compared with 2 and with 9 as a number. The oversized answer is 65 * 1024 + 2 = 66562
  // bytes, above the limit of 65536; its leading spaces are legal in JSON, so the size is what
  // gets reported.
  const std::vector<Case> cases = {
      {"newer", "0.2.0", https_endpoint, published("0.10.0"), "0.10.0", ""},
      {"older by number", "0.10.0", https_endpoint, published("0.9.0"), std::nullopt, ""},
      {"unstamped", "0.1.0", https_endpoint, published("0.3.0"), std::nullopt, ""},
      {"http endpoint", "0.2.0", "http://elsewhere.example/latest.json", published("0.3.0"), std::nullopt,
       "update check failed: the update endpoint is not https: http://elsewhere.example/latest.json\n"},
      {"http package address", "0.2.0", https_endpoint, published("0.3.0", "http://elsewhere.example/p"),
       std::nullopt, "update check failed: the update's address is not https\n"},
      {"redirect to http", "0.2.0", https_endpoint,
       [](httplib::Response& r) { r.set_redirect("http://elsewhere.example/latest.json"); }, std::nullopt,
       "update check failed: the update service redirected to an address that is not https\n"},
      {"not a description", "0.2.0", https_endpoint, [](httplib::Response& r) { r.set_content("[]", "a/b"); },
       std::nullopt, "update check failed: the update description is invalid: "},
      {"bad offered version", "0.2.0", https_endpoint, published("0.3"), std::nullopt,
       "update check failed: the offered version 0.3 is not three numbers\n"},
      {"description over 64 KiB", "0.2.0", https_endpoint,
       [](httplib::Response& r) { r.set_content(std::string(65 * 1024, ' ') + "{}", "a/b"); }, std::nullopt,
       "update check failed: the update description is larger than 64 KiB\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    running = c.running;
    endpoint = c.endpoint;
    service.route(kHost, "/latest.json", [&c](auto&, httplib::Response& r) { c.answer(r); });
    service.route(kHost, kDescriptionPath, [&c](auto&, httplib::Response& r) { c.answer(r); });
    const std::size_t requests = service.seen().size();
    test_support::capture_log();
    const auto offered = run(update_check(studio()));
    const std::string logged = test_support::captured_log();
    // A failed check and the lack of an update both answer with no version; only the logged line
    // tells them apart.
    EXPECT_EQ(offered, c.offered);
    EXPECT_TRUE(logged.starts_with(c.logged_line)) << logged;
    // Any text starts with an empty string, so the check above proves nothing for the quiet cases
    // and they need this one.
    if (c.logged_line.empty()) {
      EXPECT_EQ(logged, "");
    }
    EXPECT_EQ(log.take(), logged) << "one line, in the log";
    if (running == "0.1.0") {
      EXPECT_EQ(service.seen().size(), requests);
    }
  }
}

// A fake updater whose check fails with a long error: the log keeps 300
// characters (not bytes), the page gets all of it.
TEST(InstallFailedTest, TheLogCutsTheErrorTheAnswerKeepsIt) {
  test_support::LogLines log;
  std::string error;
  for (int i = 0; i < 250; ++i) error += i % 2 ? "é" : "e";  // 250 characters, 375 bytes
  error += std::string(250, 'x');                           // 500 characters
  EXPECT_EQ(install_failed("check", error), error);
  const std::string logged = log.take();
  // In UTF-8 "é" takes two bytes, so the first 250 characters are 125 + 2 * 125 = 375 bytes, and
  // 50 of the x's bring the text to 300 characters in 425 bytes. A cut at 300 bytes would keep
  // only 200 characters.
  const std::string kept = error.substr(0, 375 + 50);
  EXPECT_EQ(logged, "update install failed stage=check error=" + kept + "\n");
}

}  // namespace
}  // namespace updater
