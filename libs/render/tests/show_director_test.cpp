// The show director's record through scene sets, the prewarm and a
// crossfade: one record for the show, its file read once per change by
// whichever scene's frame is lent it.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "prep_music.hpp"
#include "render/detail/cine/drive/face_scene.hpp"
#include "render/detail/cine/drive/show_director.hpp"
#include "test_support/temp_dir.hpp"

namespace {

namespace drive = render::cine::drive;
namespace prep = render::cine::prep;
using namespace std::chrono_literals;
using Clock = render::hotreload::Watch::Clock;
using core::fx_channels::Channel;

// A scene set in one of the renderer's two slots.
struct View {
  prep::CineScene scene;
  drive::DriveState state;
};

class ShowDirectorDrive : public ::testing::Test {
 protected:
  test_support::TempDir dir;
  drive::ShowDirector show;
  prep::PoseBlock pose;
  std::ostringstream err;
  Clock::time_point now = Clock::time_point{} + 1h;

  // A scene set in `view`: its visuals make the folder's watches, and the
  // show takes the director's.
  void set(View& view) {
    view.scene = {};
    view.state.files = drive::command_files(dir.path());
    drive::take_director_watch(show, view.state.files.director);
  }

  // One frame of `view` at `bar`; a show frame is lent the show's director.
  void frame(View& view, float bar, bool show_frame = true) {
    std::optional<drive::LentDirector> lent;
    if (show_frame) lent.emplace(show, view.state.files.director, view.state.director_queue, view.scene.forced);
    drive::drive_face_scene(view.state, view.scene,
                            {.music = prep_music::music_at(bar, bar), .now = now, .pose = pose, .err = err});
  }

  void write(const std::string& text) {
    std::filesystem::create_directories(dir.path() / ".engine-cmd");
    std::ofstream(dir.path() / ".engine-cmd" / "director.cmd") << text;
  }

  std::size_t echoes() const {
    const std::string text = err.str();
    std::size_t count = 0;
    constexpr std::string_view kEcho = "director.cmd: ";
    for (std::size_t at = text.find(kEcho); at != std::string::npos; at = text.find(kEcho, at + 1)) ++count;
    return count;
  }
};

TEST_F(ShowDirectorDrive, ACommandWrittenDuringThePrewarmReachesTheSceneThatGoesLive) {
  View warm;
  set(warm);
  write("on orbit 0.5\nflyers on 5\n");
  frame(warm, 0.0f, false);
  frame(warm, 0.0f, false);
  EXPECT_TRUE(warm.scene.forced.channels.empty()) << "the prewarm's frames do not read the file";
  EXPECT_TRUE(show.forced.channels.empty());

  View live;
  set(live);
  now += 1s;
  frame(live, 10.0f);
  ASSERT_TRUE(show.forced.channels.contains(Channel::Orbit));
  EXPECT_EQ(show.forced.channels.at(Channel::Orbit).start, 40.0f) << "applied at the live frame's beat";
  EXPECT_EQ(live.scene.flyers_verb.verb, core::flyers::Override::Verb::On) << "the scene read it in that frame";
  EXPECT_TRUE(live.scene.forced.channels.empty()) << "the record went back to the show";
  EXPECT_EQ(echoes(), 1u);
}

TEST_F(ShowDirectorDrive, TheRecordOutlivesASceneSwitchAndTheFileIsReadOnceInACrossfade) {
  View a;
  View b;
  set(a);
  frame(a, 1.0f);
  write("fire explode\nworld next\n");
  now += 1s;
  // The crossfade's two frames at one instant: the scene set last and the
  // outgoing one, each lent the show's record in turn.
  set(b);
  frame(b, 2.0f);
  frame(a, 2.0f);
  EXPECT_EQ(echoes(), 1u);
  EXPECT_EQ(show.forced.moments.size(), 1u);
  ASSERT_NE(show.forced.world.command(), nullptr);
  EXPECT_EQ(show.forced.world.command()->previous->command(), nullptr) << "one world link";

  // The next scene takes the record over as it stands.
  set(a);
  now += 1s;
  frame(a, 3.0f);
  EXPECT_EQ(show.forced.moments.size(), 1u);
  ASSERT_NE(show.forced.world.command(), nullptr);
  EXPECT_TRUE(std::holds_alternative<core::world_director::Next>(show.forced.world.link));
}

}  // namespace
