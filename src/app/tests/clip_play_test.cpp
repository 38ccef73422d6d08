// A new user's first clip: a 3 s, 1080 x 1920 H.264 clip in the studio's
// clips folder, played from the main window's page through its own bridge
// (`player_play`, as the page calls it), seen by a reader of the camera, and
// played to its natural end with the studio still running.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "camcore/client.hpp"
#include "json/json.hpp"
#include "portrait_clip.hpp"
#include "studio_process.hpp"
#include "test_support/from_program.hpp"

namespace {

using namespace app_test;

// The member `key` of an object as compact JSON text; none when it is absent.
std::optional<std::string> member(const json::Value& value, std::string_view key) {
  const json::Object* object = value.if_object();
  const json::Value* found = object ? object->find(key) : nullptr;
  if (!found) return std::nullopt;
  return json::to_text(*found);
}

// Plays the clip, records every player state the page hears and gives them
// with the state the player reports once the clip has ended by itself.
std::string page_script(const fs::path& clip) {
  return "const clip = " + json::to_text(json::Value(clip.string())) + R"(;
const states = [];
const ended = new Promise((resolve) => {
  zarnell.listen("player://state", ({ payload }) => {
    states.push(payload);
    if (!payload.playing && states.some((state) => state.playing)) resolve();
  });
});
const played = await zarnell.invoke("player_play", { path: clip, looping: false });
await ended;
return { played, states, after: await zarnell.invoke("player_state") };
)";
}

TEST(ClipPlay, APortraitClipPlaysToItsEndOnTheCameraAndTheStudioRunsOn) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Studio studio("clip-play");
  const fs::path clip = studio.add_clip(fs::path(test_support::from_program(ZZ_CLIP_FIXTURES)) / kPortraitClip);
  const fs::path script = studio.home() / "page-script.js";
  const fs::path answer = studio.home() / "page-answer.json";
  studio.start({"GTK_MODULES=" + test_support::from_program(ZZ_PAGE_DRIVER), "ZZ_PAGE_SCRIPT=" + script.string(),
                "ZZ_PAGE_ANSWER=" + answer.string()});
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();

  // The studio turns its camera on as it starts; a reader joins before the clip plays.
  ASSERT_TRUE(wait_for([&] { return camhost::device_answers(studio.camera_socket(), 500ms); }, 30s))
      << studio.log_text();
  auto reader = camcore::SourceReader::connect(studio.camera_socket());
  ASSERT_TRUE(reader) << reader.error();
  {
    std::ofstream(studio.home() / "page-script.partial") << page_script(clip);
    fs::rename(studio.home() / "page-script.partial", script);
  }

  int clip_frames = 0;
  const auto until = std::chrono::steady_clock::now() + 90s;
  while (!fs::exists(answer) && std::chrono::steady_clock::now() < until && studio.running()) {
    auto frame = reader->next(100ms);
    ASSERT_TRUE(frame) << frame.error();
    if (*frame && shows_the_clip(*(*frame)->surface)) ++clip_frames;
  }
  ASSERT_TRUE(studio.running()) << studio.log_text();
  ASSERT_TRUE(fs::exists(answer)) << studio.log_text();
  EXPECT_GE(clip_frames, 10);

  const std::string answer_text = read_all(answer);
  // Sorted keys, so that states compare whatever order the page kept.
  const auto result = json::parse(answer_text, json::kSortedTree);
  ASSERT_TRUE(result) << answer_text;
  const json::Object* answered = result->if_object();
  const json::Value* states = answered ? answered->find("states") : nullptr;
  ASSERT_TRUE(states && states->if_array() && states->if_array()->size() >= 2) << answer_text;
  EXPECT_EQ(member(*result, "played"), "null") << answer_text;
  const json::Value& started = states->if_array()->front();
  EXPECT_EQ(member(started, "playing"), "true") << answer_text;
  EXPECT_EQ(member(started, "path"), json::to_text(json::Value(clip.string()))) << answer_text;
  const json::Value& ended = states->if_array()->back();
  EXPECT_EQ(member(ended, "playing"), "false") << answer_text;
  EXPECT_EQ(member(ended, "error"), "null") << answer_text;
  EXPECT_EQ(member(*result, "after"), json::to_text(ended)) << answer_text;

  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_NE(studio.log_text().find(" exit teardown done\n"), std::string::npos) << studio.log_text();
}

}  // namespace
