/*
 * Runs the started log against a real folder and looks for the lines of `base::log_info`,
 * `app_log` and panics in "studio.log". The file grows from case to case, so the checks search for
 * fragments instead of comparing the whole text. Lines of one case stay visible to later ones,
 * which makes the order of the panic cases matter.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "base/files.hpp"
#include "base/log.hpp"
#include "base/panic.hpp"
#include "base/thread.hpp"
#include "crashlog/crashlog.hpp"
#include "support_state/tee.hpp"

namespace crashlog {
namespace {
namespace fs = std::filesystem;

// The log is process-wide, so one fixture starts it once for all cases.
class StartedLog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps parallel runs apart; removing the parent clears "logs" with it.
    folder_ = new fs::path(fs::temp_directory_path() / ("crashlog-started-" + std::to_string(::getpid())) / "logs");
    fs::remove_all(folder_->parent_path());
    support_state::install_ring();
    start(*folder_, "1.2.3");
  }
  static void TearDownTestSuite() {
    stop();
    fs::remove_all(folder_->parent_path());
    delete folder_;
  }
  static std::string contents() { return base::read_file(*folder_ / "studio.log").value_or(""); }
  static fs::path* folder_;
};
fs::path* StartedLog::folder_ = nullptr;

TEST_F(StartedLog, WritesTheStartLineIntoAPrivateFolder) {
  const std::string expected = "Z start version=1.2.3 pid=" + std::to_string(::getpid()) + " os=linux arch=";
  EXPECT_NE(contents().find(expected), std::string::npos) << contents();
  EXPECT_EQ(fs::status(*folder_).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(started_at().has_value());
  EXPECT_EQ(open_folder(), *folder_);
}

TEST_F(StartedLog, LinesAlsoReachTheSupportRing) {
  base::log_info("tee check");
  // Holds while no other thread logs in between; the heartbeat first writes after 600 seconds.
  EXPECT_EQ(support_state::ring_snapshot().back(), "tee check");
  EXPECT_NE(contents().find("Z tee check\n"), std::string::npos);
}

TEST_F(StartedLog, PanicOnASideThreadIsLoggedAndEndsOnlyThatThread) {
  auto worker = base::spawn_thread("worker", [] { base::panic("boom"); });
  ASSERT_TRUE(worker);
  worker->join();
  const std::string text = contents();
  const auto at = text.find("Z panic thread=worker at=");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_NE(text.find("crashlog_test.cpp:", at), std::string::npos);
  EXPECT_NE(text.find(" message=boom\n", at), std::string::npos);
  // Must run before the main-thread case, which leaves this very line in the shared file.
  EXPECT_EQ(text.find("exit path=main-thread-panic"), std::string::npos);
}

TEST_F(StartedLog, StrayExceptionsAreReportedLikePanics) {
  auto worker = base::spawn_thread("thrower", [] { throw 42; });
  ASSERT_TRUE(worker);
  worker->join();
  EXPECT_NE(contents().find("panic thread=thrower at=unknown message=non-string panic payload"), std::string::npos);
}

TEST_F(StartedLog, PanicOnTheMainThreadExitsWith101) {
  // The panic runs in a child process whose lines land in the same file, so the parent can read
  // them below.
  EXPECT_EXIT(base::panic("main broke"), ::testing::ExitedWithCode(101), "main broke");
  const std::string text = contents();
  EXPECT_NE(text.find("panic thread=main at="), std::string::npos);
  EXPECT_NE(text.find("Z exit path=main-thread-panic code=101\n"), std::string::npos);
}

TEST_F(StartedLog, PageLinesNameTheirWindow) {
  app_log("main", "a\r\nb");
  // The line feed stays, so the text fills two file lines and only the first is stamped.
  EXPECT_NE(contents().find("Z page window=main a\nb\n"), std::string::npos);
}

}  // namespace
}  // namespace crashlog
