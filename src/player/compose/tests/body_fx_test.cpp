// Where the body-bound layers of a pack go: reference length, head point,
// halo, lines and held clips, on a straight and on a turned camera.
#include "player/compose/body_fx.hpp"

#include <gtest/gtest.h>

#include "player/frame/camera_layer.hpp"

namespace player::compose {
namespace {

constexpr float kW = gpu_compositor::kOutputWidth, kH = gpu_compositor::kOutputHeight;

// A 1080 x 1920 camera drawn one to one over the output.
CameraPlace straight() { return CameraPlace{gpu_compositor::Transform{}, kW, kH, {1, 0, 0, 1}}; }

// A 1920 x 1080 camera turned a quarter to stand upright, as its layer places it.
CameraPlace turned() {
  frame::CameraLayer layer;
  look::Look look;
  look.rotation = 90;
  layer.set(look);
  return CameraPlace{layer.transform(), kH, kW, look.orientation()};
}

vision::pose::Pose body(float strength) {
  vision::pose::Pose p;
  p.points[vision::pose::head] = {0.5f, 0.3f, strength};
  p.points[vision::pose::shoulder_l] = {0.4f, 0.45f, strength};
  p.points[vision::pose::shoulder_r] = {0.6f, 0.45f, strength};
  p.points[vision::pose::wrist_l] = {0.3f, 0.7f, strength};
  p.points[vision::pose::wrist_r] = {0.7f, 0.7f, strength};
  p.hand_l = {0.25f, 0.75f, strength};
  p.hand_r = {0.75f, 0.75f, strength};
  return p;
}

roomfx::SpriteLayer halo_layer() {
  roomfx::SpriteLayer sprite;
  sprite.bgra.assign(4 * 2 * 4, 255);
  sprite.width = 4;
  sprite.height = 2;
  sprite.size = 2;
  sprite.lift = 0.5f;
  return sprite;
}

roomfx::Pack pack_of(std::vector<roomfx::Layer> layers) {
  roomfx::Pack pack;
  pack.layers = std::move(layers);
  pack.ms = 10'000;
  return pack;
}

roomfx::LinesLayer lines_layer(std::vector<roomfx::End> starts, std::vector<std::uint8_t> to) {
  roomfx::LinesLayer lines;
  lines.to = std::move(to);
  lines.keys = {{0, std::move(starts)}};
  lines.width = 0.01f;
  lines.glow = 0.02f;
  return lines;
}

void expect_at(Fraction2 got, Fraction2 want, const char* what) {
  EXPECT_NEAR(got[0], want[0], 1e-4) << what;
  EXPECT_NEAR(got[1], want[1], 1e-4) << what;
}

TEST(BodyFx, TheHaloSitsOverTheHeadSizedByTheShoulders) {
  const vision::pose::Pose seen = body(1);
  const BodyFx fx = body_fx(pack_of({halo_layer()}), 0, {&seen, nullptr, straight()});
  ASSERT_TRUE(fx.halo);
  // Shoulders 0.2 x 1080 = 216 pixels apart: a halo 432 wide, 216 high, its
  // centre 108 pixels above the head.
  const auto& r = fx.halo->box.rect;
  EXPECT_NEAR(r[2] * kW, 432, 1e-3);
  EXPECT_NEAR(r[3] * kH, 216, 1e-3);
  EXPECT_NEAR((r[0] + r[2] / 2), 0.5f, 1e-5);
  EXPECT_NEAR((r[1] + r[3] / 2) * kH, 0.3f * kH - 108, 1e-2);
  EXPECT_FLOAT_EQ(fx.halo->alpha, 1);
}

TEST(BodyFx, HiddenShouldersFallBackToTheBodyLength) {
  vision::pose::Pose seen = body(0.3f);
  seen.points[vision::pose::shoulder_r].strength = 0;
  const BodyFx fx = body_fx(pack_of({halo_layer()}), 0, {&seen, nullptr, straight()});
  ASSERT_TRUE(fx.halo);
  // (0.5, 0.4) to (0.5, 0.65): 0.25 x 1920 = 480 pixels; the head's opacity is twice its strength.
  EXPECT_NEAR(fx.halo->box.rect[2] * kW, 960, 1e-2);
  EXPECT_FLOAT_EQ(fx.halo->alpha, 0.6f);
}

TEST(BodyFx, WithoutTrackingTheHeadComesFromTheMaskTopOrNowhere) {
  // A 5 x 4 mask whose person fills the three middle columns, the middle one
  // from row 1 down, the others from row 2.
  std::vector<std::uint8_t> alpha(20, 0);
  for (int y = 1; y < 4; ++y) alpha[y * 5 + 2] = 200;
  for (int y = 2; y < 4; ++y) alpha[y * 5 + 1] = alpha[y * 5 + 3] = 255;
  alpha[1] = 128;  // not above 128
  const vision::person::Mask mask{alpha, {5, 4}, 0.7f};
  const auto top = mask_top(mask, straight());
  ASSERT_TRUE(top);
  expect_at(*top, {0.5f, 0.375f}, "mean x of the person, highest row centre");

  const BodyFx with_mask = body_fx(pack_of({halo_layer()}), 0, {nullptr, &mask, straight()});
  ASSERT_TRUE(with_mask.halo);
  EXPECT_FLOAT_EQ(with_mask.halo->alpha, 0.7f);
  EXPECT_FALSE(body_fx(pack_of({halo_layer()}), 0, {nullptr, nullptr, straight()}).halo);
  const std::vector<std::uint8_t> empty(20, 0);
  EXPECT_FALSE(mask_top(vision::person::Mask{empty, {5, 4}, 1}, straight()));
}

TEST(BodyFx, LinesRunFromTheirStartToTheirWristAtTheWeakerStrength) {
  vision::pose::Pose seen = body(1);
  seen.points[vision::pose::wrist_r].strength = 0.2f;
  const roomfx::Pack pack = pack_of({lines_layer(
      {roomfx::Point{0.1f, 0.1f}, roomfx::Wrist{roomfx::kLeftWrist}, roomfx::Point{0.9f, 0.1f}},
      {roomfx::kLeftWrist, roomfx::kRightWrist, roomfx::kRightWrist})});
  const BodyFx fx = body_fx(pack, 0, {&seen, nullptr, straight()});
  ASSERT_EQ(fx.lines.size(), 3u);
  struct Want {
    std::array<float, 4> ends;
    float width;
  } want[] = {
      {{0.1f, 0.1f, 0.3f, 0.7f}, 0.01f},         // a point to the left wrist, whole
      {{0.3f, 0.7f, 0.7f, 0.7f}, 0.01f * 0.4f},  // wrist to wrist: the right one's twice 0.2
      {{0.9f, 0.1f, 0.7f, 0.7f}, 0.01f * 0.4f},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(fx.lines[i].ends[k], want[i].ends[k], 1e-5) << i;
    EXPECT_NEAR(fx.lines[i].width, want[i].width, 1e-6) << i;
    EXPECT_FLOAT_EQ(fx.lines[i].glow, 0.02f);
  }
  seen.points[vision::pose::wrist_r].strength = 0;
  EXPECT_EQ(body_fx(pack, 0, {&seen, nullptr, straight()}).lines.size(), 1u) << "lines to an unseen wrist go";
}

TEST(BodyFx, AHeldClipIsASixteenByNineBoxOnTheHandByItsAnchor) {
  const vision::pose::Pose seen = body(0.25f);
  roomfx::ClipLayer free_clip;
  roomfx::ClipLayer held;
  held.anchor = roomfx::Anchor{0.25f, 1.0f, roomfx::Hand::Left, 2};
  const BodyFx fx = body_fx(pack_of({free_clip, held}), 0, {&seen, nullptr, straight()});
  ASSERT_EQ(fx.clips.size(), 1u);
  EXPECT_EQ(fx.clips[0].slot, 1u) << "the second clip layer's slot";
  const auto& r = fx.clips[0].placed.box.rect;
  // Two shoulder widths (216 pixels) wide, 9/16 of that high, its point
  // (0.25, 1) on the left hand.
  EXPECT_NEAR(r[2] * kW, 432, 1e-2);
  EXPECT_NEAR(r[3] * kH, 243, 1e-2);
  EXPECT_NEAR(r[0] + 0.25f * r[2], 0.25f, 1e-5);
  EXPECT_NEAR(r[1] + r[3], 0.75f, 1e-5);
  EXPECT_FLOAT_EQ(fx.clips[0].placed.alpha, 0.5f);
}

TEST(BodyFx, ATurnedCameraPlacesTheLayersWhereTheUprightPictureShowsThem) {
  const vision::pose::Pose seen = body(1);
  const roomfx::Pack pack = pack_of(
      {halo_layer(), lines_layer({roomfx::Wrist{roomfx::kLeftWrist}}, {roomfx::kRightWrist})});
  const BodyFx fx = body_fx(pack, 0, {&seen, nullptr, turned()});
  ASSERT_TRUE(fx.halo);
  EXPECT_NEAR(fx.halo->box.rect[0] + fx.halo->box.rect[2] / 2, 0.5f, 1e-4);
  EXPECT_NEAR(fx.halo->box.rect[2] * kW, 432, 0.5);
  ASSERT_EQ(fx.lines.size(), 1u);
  for (std::size_t k = 0; k < 4; ++k)
    EXPECT_NEAR(fx.lines[0].ends[k], (std::array{0.3f, 0.7f, 0.7f, 0.7f})[k], 1e-4) << k;
}

TEST(BodyFx, OnlyBodyBoundLayersFollowTheBody) {
  roomfx::ClipLayer free_clip, held;
  held.anchor = roomfx::Anchor{};
  EXPECT_FALSE(follows_body(pack_of({free_clip, roomfx::FillLayer{}, roomfx::GradeLayer{}})));
  EXPECT_TRUE(follows_body(pack_of({held})));
  EXPECT_TRUE(follows_body(pack_of({halo_layer()})));
  EXPECT_TRUE(follows_body(pack_of({lines_layer({}, {})})));
}

}  // namespace
}  // namespace player::compose
