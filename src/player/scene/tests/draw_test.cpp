// Drawing a show on the GPU compositor (as recorded calls) and on the processor.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "player/scene/testing/scene_fakes.hpp"
#include "test_support/held_clock.hpp"

namespace player::scene::testing {
namespace {

using namespace std::chrono_literals;

// Packed rows of one colour. The default `pts` of 0 stands for a frame without a time, which
// matters when it is passed as the host frame: the show then cannot tell a repeat from a new one.
vcam_core::DecodedFrame camera_frame(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> bgra,
                                     std::uint64_t pts = 0) {
  vcam_core::DecodedFrame f;
  f.width = w, f.height = h, f.pts = pts;
  for (std::uint32_t i = 0; i < w * h; ++i) f.data.insert(f.data.end(), bgra.begin(), bgra.end());
  return f;
}

// "end" and "backs" are listed without a number, because the index of "end" is a count and "backs"
// has none.
std::vector<std::string> ops(const std::vector<Call>& calls) {
  std::vector<std::string> out;
  for (const Call& c : calls) out.push_back(c.op == "end" || c.op == "backs" ? c.op : fmt::format("{} {}", c.op, c.index));
  return out;
}

// Searches from the back, so the latest call for the layer wins. The result points into `calls`;
// with a temporary list it may be used only within the same statement.
const Call* last_of(const std::vector<Call>& calls, std::string_view op, std::size_t index) {
  for (auto c = calls.rbegin(); c != calls.rend(); ++c)
    if (c->op == op && c->index == index) return &*c;
  return nullptr;
}

// Holds the clock, the inputs and the recorder as members, so they outlive the shows that the
// tests keep as locals and that refer to them.
class DrawTest : public ::testing::Test {
 protected:
  std::unique_ptr<SceneShow> make(const scenes::Scene& scene) {
    return SceneShow::make(scene, nullptr, nullptr, ShowOptions{.clock = clock, .open = inputs.opener()});
  }
  // One GPU frame, then the clock moves on.
  std::vector<Call> frame(SceneShow& show, const vcam_core::DecodedFrame* host,
                          std::span<const compose::NamedCamera> named = {}, base::Clock::Duration step = 50ms) {
    // Drawing must succeed here; a test that wants an error calls draw_gpu_by itself. The clock
    // moves after the draw, so the first frame is drawn at time 0 and frame i at i * 50 ms.
    EXPECT_TRUE(show.draw_gpu_by(gpu, host, named, std::nullopt));
    clock->sleep_for(step, {});
    return gpu.take();
  }
  // Shared with the show, so fades depend on the step given to frame() and not on how fast the
  // test runs.
  std::shared_ptr<base::Clock> clock = test_support::HeldClock::moving();
  FakeInputs inputs;
  RecordingGpu gpu;
};

TEST_F(DrawTest, CamerasFadeOutWhenFramesStopAndInWhenTheyReturn) {
  auto show = make(scene_of({item("c", "camera", {0, 0, 0.5, 0.5}, R"({"source":"desk"})")}));
  const auto f = camera_frame(2, 2, {0, 0, 255, 255});
  std::vector<float> opacity;
  std::vector<std::string> seen;
  // Reduces a frame's calls to one number: a hidden layer counts as 0, a faded one as its opacity,
  // and a layer without a "fade" call as fully visible.
  const auto note = [&](const std::vector<Call>& calls) {
    const Call* fade = last_of(calls, "fade", 0);
    const bool hidden = last_of(calls, "hide", 0) != nullptr;
    opacity.push_back(hidden ? 0.0f : fade ? fade->opacity : 1.0f);
  };
  std::uint64_t version = 1;
  // Frames arrive, then stop for half a second, then arrive again.
  for (int i = 0; i < 4; ++i) {
    // The pixels stay the same, but the rising version marks each frame as new. With a fixed
    // version the camera would in time count as frozen.
    const compose::NamedCamera desk{"desk", &f, version++};
    note(frame(*show, nullptr, std::span(&desk, 1)));
  }
  // The camera is still listed, but has no frame to show.
  const compose::NamedCamera silent{"desk", nullptr, 0};
  for (int i = 0; i < 8; ++i) note(frame(*show, nullptr, std::span(&silent, 1)));
  for (int i = 0; i < 8; ++i) {
    const compose::NamedCamera desk{"desk", &f, version++};
    note(frame(*show, nullptr, std::span(&desk, 1)));
  }
  // The fade runs at 0.2 per 50 ms step, so 250 ms from end to end. It starts with the first
  // silent frame, number 4, and reaches 0 at number 8; the return starts at number 12 and is
  // complete at 16.
  const std::vector<float> want = {1, 1, 1, 1, 0.8f, 0.6f, 0.4f, 0.2f, 0, 0, 0, 0, 0.2f, 0.4f, 0.6f, 0.8f, 1, 1, 1, 1};
  // Has to stop the test on a mismatch, since the loop indexes both lists by the length of `want`.
  ASSERT_EQ(opacity.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(opacity[i], want[i], 1e-4) << "frame " << i;
}

TEST_F(DrawTest, AFrozenCameraFadesAfterHalfASecond) {
  auto show = make(scene_of({item("c", "camera", {0, 0, 0.5, 0.5}, R"({"source":"desk"})")}));
  const auto f = camera_frame(2, 2, {0, 0, 255, 255});
  // The version stays 9 for the whole test, which is what makes the camera count as frozen
  // although a frame is present in each draw.
  const compose::NamedCamera desk{"desk", &f, 9};
  std::vector<float> opacity;
  for (int i = 0; i < 14; ++i) {
    const auto calls = frame(*show, nullptr, std::span(&desk, 1));
    ASSERT_NE(last_of(calls, "layer", 0), nullptr) << "the frame is still handed over";
    // `picture` is set only when pixels came, so a camera's pixels go along with each draw even if
    // the version is unchanged. Pictures from inputs are treated differently: they are sent once.
    EXPECT_EQ(last_of(calls, "layer", 0)->picture, 9u);
    const Call* fade = last_of(calls, "fade", 0);
    opacity.push_back(last_of(calls, "hide", 0) ? 0.0f : fade ? fade->opacity : 1.0f);
  }
  // Unchanged for 0.5 s from the frame at 0: from 0.5 s on it fades, 0.2 every 50 ms.
  const std::vector<float> want = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0.8f, 0.6f, 0.4f, 0.2f};
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(opacity[i], want[i], 1e-4) << "frame " << i;
}

TEST_F(DrawTest, OnlyGreenCamerasAreKeyedWithTheFixedParameters) {
  // Keying can be asked for in two ways, "bg":"green" and "green":true; the item between them asks
  // for neither and must stay without a key.
  auto show = make(scene_of({item("g", "camera", {0, 0, 0.5, 0.5}, R"({"bg":"green","source":"a"})"),
                             item("r", "camera", {0.5, 0, 0.5, 0.5}, R"({"source":"b"})"),
                             item("h", "camera", {0, 0.5, 0.5, 0.5}, R"({"green":true})")}));
  const auto host = camera_frame(2, 2, {1, 1, 1, 255}, 100);
  const auto cam = camera_frame(2, 2, {2, 2, 2, 255});
  const compose::NamedCamera named[] = {{"a", &cam, 4}, {"b", &cam, 4}};
  const auto calls = frame(*show, &host, named);
  // Stops the test if there is no key, because the next line dereferences it.
  ASSERT_TRUE(last_of(calls, "layer", 0)->key);
  const look::KeyParams& k = *last_of(calls, "layer", 0)->key;
  EXPECT_EQ((std::array{k.lead_low, k.lead_high, k.sat_low, k.sat_high, k.key_r, k.key_g, k.key_b, k.similarity,
                        k.smoothness, k.spill}),
            (std::array{0.015f, 0.05f, 0.04f, 0.075f, 0.0f, 0.85f, 0.2f, 0.3f, 0.1f, 1.0f}));
  EXPECT_FALSE(last_of(calls, "layer", 1)->key);
  EXPECT_TRUE(last_of(calls, "layer", 2)->key);
  EXPECT_EQ(last_of(calls, "layer", 2)->picture, show->host_version()) << "no source: the host frame";
  EXPECT_EQ(last_of(calls, "layer", 2)->bytes, host.data);
  // Keying does not turn on the alpha flag: the camera's own picture is still handed over as
  // opaque.
  EXPECT_FALSE(last_of(calls, "layer", 0)->alpha);
}

TEST_F(DrawTest, PicturesAreSentOnlyWhenNewAndAgainAfterAReorderOrHiding) {
  auto scene = scene_of({item("a", "image", {0, 0, 1, 1}, R"({"path":"/a"})"), item("t", "text", {0, 0, 1, 0.1},
                                                                                  R"({"text":"hi"})"),
                         item("b", "gif", {0, 0.5, 0.5, 0.25}, R"({"path":"/b"})")});
  // Must come before the lines that set pictures, since the states for "/a" and "/b" are made when
  // the show opens its inputs.
  auto show = make(scene);
  inputs.states["/a"]->show(4, 2, {1, 2, 3, 255});
  inputs.states["/b"]->show(2, 2, {4, 5, 6, 255});
  // Layers whose pixels were handed over in this frame; a layer that was merely placed again is
  // left out.
  const auto sent = [](const std::vector<Call>& calls) {
    std::vector<std::size_t> out;
    for (const Call& c : calls)
      if (c.op == "layer" && c.picture) out.push_back(c.index);
    return out;
  };
  auto first = frame(*show, nullptr);
  // The opening "end" carries 0 and drops whatever layers the compositor held; the closing one
  // carries 3, the number of layers now in use.
  EXPECT_EQ(ops(first), (std::vector<std::string>{"end", "backs", "layer 0", "layer 1", "layer 2", "end"}));
  EXPECT_EQ(first.front().index, 0u);
  EXPECT_EQ(first.back().index, 3u);
  EXPECT_EQ(sent(first), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(sent(frame(*show, nullptr)), std::vector<std::size_t>{});
  // Raises the sequence of "/b" alone, so layer 2 is sent while 0 and 1 keep what they have.
  inputs.states["/b"]->show(2, 2, {7, 7, 7, 255});
  EXPECT_EQ(sent(frame(*show, nullptr)), std::vector<std::size_t>{2});

  // Layers are known by position, so after a swap the compositor would show the old pictures in
  // the wrong places. All three are sent again, even the text, which keeps position 1.
  std::swap(scene.items[0], scene.items[2]);
  ASSERT_TRUE(show->update(scene));
  const auto reordered = frame(*show, nullptr);
  EXPECT_EQ(ops(reordered).front(), "end");
  EXPECT_EQ(reordered.front().index, 0u);
  EXPECT_EQ(sent(reordered), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(ops(frame(*show, nullptr)).front(), "backs") << "the layers are dropped once";

  // Hidden items keep their positions: they get a "hide" call under their own index, and the
  // layers are not renumbered.
  scene.items[1].hidden = true;
  scene.items[2].hidden = true;
  ASSERT_TRUE(show->update(scene));
  const auto hidden = frame(*show, nullptr);
  EXPECT_NE(last_of(hidden, "hide", 1), nullptr);
  EXPECT_NE(last_of(hidden, "hide", 2), nullptr);
  scene.items[1].hidden = false;
  scene.items[2].hidden = false;
  ASSERT_TRUE(show->update(scene));
  // Neither picture has changed, so it is the hiding that makes the show send them again. Layer 0
  // stayed visible and is not sent.
  EXPECT_EQ(sent(frame(*show, nullptr)), (std::vector<std::size_t>{1, 2})) << "shown again, sent again";
}

TEST_F(DrawTest, AWideStrideIsSentTightlyPackedAndFitted) {
  auto show = make(scene_of({item("v", "video", {0, 0, 1, 0.5}, R"({"path":"/v"})")}));
  auto& state = *inputs.states["/v"];
  // Each row has 3 * 4 = 12 bytes of pixels and 8 of padding.
  state.show(3, 2, {1, 2, 3, 255}, 20);
  const auto calls = frame(*show, nullptr);
  const Call* layer = last_of(calls, "layer", 0);
  ASSERT_TRUE(layer && layer->picture);
  EXPECT_EQ(layer->bytes.size(), 3u * 2 * 4);
  // With the padding left in, byte 12 would be 0; packed, it is the blue value of the second row.
  EXPECT_EQ(layer->bytes[12], 1);  // the second row's first pixel, right after the first row
  // 3:2 content in a 1080 x 960 box: 1080 x 720, centred.
  EXPECT_NEAR(layer->place.rect[3], 720.0 / 1920, 1e-6);
  EXPECT_NEAR(layer->place.rect[1], 120.0 / 1920, 1e-6);
  EXPECT_EQ(show->parts()[0].content_w, 3u);

  // Leaves 40 - 9 = 31 bytes where the last row ends at 20 + 12 = 32, so the picture is one byte
  // short. Dropping 8 would have cut padding only.
  state.pixels.resize(state.pixels.size() - 9);  // the last row runs past the end
  // Raised by hand because the change bypasses show(); without it the picture would not count as
  // new, and its absence would prove nothing.
  ++state.seq;
  const auto later = frame(*show, nullptr);
  const Call* skipped = last_of(later, "layer", 0);
  // The layer is still placed, but goes without pixels.
  ASSERT_NE(skipped, nullptr);
  EXPECT_FALSE(skipped->picture);
}

TEST_F(DrawTest, ACompositorErrorEndsTheWalk) {
  auto show = make(scene_of({item("t", "text"), item("u", "text")}));
  gpu.fail_layer = "frame size 0x0 out of range";
  // Called directly because frame() expects success.
  auto drawn = show->draw_gpu_by(gpu, nullptr, {}, std::nullopt);
  EXPECT_EQ(drawn, std::unexpected(std::string("frame size 0x0 out of range")));
  // The refused layer itself is not in the list, as the recorder fails before it writes anything
  // down.
  EXPECT_EQ(ops(gpu.take()), (std::vector<std::string>{"end", "backs"})) << "no scene_end after the error";
}

TEST_F(DrawTest, HostFrameVersionsAndTheFollowCrop) {
  auto show = make(scene_of({item("c", "camera", {0, 0, 0.5, 0.5}, R"({"follow":true})")}));
  const auto timed = camera_frame(2, 2, {1, 1, 1, 255}, 500);
  frame(*show, &timed);
  frame(*show, &timed);
  // Both frames carry the time 500, so the second is taken as a repeat and the version stays 1.
  EXPECT_EQ(show->host_version(), 1u);
  const auto untimed = camera_frame(2, 2, {1, 1, 1, 255}, 0);
  frame(*show, &untimed);
  frame(*show, &untimed);
  // Two draws of the untimed frame add one each: 1, 2, 3.
  EXPECT_EQ(show->host_version(), 3u) << "a frame without a time counts as new every time";

  ASSERT_TRUE(show->draw_gpu_by(gpu, &timed, {}, look::Window{0.1, 0.2, 0.5, 0.4}));
  // The window reaches the layer as its crop because the item has "follow" set.
  EXPECT_EQ(last_of(gpu.take(), "layer", 0)->place.crop, (std::array<float, 4>{0.1f, 0.2f, 0.5f, 0.4f}));
}

TEST_F(DrawTest, ProcessorCanvases) {
  const std::size_t full = 1080u * 1920 * 4;
  // The cutout host camera divides the canvases: items before it go into the back, items after it
  // into the front. Here none comes after, so the front stays empty and no second full canvas is
  // made.
  const auto back_only = make(scene_of({item("a", "image", {0, 0, 1, 1}, R"({"path":"/a"})"),
                                        item("h", "camera", {0, 0, 1, 1}, R"({"host":true,"cutout":true})")}));
  inputs.states["/a"]->show(2, 2, {50, 60, 70, 255});
  const compose::CpuScene only = back_only->draw_cpu(nullptr, {});
  EXPECT_EQ(only.back.size(), full);
  EXPECT_TRUE(only.front.empty());
  // The offset of column 500 in row 1000, four bytes a pixel. Byte 0 is blue, which is 50 in the
  // image.
  EXPECT_EQ(only.back[(1000 * 1080 + 500) * 4], 50);
  EXPECT_EQ(only.layer->look().rect.w, 1080u);

  const auto with_widget = make(scene_of({item("a", "image", {0, 0, 1, 1}, R"({"path":"/a"})"),
                                          item("h", "camera", {0, 0, 1, 1}, R"({"host":true,"cutout":true})"),
                                          item("g", "likes", {0, 0.9, 1, 0.05})}));
  const compose::CpuScene both = with_widget->draw_cpu(nullptr, {});
  EXPECT_EQ(both.back.size(), full);
  EXPECT_EQ(both.front.size(), full);
  EXPECT_EQ(both.front[(1000 * 1080 + 500) * 4 + 3], 0) << "the picture lies behind";
  // The widget's box spans rows 0.9 * 1920 = 1728 to 0.95 * 1920 = 1824, so row 1800 lies inside
  // it. Offset 3 is the alpha, which is 0 wherever the front has no drawing.
  EXPECT_NE(both.front[(std::size_t{1800} * 1080 + 10) * 4 + 3], 0) << "the bar is in front";
  // The empty back around the picture is opaque black.
  const auto empty = make(scene_of({}));
  const compose::CpuScene black = empty->draw_cpu(nullptr, {});
  EXPECT_EQ((std::array{black.back[0], black.back[1], black.back[2], black.back[3]}),
            (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
}

TEST_F(DrawTest, TheProcessorDrawsOnlyTheHostFrameForCameras) {
  const auto show = make(scene_of({item("c", "camera", {0, 0, 0.5, 0.5}, R"({"source":"desk"})"),
                                   item("d", "camera", {0.5, 0.5, 0.5, 0.5})}));
  const auto host = camera_frame(2, 2, {10, 20, 30, 255});
  const compose::CpuScene drawn = show->draw_cpu(&host, {});
  // With no named cameras passed, the item that names "desk" falls back to the host frame and
  // shows the same 10 as the item without a source.
  EXPECT_EQ(drawn.back[(100 * 1080 + 100) * 4], 10);
  EXPECT_EQ(drawn.back[(std::size_t{1500} * 1080 + 800) * 4], 10);
}

// As on the GPU: an item naming a camera the loop holds shows that camera's
// frame (none: nothing), the others the live camera's.
TEST_F(DrawTest, TheProcessorDrawsANamedCameraItemFromItsOwnFrame) {
  const auto show = make(scene_of({item("c", "camera", {0, 0, 0.5, 0.5}, R"({"source":"desk"})"),
                                   item("d", "camera", {0.5, 0.5, 0.5, 0.5}),
                                   item("e", "camera", {0.5, 0, 0.5, 0.5}, R"({"source":"door"})")}));
  const auto host = camera_frame(2, 2, {10, 20, 30, 255});
  const auto desk = camera_frame(2, 2, {70, 80, 90, 255});
  // "door" is listed without a frame, which differs from not being listed: its item must not fall
  // back to the host frame. The three blue values 70, 10 and 0 tell the cases apart.
  const compose::NamedCamera named[] = {{"desk", &desk, 1}, {"door", nullptr, 0}};
  const compose::CpuScene drawn = show->draw_cpu(&host, named);
  EXPECT_EQ(drawn.back[(100 * 1080 + 100) * 4], 70) << "the named camera";
  EXPECT_EQ(drawn.back[(std::size_t{1500} * 1080 + 800) * 4], 10) << "the live camera";
  EXPECT_EQ(drawn.back[(100 * 1080 + 800) * 4], 0) << "a named camera without a frame";
}

TEST_F(DrawTest, TheEditorPreviewTakesCamerasAndSurfacesFromItsLists) {
  // Adds a surface number to the plain fake, so its picture is one that lives on the GPU and has
  // to be looked up among the read-back surfaces.
  struct SurfaceInput : FakeInput {
    using FakeInput::FakeInput;
    std::uint32_t vram() const override { return 3; }
  };
  auto shared_state = std::make_shared<InputState>();
  shared_state->seq = 5;  // a picture kept on the GPU: no bytes
  shared_state->w = 4, shared_state->h = 4;
  ShowOptions options{.clock = clock,
                      .open = [&](std::string_view, const json::Value&)
                          -> std::expected<std::unique_ptr<scene_src::SceneInput>, std::string> {
                        return std::make_unique<SurfaceInput>(shared_state);
                      }};
  const auto show = SceneShow::make(
      scene_of({item("s", "screen", {0, 0, 1, 0.5}, R"({"display":"1"})"),
                item("c", "camera", {0, 0.5, 0.5, 0.5}, R"({"source":"desk"})"), item("t", "text", {0.5, 0.5, 0.5, 0.1}, R"({"text":"x"})")}),
      nullptr, nullptr, options);
  // The marker holds the picture's sequence 5, the surface number 3 and the size 4 x 4. It tells
  // the editor which surface to read back.
  EXPECT_EQ(show->screen_markers(clock->now()), (std::vector<ScreenMarker>{{5, 3, 4, 4}}));
  // The view without a name is the live camera; the item asks for "desk" and so must show 40, not
  // 1.
  const CameraView views[] = {{std::nullopt, camera_frame(2, 2, {1, 1, 1, 255})},
                              {"desk", camera_frame(2, 2, {40, 40, 40, 255})}};
  // Surface 2 is there to be passed over: finding 90 and not 9 shows that the match goes by number
  // and not by position.
  const SurfaceReadBack read_backs[] = {{2, camera_frame(2, 1, {9, 9, 9, 255})}, {3, camera_frame(2, 1, {90, 90, 90, 255})}};
  const auto canvas = show->draw_cpu_by(views, read_backs);
  ASSERT_EQ(canvas.size(), 1080u * 1920 * 4);
  EXPECT_EQ(canvas[(std::size_t{1500} * 1080 + 200) * 4], 40);
  // The box is 1080 x 960, so a 2:1 picture becomes 1080 x 540 in rows 210 to 749, and row 480 is
  // inside.
  EXPECT_EQ(canvas[(std::size_t{480} * 1080 + 540) * 4], 90) << "the read-back surface, fitted 2:1 in the box";
  // Row 10 is empty only if the shape comes from the 2 x 1 read-back frame. The input's own 4 x 4
  // would fit as 960 x 960 and cover it.
  EXPECT_EQ(canvas[(std::size_t{10} * 1080 + 540) * 4], 0) << "above the fitted picture";
  EXPECT_EQ(show->parts()[0].cpu_seq, 5u);
}

TEST_F(DrawTest, ChangedTellsTheEditorWhenToRedraw) {
  auto show = make(scene_of({item("a", "image", {0, 0, 1, 1}, R"({"path":"/a"})"), item("c", "camera")}));
  // The camera item does not make the show count as changed; the answer comes from the image
  // input.
  EXPECT_FALSE(show->changed(clock->now())) << "no picture yet";
  inputs.states["/a"]->show(2, 2, {1, 1, 1, 255});
  EXPECT_TRUE(show->changed(clock->now()));
  // Drawing takes note of the sequence it used, so the same picture no longer counts as a change.
  show->draw_cpu(nullptr, {});
  EXPECT_FALSE(show->changed(clock->now()));
  inputs.states["/a"]->gone = true;
  // Raises the sequence again, so that a new picture is waiting and the false answer below can
  // only come from `gone`.
  inputs.states["/a"]->show(2, 2, {1, 1, 1, 255});
  EXPECT_FALSE(show->changed(clock->now())) << "a gone input never counts";
}

}  // namespace
}  // namespace player::scene::testing
