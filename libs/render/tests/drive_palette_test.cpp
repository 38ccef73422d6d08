// The face scene's palette: the colour of a reference, the 68-entry table,
// the red limit of the world colours, and the world passes' cut in its 17
// floats.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "prep_music.hpp"
#include "render/detail/cine/drive/palette.hpp"
#include "render/detail/cine/drive/world_override.hpp"

namespace {

namespace drive = render::cine::drive;
namespace prep = render::cine::prep;
using drive::Vec3;
using Colours = std::vector<core::scene::LinearRgb>;

using render::frame::math::kWhite;
constexpr float kMidGrey = 0.2158605f;  // "#808080" in linear light

void expect_colour_near(Vec3 got, Vec3 want, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

// References 0 to 63 name scene colours, with white past the end of the list. 64 to 67 name the
// four world slots; while the world colours are off, 64 + k falls back to scene colour k, so 65
// gives the second colour and 66 gives white. From 68 on the answer is white.
TEST(DrivePalette, ReferencesNameSceneColoursWorldSlotsOrWhite) {
  const Colours colours{{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}};
  const prep::WorldPaletteState off{};
  const prep::WorldPaletteState on{true, {Vec3{0, 0, 1}, Vec3{0, 1, 0}, Vec3{1, 0, 0}, Vec3{1, 1, 0}}};
  struct Case {
    std::size_t ref;
    const prep::WorldPaletteState& world;
    Vec3 want;
  } const cases[] = {
      {0, off, {0.1f, 0.2f, 0.3f}}, {1, on, {0.4f, 0.5f, 0.6f}}, {2, off, kWhite},     {63, on, kWhite},
      {64, off, {0.1f, 0.2f, 0.3f}}, {65, off, {0.4f, 0.5f, 0.6f}}, {66, off, kWhite}, {64, on, {0, 0, 1}},
      {67, on, {1, 1, 0}},           {68, on, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ref);
    EXPECT_EQ(drive::palette_colour(colours, c.world, c.ref), c.want);
  }
}

TEST(DrivePalette, AnEmptyPaletteWithoutWorldColoursIsAllWhite) {
  const drive::PaletteTable table = drive::palette_table({}, drive::limited_world_colours(std::nullopt, {}));
  for (const Vec3& entry : table) EXPECT_EQ(entry, kWhite);
}

TEST(DrivePalette, TheTableIsPaddedWithTheLastColourThenTakesTheWorldSlots) {
  const Colours colours{{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}};
  // The table differs from a single lookup in its unused scene entries: reference 2 on its own is
  // white, while the table repeats the last scene colour up to entry 63. The world slots are not
  // padded that way, so entry 66 is white when there is no third scene colour.
  const drive::PaletteTable plain = drive::palette_table(colours, {});
  EXPECT_EQ(plain[1], (Vec3{0.4f, 0.5f, 0.6f}));
  EXPECT_EQ(plain[63], (Vec3{0.4f, 0.5f, 0.6f}));
  EXPECT_EQ(plain[64], (Vec3{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(plain[66], kWhite);
  // None of these four has more red than its green or blue, so the red limit passes them through
  // and the results can be compared exactly.
  const auto world = drive::limited_world_colours(
      std::array{Vec3{0, 0, 1}, Vec3{0, 1, 0}, Vec3{0, 0.5f, 0.5f}, Vec3{0.2f, 0.2f, 0.2f}}, colours);
  const drive::PaletteTable coloured = drive::palette_table(colours, world);
  EXPECT_TRUE(world.on);
  EXPECT_EQ(coloured[64], (Vec3{0, 0, 1}));
  EXPECT_EQ(coloured[67], (Vec3{0.2f, 0.2f, 0.2f}));
}

// Greying keeps the luminance: pure red weighs 0.2126, and 0.2126 * 0.2348 + 0.7874 * 0.2066 gives
// the same. Without a scene colour the limit is that of a grey one.
TEST(DrivePalette, ARedWorldColourIsHeldToTheRedOfItsSceneColour) {
  struct Case {
    const char* name;
    Colours scene;
    Vec3 want;
  } const cases[] = {
      {"pure red reference keeps it", {{1, 0, 0}}, {1, 0, 0}},
      {"grey reference greys it", {{kMidGrey, kMidGrey, kMidGrey}}, {0.2348f, 0.2066f, 0.2066f}},
      {"no reference greys it too", {}, {0.2348f, 0.2066f, 0.2066f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto world = drive::limited_world_colours(std::array{Vec3{1, 0, 0}, kWhite, kWhite, kWhite}, c.scene);
    expect_colour_near(world.colours[0], c.want);
    const Vec3 got = world.colours[0];
    // The pure red reference is left out because its limit is above 1 and nothing is cut there. In
    // the other cases red ends up exactly at the limit, 0.12 of itself above green.
    if (c.scene.empty() || c.scene[0][1] > 0) {
      EXPECT_NEAR((got.x - got.y) / got.x, 0.12f, 1e-4f);
    }
  }
}

// The limit is 0.12 plus the scene colour's own excess, measured as a share of its red: (0.5 -
// 0.25) / 0.5 gives 0.5, hence 0.62. A colour without excess, or an index past the list, leaves
// 0.12.
TEST(DrivePalette, TheRedLimitFollowsTheSceneColoursExcess) {
  const Colours colours{{1, 0, 0}, {0.5f, 0.25f, 0.0f}, {0, 1, 1}};
  EXPECT_FLOAT_EQ(drive::red_limit(colours, 0), 1.12f);
  EXPECT_FLOAT_EQ(drive::red_limit(colours, 1), 0.62f);
  EXPECT_FLOAT_EQ(drive::red_limit(colours, 2), 0.12f);
  EXPECT_FLOAT_EQ(drive::red_limit(colours, 3), 0.12f);
}

// A pass with fixed answers. `asked` counts the calls to `cut`, which lets the tests tell a pass
// that was skipped from one that was asked and had no cut.
class FixedPass : public drive::CutPass {
 public:
  FixedPass(std::optional<float> weight, std::optional<drive::WorldCut> cut) : weight_(weight), cut_(cut) {}
  void show(const drive::WorldState&) override {}
  std::optional<float> weight() const override { return weight_; }
  std::optional<drive::WorldCut> cut(const core::features::MusicFrame&) override {
    ++asked;
    return cut_;
  }
  int asked = 0;

 private:
  std::optional<float> weight_;
  std::optional<drive::WorldCut> cut_;
};

// The values differ from field to field, so that one landing in the wrong place shows up in the
// layout test.
drive::WorldCut cut_with_lens(float lens) {
  drive::WorldCut cut{.has_pose = true, .lens = lens, .start_beat = 12.0f};
  cut.pose.yaw = 30.0f;
  cut.pose.frame = {0.1f, 0.2f, 0.3f};
  cut.pose.look = 3;
  return cut;
}

TEST(DriveWorldOverride, TheFirstVisiblePassWithACutIsKept) {
  // A weight of 0 means the pass is not even asked. A missing weight counts as visible, so `none`
  // is asked, has no cut, and the search moves on to `first` and ends there.
  FixedPass hidden(0.0f, cut_with_lens(10.0f));
  FixedPass none(std::nullopt, std::nullopt);
  FixedPass first(0.5f, cut_with_lens(35.0f));
  FixedPass second(std::nullopt, cut_with_lens(85.0f));
  drive::CutPass* passes[] = {&hidden, &none, &first, &second};
  const drive::WorldOverride got = drive::frame_override(passes, 0.0f, prep_music::music_at(1.0f));
  EXPECT_EQ(hidden.asked, 0);
  EXPECT_EQ(none.asked, 1);
  EXPECT_EQ(second.asked, 0);
  EXPECT_EQ(got.lens, 35.0f);
}

TEST(DriveWorldOverride, AFullyHiddenFaceSkipsEveryPass) {
  FixedPass pass(1.0f, cut_with_lens(35.0f));
  drive::CutPass* passes[] = {&pass};
  // With 1.0 as the second argument the search does not start, although the pass itself has full
  // weight and a cut to offer.
  EXPECT_EQ(drive::frame_override(passes, 1.0f, prep_music::music_at(1.0f)), drive::WorldOverride{});
  EXPECT_EQ(pass.asked, 0);
}

TEST(DriveWorldOverride, NoCutIsSeventeenZeros) {
  const drive::WorldOverride none = drive::override_of(std::nullopt);
  std::array<float, 17> floats{};
  // The copy takes the size of the struct, so the struct must stay at 17 floats of four bytes, 68
  // bytes, to match the array.
  std::memcpy(floats.data(), &none, sizeof none);
  for (const float f : floats) EXPECT_EQ(f, 0.0f);
}

TEST(DriveWorldOverride, ACutIsLaidOutFloatForFloat) {
  const drive::WorldOverride o = drive::override_of(cut_with_lens(35.0f));
  std::array<float, 17> f{};
  std::memcpy(f.data(), &o, sizeof o);
  // The yaw lies at index 4, the frame at 8 to 10, the look at 12, the lens at 14 and the start
  // beat at 15. Moving a field in the struct breaks this order even when the size stays the same.
  const std::array<float, 17> want{1, 1, 0, 1, 30, 0, 0, 0, 0.1f, 0.2f, 0.3f, 0, 3, 1, 35, 12, 0};
  EXPECT_EQ(f, want);
  // A cut without a pose still passes on its lens and start beat; the other floats keep their
  // defaults.
  drive::WorldCut no_pose{.lens = 20.0f, .start_beat = 4.0f};
  const drive::WorldOverride lens_only = drive::override_of(no_pose);
  EXPECT_EQ(lens_only, (drive::WorldOverride{.lens = 20.0f, .start_beat = 4.0f}));
}

}  // namespace
