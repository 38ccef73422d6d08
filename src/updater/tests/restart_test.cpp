// The real install and restart road on a stand-in program: it updates itself
// from the loopback update service and is started again from the same path,
// which now holds the new program (not the old one that /proc/self/exe still
// names). A tampered package is refused and the old program goes on.
//
// The new program is a script that logs its install's "which" file as the
// stand-in does: the stand-in's sanitizer build is some 240 MB, and packing,
// serving and unpacking it took seconds a case. Packages of real-size
// programs are installed by the install folder test.
#include <gtest/gtest.h>

#include "base/process.hpp"
#include "update_service.hpp"
#include "test_support/from_program.hpp"

namespace updater {
namespace {

namespace fs = std::filesystem;
using testing::Entry;
using testing::read_text;

// Logs the "which" file of the install it runs from, as the stand-in does.
const std::string kNewProgram = R"sh(#!/bin/sh
printf '%s\n' "$(cat "${0%/*}/../which")" >> "$1"
)sh";

class RestartTest : public testing::UpdateServiceTest {
 protected:
  fs::path log = dir / "log";

  void SetUp() override {
    UpdateServiceTest::SetUp();
    fs::copy_file(test_support::from_program(ZZ_RESTART_HELPER), install / "bin/zarnell-studio",
                  fs::copy_options::overwrite_existing);
  }

  // Publishes the new program as version 0.3.0, its bytes passed through `tamper`.
  void publish_program(const std::function<void(std::string&)>& tamper) {
    testing::write_package(package, {{Entry::Folder, "bin", "", 0755},
                                     {Entry::File, "bin/zarnell-studio", kNewProgram, 0755},
                                     {Entry::File, "zarnell-install", ""},
                                     {Entry::File, "which", "new"}});
    const std::string signature = pair.sign(package, comment("0.3.0"));
    std::string bytes = read_text(package);
    tamper(bytes);
    publish("0.3.0", signature, bytes);
  }

  // Runs the old program until it and whatever it started have ended.
  std::optional<int> run_old_program() {
    auto child = base::spawn((install / "bin/zarnell-studio").string(),
                             {log.string(), endpoint, pair.setting(), connect_to(), authority.ca_file().string()});
    if (!child) return std::nullopt;
    return child->wait();
  }
};

TEST_F(RestartTest, TheStandInUpdatesItselfAndStartsTheNewProgram) {
  publish_program([](std::string&) {});
  EXPECT_EQ(run_old_program(), 0);
  EXPECT_EQ(read_text(log), "old\nnew\n");
  EXPECT_EQ(read_text(install / "which"), "new");
}

TEST_F(RestartTest, ATamperedPackageIsRefusedAndTheOldProgramGoesOn) {
  publish_program([](std::string& bytes) { bytes[bytes.size() / 3] ^= 0x20; });
  EXPECT_EQ(run_old_program(), 1);
  EXPECT_EQ(read_text(log), "old\nfailed: the update's signature does not match its package\n");
  EXPECT_EQ(read_text(install / "which"), "old");
}

}  // namespace
}  // namespace updater
