// Building a scene show and keeping it in step with edits.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "player/scene/testing/scene_fakes.hpp"
#include "test_support/held_clock.hpp"
#include "test_support/log_lines.hpp"

namespace player::scene::testing {
namespace {

// Checks how a SceneShow is built from a scene and which edits it can take without being rebuilt.
// make() turns items into parts in item order, opens their inputs and can take over inputs from a
// previous show. update() either applies an edit and returns true, or returns false and keeps its
// parts, in which case a new show has to be made with the old one passed as previous. The tests
// see the outcome in parts(), in the dirty flag and in how often the fake inputs were opened and
// closed.
std::string picture_props(const std::string& path) { return fmt::format(R"({{"path":"{}"}})", path); }

// One set of fake inputs serves every show a test makes, so the open counts run on across
// rebuilds. Shows live in the test bodies and are gone before the fixture and its inputs.
class ShowTest : public ::testing::Test {
 protected:
  std::unique_ptr<SceneShow> make(const scenes::Scene& scene, SceneShow* previous = nullptr,
                                  const SceneShow* donor = nullptr) {
    return SceneShow::make(scene, previous, donor, ShowOptions{.clock = test_support::HeldClock::moving(), .open = inputs.opener()});
  }
  std::vector<std::string> keys(const SceneShow& show) {
    std::vector<std::string> out;
    // Keeps only the id, the text before the first bar: "a|image|{...}" becomes "a".
    for (const Part& p : show.parts()) out.push_back(p.key.substr(0, p.key.find('|')));
    return out;
  }
  FakeInputs inputs;
};

TEST_F(ShowTest, KindsBecomePartsWithTheirFlags) {
  const auto scene = scene_of({
      item("cam", "camera", {0, 0, 1, 1}, R"({"host":true,"bg":"green"})"),
      item("side", "camera", {0, 0, 0.3, 0.2}, R"({"source":"cam-2","green":true,"follow":true})"),
      item("pic", "image", {0, 0, 0.5, 0.5}, picture_props("/a.png")),
      item("vid", "video", {0, 0, 0.5, 0.5}, picture_props("/a.mp4")),
      item("w", "world", {0, 0, 1, 1}, R"({"path":"/w","world":"sea"})"),
      item("g", "goal", {0, 0.8, 1, 0.1}),
      item("cap", "captions"),
      item("odd", "sticker"),
  });
  const auto show = make(scene);
  // Eight items give six parts, because captions and the unknown kind "sticker" get none.
  ASSERT_EQ(show->parts().size(), 6u);
  // Images and widgets carry alpha, pictures and videos keep their own shape inside the box, and a
  // world counts as host just as the host camera does.
  struct Want {
    const char* kind;
    bool alpha, fit, host, green;
  } want[] = {{"camera", false, false, true, true}, {"camera", false, false, false, true},
              {"image", true, true, false, false}, {"video", false, true, false, false},
              {"world", false, false, true, false}, {"goal", true, false, false, false}};
  for (std::size_t i = 0; i < 6; ++i) {
    const Part& p = show->parts()[i];
    EXPECT_EQ(p.kind, want[i].kind);
    EXPECT_EQ(p.alpha, want[i].alpha) << i;
    EXPECT_EQ(p.fit, want[i].fit) << i;
    EXPECT_EQ(p.host, want[i].host) << i;
    EXPECT_EQ(p.green, want[i].green) << i;
    // Nothing has been drawn yet, so both marks hold their starting values: 0 for the GPU and the
    // largest 64-bit number for the processor.
    EXPECT_EQ(p.gpu_seq, 0u);
    EXPECT_EQ(p.cpu_seq, std::numeric_limits<std::uint64_t>::max());
  }
  EXPECT_EQ(show->host_background(), compose::HostBackground::Green);
  // The key is the "world" prop, not the path.
  EXPECT_EQ(show->stage_key(), "sea");
  EXPECT_TRUE(show->dirty());
  const auto& side = std::get<CameraSrc>(show->parts()[1].src);
  EXPECT_EQ(side.source, "cam-2");
  EXPECT_TRUE(side.follow);
  // The follow settings come from the side camera, the first one that follows, although it is not
  // the host.
  EXPECT_EQ(show->host_follow(), (Follow{true, 42, 50, 12}));
}

TEST_F(ShowTest, AtMostTwentyFourVisibleParts) {
  std::vector<scenes::Item> items;
  items.push_back(item("hidden-early", "text", {0, 0, 1, 1}, "{}", 0, true));
  // The limit counts visible items only. "hidden-early" plus t0 to t23 make 25 parts, while
  // "hidden-late" comes after t26, when the limit has been reached, and gets none.
  for (int i = 0; i < 30; ++i) {
    items.push_back(item(fmt::format("t{}", i), "text"));
    if (i == 26) items.push_back(item("hidden-late", "text", {0, 0, 1, 1}, "{}", 0, true));
  }
  const auto show = make(scene_of(items));
  ASSERT_EQ(show->parts().size(), 25u);
  EXPECT_EQ(keys(*show).front(), "hidden-early");
  EXPECT_EQ(keys(*show).back(), "t23");
  EXPECT_FALSE(show->update(scene_of(items))) << "30 visible items never fit";
}

TEST_F(ShowTest, AnInputThatCannotOpenIsLeftOutWithALine) {
  // Set up before the show is made, so that it catches the line logged during building.
  test_support::LogLines lines;
  const auto show = make(scene_of({item("a", "image", {0, 0, 1, 1}, "{}"), item("t", "text")}));
  EXPECT_EQ(keys(*show), std::vector<std::string>{"t"});
  EXPECT_EQ(lines.take(), "scene image not shown: missing path\n");
  // The scene has not changed, but a visible item without a part is enough for a refusal.
  EXPECT_FALSE(show->update(scene_of({item("a", "image", {0, 0, 1, 1}, "{}"), item("t", "text")})));
  // Hidden, it is neither opened nor does it stop an update.
  const auto hidden = make(scene_of({item("a", "image", {0, 0, 1, 1}, picture_props("/h.png"), 0, true)}));
  EXPECT_TRUE(hidden->parts().empty());
  EXPECT_EQ(inputs.opened("/h.png"), 0);
}

TEST_F(ShowTest, IdenticalItemsMakeTwoPartsButNeverUpdate) {
  const auto twice = scene_of({item("a", "image", {0, 0, 1, 1}, picture_props("/a.png")),
                               item("a", "image", {0, 0, 1, 1}, picture_props("/a.png"))});
  const auto show = make(twice);
  EXPECT_EQ(show->parts().size(), 2u);
  EXPECT_EQ(inputs.opened("/a.png"), 2);
  // Both parts have the same key, so items and parts cannot be paired one to one, even for an
  // unchanged scene.
  EXPECT_FALSE(show->update(twice));
}

TEST_F(ShowTest, MovesUpdateInPlaceAndPropertyChangesRebuildKeepingOtherInputs) {
  auto scene = scene_of({item("a", "image", {0, 0, 0.5, 0.5}, picture_props("/a.png")),
                         item("b", "gif", {0.5, 0.5, 0.5, 0.5}, picture_props("/b.gif")),
                         item("t", "text", {0, 0, 0.5, 0.1}, R"({"text":"hi"})")});
  auto show = make(scene);
  // Place, turn and size are not in the part key, so these edits still find their parts and are
  // applied in place.
  scene.items[0].x = 0.25;
  scene.items[0].rot = 90;
  scene.items[2].w = 1;
  ASSERT_TRUE(show->update(scene));
  EXPECT_FLOAT_EQ(show->parts()[0].rect[0], 0.25f);
  EXPECT_EQ(show->parts()[0].place.m, (std::array<float, 4>{0, 1, -1, 0}));
  // The widget's picture is resized along with its item: the full 1080 wide and 0.1 * 1920 = 192
  // high.
  EXPECT_EQ(std::get<Widget>(show->parts()[2].src).size(), (PixelSize{1080, 192}));

  // A changed prop gives b a new key, so its old part no longer matches.
  scene.items[1].props.set("loop", false);
  EXPECT_FALSE(show->update(scene));
  // The old show must live until make() returns, since a's input is taken from it. Only then does
  // the assignment destroy it, which closes the input of b that was not taken over.
  show = make(scene, show.get());
  EXPECT_EQ(inputs.opened("/a.png"), 1);
  EXPECT_EQ(inputs.opened("/b.gif"), 2);
  EXPECT_EQ(inputs.states["/b.gif"]->closed, 1) << "the old input closes with the old show";
  EXPECT_EQ(show->parts().size(), 3u);
}

TEST_F(ShowTest, RefusalsKeepTheShowUnchanged) {
  const auto base = scene_of({item("cam", "camera", {0, 0, 1, 1}, R"({"host":true})"), item("t", "text")});
  struct Case {
    const char* what;
    std::function<void(scenes::Scene&)> edit;
  } cases[] = {
      {"host treatment", [](scenes::Scene& s) { s.items[0].props.set("bg", "cut"); }},
      {"host gone", [](scenes::Scene& s) { s.items[0].hidden = true; }},
      {"follow", [](scenes::Scene& s) { s.items.push_back(item("f", "camera", {0, 0, 1, 1}, R"({"follow":true})", 0, false)); }},
      {"new visible item", [](scenes::Scene& s) { s.items.push_back(item("u", "text")); }},
      {"part without item", [](scenes::Scene& s) { s.items.pop_back(); }},
  };
  // Each edit gets a fresh show and a fresh copy of the scene, so one refusal cannot influence the
  // next.
  for (const Case& c : cases) {
    auto show = make(base);
    scenes::Scene edited = base;
    c.edit(edited);
    EXPECT_FALSE(show->update(edited)) << c.what;
    EXPECT_EQ(keys(*show), (std::vector<std::string>{"cam", "t"})) << c.what;
  }
  auto show = make(base);
  scenes::Scene edited = base;
  edited.items.push_back(item("later", "text", {0, 0, 1, 1}, "{}", 0, true));
  edited.items.push_back(item("c", "captions"));
  EXPECT_TRUE(show->update(edited)) << "hidden new items and captions are passed over";
}

TEST_F(ShowTest, ReorderingSetsDirtyAndResendsEverything) {
  auto scene = scene_of({item("a", "image", {0, 0, 1, 1}, picture_props("/a.png")), item("t", "text"),
                         item("b", "image", {0, 0, 0.2, 0.2}, picture_props("/b.png"))});
  auto show = make(scene);
  RecordingGpu gpu;
  inputs.states["/a.png"]->show(4, 4, {1, 2, 3, 255});
  inputs.states["/b.png"]->show(4, 4, {1, 2, 3, 255});
  // A new show starts out dirty and this draw clears the flag. Without it the checks below could
  // not tell a reorder from a plain update.
  ASSERT_TRUE(show->draw_gpu_by(gpu, nullptr, {}, std::nullopt));
  EXPECT_FALSE(show->dirty());
  ASSERT_TRUE(show->update(scene));
  EXPECT_FALSE(show->dirty()) << "same order";
  std::swap(scene.items[0], scene.items[2]);
  ASSERT_TRUE(show->update(scene));
  EXPECT_TRUE(show->dirty());
  EXPECT_EQ(keys(*show), (std::vector<std::string>{"b", "t", "a"}));
  // Going back to 0 marks a part as not yet sent. "t" is reset too, although it keeps its place in
  // the middle.
  for (const Part& p : show->parts()) EXPECT_EQ(p.gpu_seq, 0u) << p.key;
  // Parts move together with their inputs, so a reorder opens nothing again.
  EXPECT_EQ(inputs.opened("/a.png"), 1);
}

TEST_F(ShowTest, CameraSourcesAreTheDistinctVisibleNamedOnes) {
  const auto show = make(scene_of({
      item("host", "camera", {0, 0, 1, 1}, R"({"host":true})"),
      item("a", "camera", {0, 0, 0.5, 0.5}, R"({"source":"desk"})"),
      item("b", "camera", {0.5, 0, 0.5, 0.5}, R"({"source":"desk"})"),
      item("c", "camera", {0, 0.5, 0.5, 0.5}, R"({"source":"door"})", 0, true),
      item("d", "camera", {0, 0.5, 0.5, 0.5}, R"({"source":""})"),
  }));
  // Two cameras on "desk" give one entry. The hidden "door", the empty source and the host add
  // nothing.
  EXPECT_EQ(show->camera_sources(), std::vector<std::string>{"desk"});
  const compose::NamedCamera desk{"desk", nullptr, 0};
  EXPECT_TRUE(show->camera_from_processor({})) << "a camera on an unserved source and one without a source";
  const auto named_only = make(scene_of({item("a", "camera", {0, 0, 0.5, 0.5}, R"({"source":"desk"})")}));
  // The only camera is on a source that is being served, so nothing is needed from the processor.
  // With an empty list the same show needs it again.
  EXPECT_FALSE(named_only->camera_from_processor(std::span(&desk, 1)));
  EXPECT_TRUE(named_only->camera_from_processor({}));
}

TEST_F(ShowTest, BackSplitFollowsTheFrontMostCoveringPart) {
  // Gives one letter per part in item order, B for a part that belongs to the back.
  const auto back_flags = [&](std::vector<scenes::Item> items) {
    const auto show = make(scene_of(std::move(items)));
    std::string flags;
    for (const Part& p : show->parts()) flags += p.back ? 'B' : '-';
    return flags;
  };
  const auto small = [](std::string id) { return item(id, "image", {0, 0, 0.2, 0.2}, picture_props("/" + id)); };
  // Covers half the frame (1 x 0.5), against 4 percent (0.2 x 0.2) for a small one.
  const auto big = [](std::string id) { return item(id, "image", {0, 0, 1, 0.5}, picture_props("/" + id)); };
  const auto host = item("h", "camera", {0, 0, 1, 1}, R"({"host":true})");
  // Neither the full-frame host nor the small pictures start a back, so nothing is split off.
  EXPECT_EQ(back_flags({small("a"), host, small("b")}), "---");
  // The big picture goes to the back together with what lies beneath it, while the text and the
  // host above it stay in front.
  EXPECT_EQ(back_flags({small("a"), big("b"), item("t", "text"), host, small("c")}), "BB---");
  // A camera that is not the host counts as covering at any size, here 0.1 x 0.1.
  EXPECT_EQ(back_flags({small("a"), item("cam", "camera", {0, 0, 0.1, 0.1}, R"({"source":"x"})"), small("c")}),
            "BB-");
  // A stage counts at any size as well, but the text beneath it is not moved to the back.
  EXPECT_EQ(back_flags({item("t", "text"), item("s", "stage", {0, 0, 0.1, 0.1}, R"({"path":"/s"})"), small("c")}),
            "-B-");
}

}  // namespace
}  // namespace player::scene::testing
