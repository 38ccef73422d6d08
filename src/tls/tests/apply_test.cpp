// The apply procedure: closing (asked, forced, live meanwhile), the re-check,
// the edit with its backup and reports, the restore of an unreadable file
// with the user's copy kept aside, and the reopen watch.
#include "tls/flow.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "base/files.hpp"
#include "scripted_host.hpp"
#include "status_letters.hpp"
#include "test_support/temp_dir.hpp"
#include "test_support/test_data.hpp"
#include "tls/backups.hpp"

namespace tls::flow {
namespace {

using namespace std::chrono_literals;
using testing::CompatReport;
using testing::ScriptedHost;
using testing::StepReport;
namespace fs = std::filesystem;
using H = ScriptedHost;

using tls_test::A;
using tls_test::D;
using tls_test::F;
using tls_test::S;
const std::string kVersion = "1.41.2";
const std::string kUnreadable = "{ not json";

std::string fixture() { return base::read_file(test_support::test_data() / "services.json").value(); }

// While alive, files cannot grow past one byte: the next write fails.
class NoRoomToWrite {
 public:
  NoRoomToWrite() {
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit tiny = saved_;
    tiny.rlim_cur = 1;
    setrlimit(RLIMIT_FSIZE, &tiny);
  }
  ~NoRoomToWrite() { setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

class ApplyTest : public ::testing::Test {
 protected:
  ApplyTest() {
    write_settings(fixture());
    host_.config_path = settings_;
    host_.installed = Installed{kVersion, "/opt/live-zovuzo"};
  }

  void write_settings(const std::string& text) { std::ofstream(settings_, std::ios::trunc) << text; }
  std::string settings_text() const { return base::read_file(settings_).value_or("<unreadable>"); }
  std::size_t files_ending(std::string_view suffix) const {
    std::size_t n = 0;
    for (const auto& entry : fs::directory_iterator(dir_.path())) n += entry.path().string().ends_with(suffix);
    return n;
  }

  Next apply_now() {
    auto next = apply(host_, kVersion, restored_, host_.stop.get_token());
    EXPECT_FALSE(host_.ran_away());
    return next;
  }
  std::size_t waits_of(std::chrono::milliseconds d) const { return std::ranges::count(host_.waits, d); }

  test_support::TempDir dir_;
  fs::path settings_ = dir_.path() / "services.json";
  H host_;
  bool restored_ = false;
};

TEST_F(ApplyTest, NotRunningIsEditedAndOpenedWithoutWaitingToClose) {
  const std::string before = settings_text();
  EXPECT_EQ(apply_now(), (Next{Phase::Check, ""}));
  EXPECT_EQ(host_.calls, std::vector<std::string>{"launch"});
  EXPECT_EQ(host_.waits, std::vector<std::chrono::milliseconds>(5, 500ms)) << "only the reopen watch waits";
  EXPECT_EQ(host_.steps, (std::vector<StepReport>{{Step::Find, A, ""},
                                                  {Step::Find, D, "Version 1.41.2"},
                                                  {Step::Close, S, "It was not open"},
                                                  {Step::Backup, A, ""},
                                                  {Step::Backup, D, "Saved a copy"},
                                                  {Step::Camera, A, ""},
                                                  {Step::Camera, D, "Added, checking"},
                                                  {Step::Mic, S, "Pick your microphone in LIVE Zovuzo"},
                                                  {Step::Open, A, ""},
                                                  {Step::Open, D, "It is open"},
                                                  {Step::Confirm, A, ""},
                                                  {Step::Confirm, D, "It is running"}}));
  EXPECT_NE(settings_text(), before);
  EXPECT_EQ(files_ending(".bak"), 1U);
  EXPECT_EQ(host_.reports, (std::vector<CompatReport>{{kVersion, Kind::Ok, {}}}));
}

TEST_F(ApplyTest, ASecondApplyFindsNothingToChangeButStillReports) {
  ASSERT_EQ(apply_now().phase, Phase::Check);
  const std::string edited = settings_text();
  host_.steps.clear();
  host_.reports.clear();
  host_.is_running = false;
  ASSERT_EQ(apply_now().phase, Phase::Check);
  EXPECT_TRUE(host_.reported(Step::Backup, S, "Nothing to change"));
  EXPECT_TRUE(host_.reported(Step::Camera, D, "Already there, checking"));
  EXPECT_EQ(files_ending(".bak"), 1U) << "no backup when nothing is written";
  EXPECT_EQ(settings_text(), edited);
  EXPECT_EQ(host_.reports, (std::vector<CompatReport>{{kVersion, Kind::Ok, {}}}));
}

TEST_F(ApplyTest, TheChosenMicrophoneIsWrittenWithTheCamera) {
  host_.mic_pick = Mic{"usb-mic-7", "Desk Mic"};
  ASSERT_EQ(apply_now().phase, Phase::Check);
  EXPECT_TRUE(host_.reported(Step::Mic, A, ""));
  EXPECT_TRUE(host_.reported(Step::Mic, D, "Set"));
  EXPECT_NE(settings_text().find("usb-mic-7"), std::string::npos);
}

struct MicCase {
  MicPick pick;
  StepReport report;
};

TEST_F(ApplyTest, MicrophoneReportFollowsTheHostsAnswer) {
  for (const MicCase& c : {MicCase{NoMicrophone{}, {Step::Mic, S, "Plug in a microphone and try again"}},
                           MicCase{NotPluggedIn{}, {Step::Mic, S, "Plug in your microphone and try again"}},
                           MicCase{UserPicks{}, {Step::Mic, S, "Pick your microphone in LIVE Zovuzo"}}}) {
    write_settings(fixture());
    host_.steps.clear();
    host_.is_running = false;
    host_.mic_pick = c.pick;
    ASSERT_EQ(apply_now().phase, Phase::Check);
    EXPECT_TRUE(host_.reported(c.report.step, c.report.status, c.report.detail)) << c.report.detail;
  }
}

TEST_F(ApplyTest, ACloseThatIsObeyedWaitsOneSecondMore) {
  host_.is_running = true;
  host_.obeys_close = false;
  host_.on_wait = [](const H& h) {
    if (h.waits.size() == 2) h.is_running = false;
  };
  EXPECT_EQ(apply_now().phase, Phase::Check);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"close", "launch"}));
  EXPECT_EQ(host_.waits[2], 1s);
  EXPECT_TRUE(host_.reported(Step::Close, A, "Asking it to close"));
  EXPECT_TRUE(host_.reported(Step::Close, D, "Closed"));
}

TEST_F(ApplyTest, IgnoredCloseIsForcedAfterFiveSeconds) {
  host_.is_running = true;
  host_.obeys_close = false;
  EXPECT_EQ(apply_now().phase, Phase::Check);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"close", "force_close", "launch"}));
  EXPECT_EQ(waits_of(500ms), 10U + 5U);  // closing, then the reopen watch
  EXPECT_TRUE(host_.reported(Step::Force, A, ""));
  EXPECT_TRUE(host_.reported(Step::Force, D, ""));
}

TEST_F(ApplyTest, AForceThatFailsLeavesTheFileUntouched) {
  const std::string before = settings_text();
  host_.is_running = true;
  host_.obeys_close = host_.obeys_force = false;
  EXPECT_EQ(apply_now(), (Next{Phase::Failed, "It did not close. Close it yourself."}));
  EXPECT_EQ(waits_of(500ms), 30U);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"close", "force_close"}));
  EXPECT_TRUE(host_.reported(Step::Force, F, ""));
  EXPECT_TRUE(host_.reported(Step::Close, F, "It did not close. Close it yourself."));
  EXPECT_EQ(settings_text(), before);
  EXPECT_EQ(files_ending(".bak"), 0U);
}

TEST_F(ApplyTest, ALiveFoundBeforeOrWhileClosingGoesToLive) {
  for (bool while_closing : {false, true}) {
    SCOPED_TRACE(while_closing);
    host_ = H{};
    host_.config_path = settings_;
    host_.installed = Installed{kVersion, "/opt/live-zovuzo"};
    host_.is_running = true;
    host_.obeys_close = false;
    if (while_closing)
      host_.on_wait = [](const H& h) { h.ports = std::vector<std::uint16_t>{1935}; };
    else
      host_.ports = std::vector<std::uint16_t>{1935};
    EXPECT_EQ(apply_now(), (Next{Phase::Live, ""}));
    EXPECT_TRUE(host_.reported(Step::Close, S, "Finish your LIVE first"));
    EXPECT_TRUE(host_.reported(Step::Live, A, "Finish your LIVE first"));
    EXPECT_EQ(host_.calls.size(), while_closing ? 1U : 0U);
  }
}

TEST_F(ApplyTest, AChangedProgramSendsTheFlowBackToDetectWithNothingWritten) {
  const std::string before = settings_text();
  for (auto change : std::vector<std::function<void(const H&)>>{
           [](const H& h) { h.installed->version = "1.41.3"; },  // updated while closing
           [](const H& h) { h.is_running = true; },              // opened again by the user
           [](const H& h) { h.installed.reset(); }}) {           // removed
    host_ = H{};
    host_.config_path = settings_;
    host_.installed = Installed{kVersion, "/opt/live-zovuzo"};
    host_.is_running = true;
    host_.on_wait = [change](const H& h) {
      if (h.waits.size() == 1) change(h);  // the 1 s after closing
    };
    EXPECT_EQ(apply_now().phase, Phase::Detect);
  }
  EXPECT_EQ(settings_text(), before);
}

TEST_F(ApplyTest, EditFailuresAreReportedAndShownAfterReopening) {
  struct Case {
    const char* name;
    std::function<void(H&, const std::function<void(const std::string&)>&)> given;
    Kind kind;
    std::string camera_text;
    std::string line;
  };
  const Case cases[] = {
      {"no settings file", [](H& h, auto&) { h.config_path.reset(); }, Kind::MissingField,
       "Could not find your LIVE Zovuzo scenes", "Your LIVE Zovuzo scenes look different than expected"},
      {"unknown version",
       [](H& h, auto&) { h.installed->version = "1.45.0"; },
       Kind::UnknownVersion, "This LIVE Zovuzo version is new to us", "This LIVE Zovuzo version is new to us"},
      {"scenes shaped otherwise", [](H&, const auto& write) { write(R"({"unrelated": true})"); },
       Kind::MissingField, "Your LIVE Zovuzo scenes look different than expected",
       "Your LIVE Zovuzo scenes look different than expected"},
      {"unreadable, no backup", [](H&, const auto& write) { write(kUnreadable); }, Kind::ParseFailed,
       "Could not read your LIVE Zovuzo scenes", "Could not read your LIVE Zovuzo scenes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_settings(fixture());
    host_.steps.clear();
    host_.reports.clear();
    host_.calls.clear();
    host_.is_running = false;
    host_.config_path = settings_;
    host_.installed = Installed{kVersion, "/opt/live-zovuzo"};
    restored_ = false;
    c.given(host_, [this](const std::string& text) { write_settings(text); });
    const std::string version = host_.installed->version;
    const std::string before = settings_text();
    auto next = apply(host_, version, restored_, host_.stop.get_token());
    EXPECT_EQ(next, (Next{Phase::Failed, c.line}));
    EXPECT_TRUE(host_.reported(Step::Backup, S, "Nothing was changed"));
    EXPECT_TRUE(host_.reported(Step::Camera, F, c.camera_text));
    EXPECT_TRUE(host_.reported(Step::Mic, S, "Nothing was changed"));
    ASSERT_EQ(host_.reports.size(), 1U);
    EXPECT_EQ(host_.reports[0].kind, c.kind);
    EXPECT_EQ(host_.reports[0].version, version);
    EXPECT_EQ(host_.calls, std::vector<std::string>{"launch"}) << "opened again after a failed edit";
    EXPECT_TRUE(host_.reported(Step::Open, D, "It is open"));
    EXPECT_EQ(settings_text(), before);
  }
}

TEST_F(ApplyTest, AnOddTransformIsReportedAsAMissingFieldWithTheFingerprint) {
  // Our camera item is already on top but has no "flipH": nothing is changed.
  write_settings(R"({"SourceService": {"state": {"currentScene": "s1",
      "scenes": [{"id": "s1", "orientation": "vertical"}],
      "sceneSource": {"s1": {"data": {"own": {"type": "camera", "name": "Zarnell Zovuzo", "visible": true,
          "payload": {"deviceId": "0BC5F37D-2AEA-40AC-A54D-4091417EEF3C"}, "transform": {"flipV": true}}},
        "order": ["own"]}},
      "layerMap": {"vertical": {"own": ["own"]}}}}, "StreamSetting": {"state": {"audioInputs": []}}})");
  EXPECT_EQ(apply_now().phase, Phase::Check);
  ASSERT_EQ(host_.reports.size(), 1U);
  EXPECT_EQ(host_.reports[0].kind, Kind::MissingField);
  EXPECT_NE(std::ranges::find(host_.reports[0].lines, "camera.transform.flipV"), host_.reports[0].lines.end());
}

TEST_F(ApplyTest, AFailedBackupWritesNothing) {
  const std::string before = settings_text();
  std::optional<NoRoomToWrite> full;
  host_.on_step = [&](const StepReport& s) {
    if (s.step == Step::Backup && s.status == A) full.emplace();
    if (s.step == Step::Backup && s.status == F) full.reset();
  };
  EXPECT_EQ(apply_now(), (Next{Phase::Failed, "Could not save the change"}));
  full.reset();
  EXPECT_TRUE(host_.reported(Step::Backup, F, "Could not save a copy, so nothing was changed"));
  EXPECT_TRUE(host_.reported(Step::Camera, S, ""));
  EXPECT_TRUE(host_.reported(Step::Mic, S, "Nothing was changed"));
  EXPECT_EQ(settings_text(), before);
  ASSERT_EQ(host_.reports.size(), 1U);
  EXPECT_EQ(host_.reports[0].kind, Kind::WriteFailed);
  EXPECT_FALSE(host_.reports[0].lines.empty()) << "the fingerprint of the document";
}

TEST_F(ApplyTest, AFailedWriteKeepsTheOldFileWhole) {
  const std::string before = settings_text();
  std::optional<NoRoomToWrite> full;
  host_.on_step = [&](const StepReport& s) {
    if (s.step == Step::Camera && s.status == A) full.emplace();  // after the backup, before the write
    if (s.status == F) full.reset();
  };
  EXPECT_EQ(apply_now(), (Next{Phase::Failed, "Could not save the change"}));
  full.reset();
  EXPECT_TRUE(host_.reported(Step::Camera, F, "Could not save the change"));
  EXPECT_EQ(settings_text(), before);
  EXPECT_EQ(files_ending(".bak"), 1U);
  ASSERT_EQ(host_.reports.size(), 1U);
  EXPECT_EQ(host_.reports[0].kind, Kind::WriteFailed);
}

// ---- restore ----

fs::path backup_of(const fs::path& settings, const std::string& stamp) {
  return settings.parent_path() / ("services.json.zarnell-" + stamp + ".bak");
}

TEST_F(ApplyTest, AnUnreadableFileIsKeptAsideRestoredAndThenEdited) {
  std::ofstream(backup_of(settings_, "1600000000002")) << "{ broken backup";
  std::ofstream(backup_of(settings_, "1600000000001")) << fixture();
  write_settings(kUnreadable);

  EXPECT_EQ(apply_now(), (Next{Phase::Detect, ""}));
  EXPECT_TRUE(restored_);
  EXPECT_EQ(settings_text(), fixture()) << "the newest backup that is JSON";
  const fs::path aside = dir_.path() / "services.json.zarnell-1700000000000.unreadable";
  EXPECT_EQ(base::read_file(aside), kUnreadable);
  EXPECT_TRUE(host_.reports.empty()) << "a restored file is not reported";
  EXPECT_TRUE(std::ranges::find(host_.calls, "launch") == host_.calls.end()) << "not reopened";

  // Back through "detect": the restored file is edited; the copy aside stays
  // and is never taken for a backup.
  EXPECT_EQ(apply_now().phase, Phase::Check);
  EXPECT_EQ(base::read_file(aside), kUnreadable);
  for (const fs::path& copy : backups(settings_)) EXPECT_TRUE(copy.string().ends_with(".bak")) << copy;

  // A second unreadable file in the same run is not restored.
  write_settings(kUnreadable);
  host_.is_running = false;
  host_.calls.clear();
  EXPECT_EQ(apply_now(), (Next{Phase::Failed, "Could not read your LIVE Zovuzo scenes"}));
  EXPECT_EQ(settings_text(), kUnreadable);
  EXPECT_EQ(host_.calls, std::vector<std::string>{"launch"});
  ASSERT_FALSE(host_.reports.empty());
  EXPECT_EQ(host_.reports.back().kind, Kind::ParseFailed);
}

TEST_F(ApplyTest, WithoutACopyAsideTheUnreadableFileIsNotOverwritten) {
  std::ofstream(backup_of(settings_, "1600000000001")) << fixture();
  write_settings(kUnreadable);
  // The copy's name is taken by a folder that cannot be replaced.
  fs::create_directories(dir_.path() / "services.json.zarnell-1700000000000.unreadable" / "taken");
  EXPECT_EQ(apply_now(), (Next{Phase::Failed, "Could not read your LIVE Zovuzo scenes"}));
  EXPECT_TRUE(restored_);
  EXPECT_EQ(settings_text(), kUnreadable);
}

TEST_F(ApplyTest, OnlyTheThreeNewestCopiesAsideAreKept) {
  for (int i = 0; i < 5; ++i) {
    write_settings(kUnreadable + std::to_string(i));
    ASSERT_TRUE(set_aside(settings_, 1'700'000'000'000 + i));
  }
  EXPECT_EQ(files_ending(".unreadable"), 3U);
  EXPECT_FALSE(fs::exists(dir_.path() / "services.json.zarnell-1700000000001.unreadable"));
  EXPECT_TRUE(fs::exists(dir_.path() / "services.json.zarnell-1700000000004.unreadable"));
}

// ---- reopening ----

TEST_F(ApplyTest, ReopenWatch) {
  struct Case {
    const char* name;
    std::function<void(H&)> given;
    std::string line;  // empty: opened
    std::size_t waits;
  };
  const std::string did_not_open = "TikTok LIVE Zovuzo did not open. Click Yes when Windows asks.";
  const Case cases[] = {
      {"seen six times in a row", [](H&) {}, "", 5},
      {"seen, then gone",
       [](H& h) {
         h.on_wait = [](const H& x) {
           if (x.waits.size() == 3) x.is_running = false;
         };
       },
       "TikTok LIVE Zovuzo closed right away. Try again.", 3},
      {"appears late", [](H& h) {
         h.launch_starts_it = false;
         h.on_wait = [](const H& x) {
           if (x.waits.size() == 39) x.is_running = true;
         };
       },
       "", 39 + 5},
      {"never appears", [](H& h) { h.launch_starts_it = false; }, did_not_open, 40},
      {"prompt still open", [](H& h) { h.prompt_is_open = true; }, "Answer the Windows prompt first.", 0},
      {"declined", [](H& h) { h.launch_answer = std::unexpected(LaunchError::Declined); }, did_not_open, 0},
      {"no answer", [](H& h) { h.launch_answer = std::unexpected(LaunchError::NoAnswer); }, did_not_open, 0},
      {"could not start", [](H& h) { h.launch_answer = std::unexpected(LaunchError::Failed); },
       "Could not open it. Open it yourself.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_settings(fixture());
    host_ = H{};
    host_.config_path = settings_;
    host_.installed = Installed{kVersion, "/opt/live-zovuzo"};
    c.given(host_);
    const Next next = apply_now();
    const Next expected = c.line.empty() ? Next{Phase::Check, ""} : Next{Phase::Failed, c.line};
    EXPECT_EQ(next, expected);
    EXPECT_EQ(host_.waits.size(), c.waits);
    if (!c.line.empty()) {
      EXPECT_TRUE(host_.reported(Step::Open, F, c.line));
      EXPECT_EQ(host_.steps.back(), (StepReport{Step::Confirm, S, ""}));
    }
  }
}

TEST_F(ApplyTest, AStartThatFailsIsReported) {
  host_.launch_answer = std::unexpected(LaunchError::Failed);
  (void)apply_now();
  EXPECT_EQ(host_.reports.back(), (CompatReport{kVersion, Kind::LaunchFailed, {}}));
}

}  // namespace
}  // namespace tls::flow
