// The host of this computer: LIVE Zovuzo through a stand-in program in a home
// and program folder of the test's own, the app's facts, the microphones from
// an injected endpoint source, the camera device through lensport, and the
// webcam names through a player.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/process.hpp"
#include "crashlog/crashlog.hpp"
#include "help_fix/data.hpp"
#include "help_fix/real.hpp"
#include "json/json.hpp"
#include "json/path.hpp"
#include "player_engine/player.hpp"
#include "support_state/ui.hpp"
#include "test_support/camera_folder.hpp"
#include "test_support/eventually.hpp"
#include "test_support/from_program.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/temp_dir.hpp"
#include "tls/os_version.hpp"
#include "token_store/testing/test_stores.hpp"
#include "vcam_core/camera_host.hpp"

namespace help_fix::real {
namespace {

namespace fs = std::filesystem;

std::string text(const json::Value& value) { return json::to_text(value); }

std::string failure(const SetterAnswer& answer) { return answer ? "" : answer.error(); }

class RealHostTest : public ::testing::Test {
 protected:
  Parts parts() {
    Parts p;
    p.version = "2.3.4";
    p.app_data_dir = [this] { return std::expected<fs::path, std::string>(dir_.path() / "data"); };
    p.locations = tls::Locations{dir_.path() / "home", program_};
    p.endpoints = [] { return mic_list::Listing(mic_list::Endpoints{{{"usb", "USB Mic"}, {"hdmi", "HDMI"}}, "hdmi"}); };
    p.camera_state = [] { return std::string("installed_off"); };
    return p;
  }
  fs::path ttstore() const { return dir_.path() / "home/Library/Application Support/TikTok LIVE Zovuzo/TTStore"; }

  test_support::TempDir dir_;
  const fs::path program_ = dir_.path() / "TikTok LIVE Zovuzo.app";
};

TEST_F(RealHostTest, WithoutLiveZovuzoNothingIsInstalledRunningOrSet) {
  RealHost host(parts());
  const TlsFacts facts = host.tls();
  EXPECT_EQ(facts.version, "");
  EXPECT_TRUE(facts.backups.empty());
  EXPECT_FALSE(facts.settings);
  EXPECT_FALSE(facts.running);
  Parts homeless = parts();
  homeless.locations.home.reset();
  EXPECT_TRUE(RealHost(std::move(homeless)).tls().backups.empty());
}

TEST_F(RealHostTest, AFakeLiveZovuzoIsSeenWithItsSettingsAndOurBackupsOnly) {
  fs::create_directories(ttstore());
  std::ofstream(ttstore() / "services.json") << R"({"SourceService": {"state": {}}})";
  std::ofstream(ttstore() / "services.json.zarnell-1700000000002.bak") << "{}";
  std::ofstream(ttstore() / "services.json.zarnell-1700000000001.bak") << "{}";
  std::ofstream(ttstore() / "services.json.old.bak") << "{}";
  fs::create_directories(program_ / "Contents/MacOS");
  const fs::path live = program_ / "Contents/MacOS/TikTok LIVE Zovuzo";
  fs::copy_file(test_support::from_program(TLS_FAKE_LIVE), live);
  std::ofstream(program_ / "Contents/Info.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
         "<key>CFBundleShortVersionString</key><string>1.41.2</string>\n</dict></plist>\n";
  RealHost host(parts());

  auto child = base::spawn(live.string(), {}, {base::Stdio::Null, base::Stdio::Null, base::Stdio::Inherit});
  ASSERT_TRUE(child) << child.error();
  EXPECT_TRUE(test_support::eventually([&] { return host.tls().running; }));
  const TlsFacts facts = host.tls();
  child->kill();
  child->wait();
  EXPECT_EQ(facts.version, "1.41.2");
  EXPECT_EQ(facts.backups, (std::vector<std::string>{"services.json.zarnell-1700000000001.bak",
                                                     "services.json.zarnell-1700000000002.bak"}));
  ASSERT_TRUE(facts.settings);
  const json::Value view = data::read(data::tls_view(facts));
  EXPECT_EQ(text(*json::find(view, {"tested"})), "true");
  EXPECT_EQ(text(*json::find(view, {"cameras"})), "[]");
  EXPECT_TRUE(test_support::eventually([&] { return !host.tls().running; }));
}

TEST_F(RealHostTest, TheAppsFactsDescribeThisLinuxMachine) {
  const auto ui = std::make_shared<support_state::UiState>();
  ui->store(support_state::reduce_ui("library", "live", true));
  Parts signed_in = parts();
  signed_in.ui = ui;
  signed_in.token_store = std::make_shared<token_store::testing::MemoryStore>("zdt_token");
  const json::Value facts = json::to_value(RealHost(std::move(signed_in)).app());
  const std::string expected_start = R"({"version":"2.3.4","build":"0.1.0 release","os":"linux","osVersion":)" +
                                     text(json::Value(tls::os_version())) + R"(,"arch":")" +
                                     std::string(crashlog::kArch) +
                                     R"(","signedIn":true,"page":"library","activity":"live","chatOpen":true,)";
  EXPECT_EQ(text(facts).find(expected_start), 0u) << text(facts);
  EXPECT_NE(text(facts).find(R"("privateMb":null,"handles":null,"flags":{"proofBuild":false}})"), std::string::npos);
  EXPECT_NE(std::string(crashlog::kArch), "unknown");

  EXPECT_FALSE(RealHost(parts()).app().signed_in);
  Parts failing = parts();
  failing.token_store = std::make_shared<token_store::testing::FailingStore>();
  EXPECT_FALSE(RealHost(std::move(failing)).app().signed_in);
}

TEST_F(RealHostTest, MicrophonesComeFromTheEndpointsAndAFailureIsLoggedAndEmpty) {
  RealHost host(parts());
  const auto listed = host.audio();
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->inputs.size(), 2u);
  EXPECT_FALSE(listed->inputs[0].default_console);
  EXPECT_TRUE(listed->inputs[1].default_console);
  EXPECT_TRUE(listed->outputs.empty());

  Parts failing = parts();
  failing.endpoints = [] { return mic_list::Listing(std::unexpected(std::string("no device list"))); };
  Executor executor(std::make_unique<RealHost>(std::move(failing)));
  test_support::LogLines logged;
  const Result answer = executor.execute(1, "audio.list", json::Value());
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(text(answer->value), R"({"inputs":[],"outputs":[],"studioMic":null})");
  EXPECT_EQ(logged.take(), "mic list failed: no device list\n");
}

TEST_F(RealHostTest, WebcamNamesComeFromTheRegisteredPlayer) {
  Parts none = parts();
  Executor without(std::make_unique<RealHost>(std::move(none)));
  EXPECT_EQ(text(*json::find(without.execute(1, "camera.list", json::Value())->value, {"cameras"})), R"("unavailable")");

  player_engine::PlayerShared shared;
  auto player = std::make_shared<player_engine::Player>(player_engine::Hooks{}, shared, player_engine::Player::Launcher{});
  player->keep_webcam_listing([]() -> std::expected<std::vector<player::setup::CameraInfo>, std::string> {
    return std::vector<player::setup::CameraInfo>{{"own", "Zarnell Zovuzo"}, {"a", "Desk Cam"}};
  });
  Parts with_player = parts();
  with_player.player = [player] { return player; };
  Executor with(std::make_unique<RealHost>(std::move(with_player)));
  EXPECT_EQ(text(with.execute(1, "camera.list", json::Value())->value),
            R"({"cameras":["Desk Cam"],"studioCamera":"installed_off","consent":{"camera":"unsupported","microphone":"unsupported"}})");

  player->keep_webcam_listing([]() -> std::expected<std::vector<player::setup::CameraInfo>, std::string> {
    return std::unexpected(std::string("no access"));
  });
  EXPECT_EQ(text(*json::find(with.execute(2, "camera.list", json::Value())->value, {"cameras"})), R"("unavailable")");
}

TEST_F(RealHostTest, TheCameraStateIsOnOnlyWhileTheCameraDeviceIsActive) {
  test_support::CameraFolder folder;
  camhost::Host camera_host(
      camhost::HostOptions{folder.socket(), camhost::launch_program(test_support::from_program(LENSPORT_BIN))});
  Parts through_lensport = parts();
  through_lensport.camera_state = [&camera_host] { return camera_state_of(camera_host); };
  RealHost host(std::move(through_lensport));
  EXPECT_EQ(host.camera_state(), "installed_off");
  vcam_core::camera_activate(5000, camera_host);
  EXPECT_EQ(host.camera_state(), "on");
  vcam_core::camera_deactivate(5000, camera_host);
  EXPECT_EQ(host.camera_state(), "installed_off");
}

TEST_F(RealHostTest, EverySetterIsUnsupportedAndTheLogFileIsTheOpenLogs) {
  RealHost host(parts());
  for (const SetterAnswer& answer : {host.tls_mic_set("mic"), host.tls_camera_set(),
                                     host.audio_volume_set({.id = "mic", .level = 0.5}),
                                     host.audio_default_set({.id = "mic"}), host.consent_set(Privacy::Camera)})
    EXPECT_EQ(failure(answer), "unsupported");
  EXPECT_EQ(host.log_file(), std::nullopt);  // this test program never opens the diagnostic log
  EXPECT_EQ(host.settings_folder(), dir_.path() / "data");
}

}  // namespace
}  // namespace help_fix::real
