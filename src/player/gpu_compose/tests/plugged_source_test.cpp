// A picture kind the studio does not have, added to the Composer's list as a
// source of its own and set through the Composer's one settings door with a
// record of its own: its layer lies where it is listed, over the camera and
// under the overlay, covering the frame or in a place of its own, on the GPU
// over lavapipe and on the processor alike.
#include <gtest/gtest.h>

#include "gpu/testing/software_driver.hpp"
#include "player/frame/testing/test_frames.hpp"
#include "real_frame.hpp"

namespace player::gpu_compose::testing {
namespace {

// The plain source's settings record; no picture: it draws nothing.
struct PlainPicture {
  std::optional<vcam_core::DecodedFrame> picture;
};

// One opaque picture covering the frame, unkeyed.
class PlainSource final : public compose::Source {
 public:
  void update(const compose::Settings& settings) override {
    if (const auto* plain = settings.as<PlainPicture>()) picture_ = plain->picture;
  }
  std::expected<void, std::string> tick(compose::Frame&) override {
    ++ticks;
    return {};
  }
  std::expected<void, std::string> draw_gpu(compose::GpuLayers& target) override {
    if (!picture_) return {};
    target.add({compose::BgraView{picture_->data, picture_->width, picture_->height}, std::nullopt});
    return {};
  }
  std::expected<void, std::string> draw_cpu(compose::CpuLayers& target) override {
    if (picture_) target.add(frame::Layer::cover_of(*picture_, 255, frame::ClipKey::None));
    return {};
  }

  int ticks = 0;

 private:
  std::optional<vcam_core::DecodedFrame> picture_;
};

// One opaque picture in a rectangle of the frame, placed as a camera's look places it.
class PlacedSource final : public compose::Source {
 public:
  PlacedSource(vcam_core::DecodedFrame picture, look::Rect rect) : picture_(std::move(picture)) {
    look::Look look;
    look.rect = rect;
    place_.set(look);
  }
  std::expected<void, std::string> tick(compose::Frame&) override { return {}; }
  std::expected<void, std::string> draw_gpu(compose::GpuLayers& target) override {
    target.add({compose::BgraView{picture_.data, picture_.width, picture_.height}, place_.transform()});
    return {};
  }
  std::expected<void, std::string> draw_cpu(compose::CpuLayers& target) override {
    target.add(frame::Layer::camera_of(picture_, place_));
    return {};
  }

 private:
  vcam_core::DecodedFrame picture_;
  frame::CameraLayer place_;
};

// A Composer of `PreparedComposers` on the path it names.
struct Path {
  const char* name;
  compose::Composer& composer;
  int calls;  // the GPU hands out the previous frame: the second call shows the first's inputs
};

// The frame the path makes of the real camera frame now.
std::vector<std::uint8_t> frame_now(Path& p) {
  for (int i = 0; i < p.calls; ++i)
    if (!p.composer.compose({&real_frame().camera, nullptr, 0, false, false}).value_or(false)) ADD_FAILURE() << "no frame";
  return p.composer.nv12();
}

TEST(PluggedSource, DrawsOverTheCameraAndUnderTheOverlayOnBothPaths) {
  const RealFrame& f = real_frame();
  PreparedComposers composers;
  compose::Composer &on_gpu = composers.on_gpu, &on_cpu = composers.on_cpu;

  Path paths[] = {{"GPU", on_gpu, 2}, {"processor", on_cpu, 1}};
  // An odd size: the picture is cover-fitted into the frame like any clip.
  const vcam_core::DecodedFrame plain = player::frame::testing::solid(1081, 1921, {20, 20, 230});
  for (Path& p : paths) {
    SCOPED_TRACE(p.name);
    auto source = std::make_shared<PlainSource>();
    p.composer.insert_source(compose::Studio::kUnderTheOverlay, source);
    p.composer.update(PlainPicture{plain});
    ASSERT_EQ(p.composer.ensure_gpu(), &p.composer == &on_gpu);
    for (int i = 0; i < p.calls; ++i)
      ASSERT_TRUE(p.composer.compose({&f.camera, nullptr, 0, false, false}).value_or(false));
    EXPECT_EQ(p.composer.gpu_frame_drawn(), &p.composer == &on_gpu);
    EXPECT_EQ(source->ticks, p.calls);

    const auto& out = p.composer.nv12();
    // The person and the keyed background are both covered by the picture.
    const Yuv background = yuv_at(out, 50, 1000), person = yuv_at(out, 550, 1000);
    EXPECT_NEAR(person.y, background.y, 2);
    EXPECT_NEAR(person.v, background.v, 2);
    EXPECT_GT(background.v, 200);  // red
    // The overlay's half-white band lies over it.
    EXPECT_GT(yuv_at(out, 50, 1650).y, background.y + 40);
  }

  for (const auto& [x, y] : {std::pair{50u, 1000u}, {550u, 1000u}, {50u, 1650u}, {550u, 1450u}}) {
    const Yuv g = yuv_at(on_gpu.nv12(), x, y), c = yuv_at(on_cpu.nv12(), x, y);
    EXPECT_NEAR(g.y, c.y, 2) << x << "," << y;
    EXPECT_NEAR(g.u, c.u, 2) << x << "," << y;
    EXPECT_NEAR(g.v, c.v, 2) << x << "," << y;
  }
  for (const auto& message : gpu::testing::validation_log().take()) ADD_FAILURE() << "validation: " << message;
}

TEST(PluggedSource, TakesItsOwnRecordThroughTheOneDoorAndTheStudiosSourcesPassItOver) {
  PreparedComposers composers;
  Path paths[] = {{"GPU", composers.on_gpu, 2}, {"processor", composers.on_cpu, 1}};
  for (Path& p : paths) {
    SCOPED_TRACE(p.name);
    ASSERT_EQ(p.composer.ensure_gpu(), &p.composer == &composers.on_gpu);
    const std::vector<std::uint8_t> studio_only = frame_now(p);
    auto source = std::make_shared<PlainSource>();
    p.composer.insert_source(p.composer.sources().size(), source);
    EXPECT_EQ(frame_now(p), studio_only) << "nothing set: the source draws nothing";

    using player::frame::testing::Bgr;
    struct Step {
      const char* name;
      std::optional<Bgr> colour;
      bool red;
    } steps[] = {{"red", Bgr{20, 20, 230}, true}, {"green", Bgr{20, 230, 20}, false}, {"taken away", std::nullopt, false}};
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      p.composer.update(
          PlainPicture{step.colour ? std::optional(player::frame::testing::solid(1080, 1920, *step.colour)) : std::nullopt});
      const std::vector<std::uint8_t> out = frame_now(p);
      if (!step.colour) {
        // The studio's sources took nothing from the record: the frame is theirs again, byte for byte.
        EXPECT_EQ(out, studio_only);
        continue;
      }
      const Yuv background = yuv_at(out, 50, 1000), person = yuv_at(out, 550, 1000);
      EXPECT_NEAR(person.y, background.y, 2);
      if (step.red) EXPECT_GT(background.v, 200);
      else EXPECT_LT(background.v, 100);
    }
  }
  for (const auto& message : gpu::testing::validation_log().take()) ADD_FAILURE() << "validation: " << message;
}

TEST(PluggedSource, DrawsALayerInAPlaceOfItsOwnOnBothPaths) {
  PreparedComposers composers;
  Path paths[] = {{"GPU", composers.on_gpu, 2}, {"processor", composers.on_cpu, 1}};
  std::vector<std::uint8_t> outs[2];
  for (std::size_t i = 0; i < 2; ++i) {
    Path& p = paths[i];
    SCOPED_TRACE(p.name);
    ASSERT_EQ(p.composer.ensure_gpu(), &p.composer == &composers.on_gpu);
    const std::vector<std::uint8_t> studio_only = frame_now(p);
    // Blue in the right half of the frame.
    p.composer.insert_source(compose::Studio::kUnderTheOverlay,
                             std::make_shared<PlacedSource>(player::frame::testing::solid(540, 1920, {230, 20, 20}),
                                                            look::Rect{540, 0, 540, 1920}));
    outs[i] = frame_now(p);
    const auto& out = outs[i];
    EXPECT_EQ(p.composer.gpu_frame_drawn(), &p.composer == &composers.on_gpu);
    const Yuv blue = yuv_at(out, 800, 1000);
    EXPECT_GT(blue.u, 200);
    EXPECT_LT(blue.v, 128);
    // The overlay's half-white band lies over it.
    EXPECT_GT(yuv_at(out, 800, 1650).y, blue.y + 40);
    // The left half is the studio's alone.
    for (const auto& [x, y] : {std::pair{50u, 1000u}, {500u, 1000u}, {200u, 1650u}}) {
      const Yuv got = yuv_at(out, x, y), want = yuv_at(studio_only, x, y);
      EXPECT_NEAR(got.y, want.y, 1) << x << "," << y;
      EXPECT_NEAR(got.u, want.u, 1) << x << "," << y;
      EXPECT_NEAR(got.v, want.v, 1) << x << "," << y;
    }
  }
  for (const auto& [x, y] : {std::pair{600u, 1000u}, {1000u, 300u}, {800u, 1650u}}) {
    const Yuv g = yuv_at(outs[0], x, y), c = yuv_at(outs[1], x, y);
    EXPECT_NEAR(g.y, c.y, 2) << x << "," << y;
    EXPECT_NEAR(g.u, c.u, 2) << x << "," << y;
    EXPECT_NEAR(g.v, c.v, 2) << x << "," << y;
  }
  for (const auto& message : gpu::testing::validation_log().take()) ADD_FAILURE() << "validation: " << message;
}

}  // namespace
}  // namespace player::gpu_compose::testing
