// Element motion and the runway drive of one frame.
#include "render/detail/cine/prep/motion.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "prep_music.hpp"

namespace {

namespace prep = render::cine::prep;
namespace math = render::frame::math;
using core::features::MusicFrame;
using prep_music::music_at;
using core::features::Signal;
using core::fx_channels::Channel;
using core::fx_channels::ChannelState;
using core::scene::Model;
using core::scene::Target;

// The three angles and the three coordinates all differ and the scale is not 1, so swapped axes or
// a dropped factor change the matrix.
Model placed_model() {
  Model m;
  m.transform.position = {1.0f, 2.0f, -3.0f};
  m.transform.rotation = {20.0f, 30.0f, 40.0f};
  m.transform.scale = 1.5f;
  return m;
}

// The tolerance is absolute and applies to each entry; 0 asks for equal values. The matrix is
// indexed by column first, then row.
void expect_matrix_near(const math::Mat4& got, const math::Mat4& want, float tolerance, const std::string& what) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(got.c[c][r], want.c[c][r], tolerance) << what << " [" << c << "][" << r << "]";
}

// The angle about y between the x axes of two rotations without tilt.
float turn_between(const math::Mat4& from, const math::Mat4& to) {
  // A turn by t about y makes the first column (cos t, 0, -sin t), so the negated third entry is
  // the sine. A uniform scale cancels in atan2. The difference is not wrapped, so both angles must
  // lie well inside half a turn, as the small sways here do.
  return std::atan2(-to.c[0][2], to.c[0][0]) - std::atan2(-from.c[0][2], from.c[0][0]);
}

TEST(ElementMotion, AStillModelIsItsPlacementExactly) {
  const Model m = placed_model();
  const math::Mat4 want = math::placement({1.0f, 2.0f, -3.0f}, math::from_degrees({20.0f, 30.0f, 40.0f}), 1.5f);
  // Neither time 7 nor bar 3.3 may leave a trace on a model without spin, face look or reactions,
  // hence the exact comparison.
  const math::Mat4 got = prep::element_motion_at(m, music_at(7.0f, 3.3f));
  for (int c = 0; c < 4; ++c) EXPECT_EQ(got.c[c], want.c[c]) << "column " << c;
}

TEST(ElementMotion, OutsideItsWindowOnlyTheTranslationStays) {
  Model m = placed_model();
  m.window = core::visuals::Window{.start = 10.0f, .end = 20.0f, .fade = 1.0f};
  const math::Mat4 got = prep::element_motion_at(m, music_at(30.0f));
  // At 30 s the window has closed, and the three axis columns shrink to zero. The model collapses
  // to a point at its position instead of losing its matrix.
  for (int c = 0; c < 3; ++c) EXPECT_EQ(got.c[c], (std::array<float, 4>{})) << "column " << c;
  EXPECT_EQ(got.c[3], (std::array<float, 4>{1.0f, 2.0f, -3.0f, 1.0f}));
  // Fully open, the model is its full size.
  const auto x = prep::element_motion_at(m, music_at(15.0f)).c[1];
  EXPECT_NEAR(std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]), 1.5f, 1e-6f);
}

TEST(ElementMotion, ScaleReactionKeepsAFloor) {
  Model m = placed_model();
  // `music_at` gives an energy of 1, so the reaction amounts to -3. The size stops at 0.05 of 1.5,
  // that is 0.075, rather than reaching zero or turning the model inside out.
  m.react = {{Target::Scale, Signal::Energy, -3.0f}};
  const auto x = prep::element_motion_at(m, music_at(0.0f)).c[0];
  EXPECT_NEAR(std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]), 1.5f * 0.05f, 1e-7f);
}

TEST(ElementMotion, SpinTurnsOnceEveryTwoPiSeconds) {
  Model m = placed_model();
  // Spin is in radians per second, so 2 pi seconds bring the model back to where it started, up to
  // float rounding.
  m.spin = 1.0f;
  expect_matrix_near(prep::element_motion_at(m, music_at(6.2831855f)), prep::element_motion_at(m, music_at(0.0f)),
                     1e-5f, "full turn");
}

TEST(ElementMotion, FaceModelsSwayOverEightBars) {
  Model m;
  m.face = core::scene::FaceLook{};
  m.face->sway = 0.1f;
  const math::Mat4 rest = prep::element_motion_at(m, music_at(0.0f, 0.0f));
  // The sway follows a sine over eight bars: a quarter of the way, at bar 2, it is at +0.1
  // radians, and at bar 6 at -0.1.
  EXPECT_NEAR(turn_between(rest, prep::element_motion_at(m, music_at(0.0f, 2.0f))), 0.1f, 1e-6f);
  EXPECT_NEAR(turn_between(rest, prep::element_motion_at(m, music_at(0.0f, 6.0f))), -0.1f, 1e-6f);
  Model faceless;
  // At bar 0 the sine is 0, so `rest` has no sway in it and must equal a model without a face look
  // at any bar.
  expect_matrix_near(prep::element_motion_at(faceless, music_at(0.0f, 2.0f)), rest, 0.0f, "no face look");
}

TEST(ElementMotion, LiftRaisesStraightUpWhateverTheRotation) {
  Model m = placed_model();
  m.spin = 0.7f;
  const math::Mat4 still = prep::element_motion_at(m, music_at(3.0f));
  m.react = {{Target::Lift, Signal::Energy, 0.5f}};
  const math::Mat4 lifted = prep::element_motion_at(m, music_at(3.0f));
  // The lift of 0.5 is added to the height after the rotation. Added before it, the tilt and spin
  // of this model would also move x and z.
  EXPECT_EQ(lifted.c[3][0], still.c[3][0]);
  EXPECT_FLOAT_EQ(lifted.c[3][1], still.c[3][1] + 0.5f);
  EXPECT_EQ(lifted.c[3][2], still.c[3][2]);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(lifted.c[c], still.c[c]);
}

// The drive multiplies `level` by `intensity`. `start` and `end` are bars and shape the grid's
// ramps.
ChannelState state_of(Channel channel, float level, float intensity, std::uint32_t start = 0, std::uint32_t end = 0) {
  ChannelState s;
  s.channel = channel;
  s.level = level;
  s.intensity = intensity;
  s.start = start;
  s.end = end;
  return s;
}

TEST(RunwayDrive, WithoutChannelsOnlyTheMusicDrives) {
  core::runway::Runway runway;  // its director is off
  MusicFrame music = music_at(1.0f, 2.25f);
  music.kick = 0.5f;
  music.bass = 0.4f;
  music.sub = 0.7f;
  const prep::RunwayDrive drive = prep::runway_drive_values(runway, 9, music, {}, 0.0f);
  EXPECT_EQ(drive.react_drive, runway.react.drive(music));
  EXPECT_FLOAT_EQ(drive.low, 0.7f);
  // Starting from a default drive and filling in two values shows that every other value stays at
  // its default without channels. `low` is the larger of bass 0.4 and sub 0.7.
  prep::RunwayDrive music_only;
  music_only.react_drive = drive.react_drive;
  music_only.low = drive.low;
  EXPECT_EQ(drive, music_only);
}

TEST(RunwayDrive, LowTakesTheBassWhenTheSubIsNotANumber) {
  MusicFrame music = music_at(0.0f);
  music.bass = 0.3f;
  // Comparisons with NaN are false, so `std::max(sub, bass)` would return the NaN and
  // `std::max(bass, sub)` the bass. The order of the operands therefore matters to how `low` is
  // worked out.
  music.sub = std::nanf("");
  EXPECT_FLOAT_EQ(prep::drive_of_channels({}, {}, music).low, 0.3f);
  music.bass = 3.0f;
  // The sub is still NaN here, and the bass of 3 is held at 1.
  EXPECT_FLOAT_EQ(prep::drive_of_channels({}, {}, music).low, 1.0f);
}

TEST(RunwayDrive, GridRampsOverTheFirstAndLastTwoBarsOfItsSpan) {
  const std::vector<ChannelState> states{state_of(Channel::Grid, 0.8f, 0.5f, 8, 16)};
  // The full height is level times intensity, 0.8 * 0.5. At bar 9, one bar into the two-bar ramp,
  // half of it shows, 0.2; bar 15 mirrors that before the end at 16.
  const float h = 0.4f;
  const std::vector<std::pair<float, float>> cases{{8, 0}, {9, h * 0.5f}, {10, h}, {12, h}, {14, h}, {15, h * 0.5f},
                                                   {16, 0}, {20, 0}};
  for (const auto& [bar, want] : cases)
    EXPECT_NEAR(prep::drive_of_channels({}, states, music_at(0.0f, bar)).grid, want, 1e-6f) << "bar " << bar;
  // An inactive grid entry does not count.
  const std::vector<ChannelState> idle{state_of(Channel::Grid, 0.0f, 1.0f, 8, 16)};
  EXPECT_EQ(prep::drive_of_channels({}, idle, music_at(0.0f, 12)).grid, 0.0f);
}

TEST(RunwayDrive, GainsHoldToTheirRanges) {
  core::runway::Runway runway;
  runway.prism = 5.0f;
  const std::vector<ChannelState> states{
      state_of(Channel::Moments, 2.0f, 2.0f), state_of(Channel::Gear, 1.0f, 1.2f),
      state_of(Channel::Glitch, 2.0f, 2.0f),  state_of(Channel::SpaceGlitch, 0.5f, 0.5f),
      state_of(Channel::HoverFx, 3.0f, 1.0f), state_of(Channel::Prism, 1.0f, 0.8f)};
  // Level times intensity is capped per channel: moments reach 4 and stop at 1.5, glitch also
  // reaches 4 but stops at 1, and gear passes 1 with 1.2. The runway's prism of 5 is held to 1
  // before it is multiplied, giving 0.8; capping only the product of 4 would give 1.
  const prep::RunwayDrive drive = prep::drive_of_channels(runway, states, music_at(0.0f));
  EXPECT_FLOAT_EQ(drive.moments, 1.5f);
  EXPECT_FLOAT_EQ(drive.gear, 1.2f);
  EXPECT_FLOAT_EQ(drive.glitch, 1.0f);
  EXPECT_FLOAT_EQ(drive.space_glitch, 0.25f);
  EXPECT_FLOAT_EQ(drive.hover_fx, 1.0f);
  EXPECT_FLOAT_EQ(drive.prism, 0.8f);
  runway.prism = 0.5f;
  // Below its cap the runway's own prism scales the channel: 0.5 * 0.8.
  EXPECT_FLOAT_EQ(prep::drive_of_channels(runway, states, music_at(0.0f)).prism, 0.4f);
}

TEST(RunwayDrive, CameraIsTheFirstActiveCameraEntryWhole) {
  ChannelState idle = state_of(Channel::Camera, 0.0f, 1.0f);
  ChannelState active = state_of(Channel::Camera, 0.6f, 0.9f, 4, 8);
  active.hash = 1234;
  ChannelState later = state_of(Channel::Camera, 1.0f, 1.0f);
  const std::vector<ChannelState> states{idle, active, later};
  // The entry of level 0 is passed over, and the later one does not win by its higher level. Order
  // in the list decides, and the whole state comes through, with its bars and hash.
  EXPECT_EQ(prep::drive_of_channels({}, states, music_at(0.0f)).camera, active);
  EXPECT_FALSE(prep::drive_of_channels({}, std::vector<ChannelState>{idle}, music_at(0.0f)).camera);
}

}  // namespace
