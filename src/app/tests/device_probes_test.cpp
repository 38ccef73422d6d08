// The device probes as a user meets them on the running studio: with a sound
// server running, the main page's "mic_list" shows the studio's own virtual
// microphone as "phone_mic" and not among the microphones; with a music
// player playing on the session bus, the stage that shows now playing
// receives its track, and none once the player pauses.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "json/json.hpp"
#include "json/path.hpp"
#include "mic_list/testing/sound_server.hpp"
#include "nowplaying/testing/session_bus.hpp"
#include "stage/records.hpp"
#include "stage/stage.hpp"
#include "studio_process.hpp"
#include "test_support/from_program.hpp"
#include "test_support/temp_dir.hpp"

namespace {

using namespace app_test;

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path.string() + ".partial", std::ios::binary) << bytes;
  fs::rename(path.string() + ".partial", path);
}

// The default stage with a visible now-playing element on the monitor.
std::string stage_showing_now_playing() {
  json::Value settings = stage::default_settings();
  json::Object element;
  element.set("kind", "nowPlaying");
  element.set("visible", true);
  // The default monitor layout, with its canvas, and the element added.
  json::Object& layout = *settings.if_object()->find("monitor")->if_object()->find("layout")->if_object();
  layout.find("elements")->if_array()->push_back(json::Value(std::move(element)));
  return json::write(stage::Cache{std::move(settings), 1, std::nullopt, false, false, std::nullopt});
}

std::optional<std::string> text_at(const json::Value& value, std::initializer_list<std::string_view> path) {
  const json::Value* found = json::find(value, path);
  return found ? std::optional(json::to_text(*found)) : std::nullopt;
}

// Runs `body` in the main page and gives what it returned.
json::Value on_the_page(Studio& studio, const std::string& body) {
  const fs::path script = studio.home() / "page-script.js";
  const fs::path answer = studio.home() / "page-answer.json";
  fs::remove(answer);
  write_file(script, body);
  EXPECT_TRUE(wait_for([&] { return fs::exists(answer); }, 90s)) << studio.log_text();
  const std::string text = read_all(answer);
  auto value = json::parse(text);
  EXPECT_TRUE(value) << text;
  return value ? std::move(*value) : json::Value();
}

// Asks "now_playing_get" until it answers `wanted` (as JSON text), at most 60 s.
std::string track_becomes(const std::string& wanted) {
  return R"(const until = Date.now() + 60000;
let track = null;
do {
  track = await zarnell.invoke("now_playing_get");
  if (JSON.stringify(track) === )" +
         json::to_text(json::Value(wanted)) + R"() break;
  await new Promise((done) => setTimeout(done, 100));
} while (Date.now() < until);
return {track, mics: await zarnell.invoke("mic_list")};)";
}

TEST(DeviceProbes, TheMainPageSeesTheOwnMicrophoneAndTheStageTheTrackPlaying) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  test_support::TempDir services;
  mic_list::testing::SoundServer sound(services.path());
  nowplaying::testing::SessionBus bus(services.path());
  auto player = bus.player({"--name=spotify", "--status=Playing", "--title=Song", "--artist=Band"});

  Studio studio("device-probes");
  studio.private_dirs(studio.data_dir());
  write_file(studio.data_dir() / "stage.json", stage_showing_now_playing());
  studio.start({"GTK_MODULES=" + test_support::from_program(ZZ_PAGE_DRIVER),
                "ZZ_PAGE_SCRIPT=" + (studio.home() / "page-script.js").string(),
                "ZZ_PAGE_ANSWER=" + (studio.home() / "page-answer.json").string(), "PULSE_SERVER=" + sound.address(),
                "DBUS_SESSION_BUS_ADDRESS=" + bus.address()});
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();

  const json::Value playing = on_the_page(studio, track_becomes(R"({"title":"Song","artist":"Band"})"));
  EXPECT_EQ(text_at(playing, {"track", "title"}), R"("Song")") << studio.log_text();
  EXPECT_EQ(text_at(playing, {"track", "artist"}), R"("Band")");
  EXPECT_EQ(text_at(playing, {"mics", "phone_mic"}), "true");
  EXPECT_EQ(text_at(playing, {"mics", "mics"}), "[]");

  ASSERT_EQ(::kill(player.child().pid(), SIGUSR1), 0);
  const json::Value paused = on_the_page(studio, track_becomes("null"));
  EXPECT_EQ(text_at(paused, {"track"}), "null");

  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
