// The scene palette of the moment: which rotation is chosen, the per-slot
// blend that keeps brightness and limits red, and the face's pair guard.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/color.hpp"
#include "render/detail/cine/prep/scene_palette.hpp"

namespace {

namespace prep = render::cine::prep;
using core::fx_channels::Palettes;
using core::scene::LinearRgb;
using prep::CineScene;

float palette_lum(const LinearRgb& c) { return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]; }

// How far red leads the other two channels, as a share of red.
float redness(const LinearRgb& c) { return c[0] <= 0.0f ? 0.0f : (c[0] - std::max(c[1], c[2])) / c[0]; }

LinearRgb hex(const std::string& text) { return *core::scene::parse_hex(text); }

LinearRgb at_lum(const LinearRgb& c, float u) {
  const float s = u / palette_lum(c);
  return {c[0] * s, c[1] * s, c[2] * s};
}

void expect_near(const LinearRgb& got, const LinearRgb& want, const char* what) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-5f) << what << " channel " << k;
}

// A rotation of one-bar segments: at beat 0 it shows one set whole; at beat
// 4 the next segment starts its fade from that set to the other.
Palettes rotation(std::vector<std::vector<std::string>> sets, std::vector<std::uint64_t> prism = {}) {
  return Palettes{.enabled = true, .bars = {1}, .fade_beats = 1.0f, .sets = std::move(sets), .prism = std::move(prism)};
}

CineScene scene_with(std::vector<LinearRgb> palette, Palettes palettes) {
  CineScene scene;
  scene.scene_seed = 77;
  scene.palette = std::move(palette);
  scene.world_palettes = prep::PaletteSchedule{.palettes = std::move(palettes), .seed = 5};
  return scene;
}

// The palette blended for `beat`, the scene's own colours restored after
// (as the driver resets them before every frame).
std::vector<LinearRgb> palette_after(CineScene& scene, float beat) {
  const std::vector<LinearRgb> base = scene.palette;
  prep::scene_palette_at(scene, beat);
  std::vector<LinearRgb> blended = std::move(scene.palette);
  scene.palette = base;
  return blended;
}

std::vector<LinearRgb> palette_after(CineScene&& scene, float beat) { return palette_after(scene, beat); }

TEST(ScenePaletteTest, RedSetsKeepTheSlotBrightnessAndStayWithinTheRedAllowance) {
  struct Case {
    const char* name;
    LinearRgb base;
    float allowance;
  };
  const Case cases[] = {
      {"grey base", {0.5f, 0.5f, 0.5f}, 0.12f},
      {"reddish base", {0.8f, 0.4f, 0.2f}, 0.5f + 0.12f},
      {"dark base", {0.02f, 0.03f, 0.01f}, 0.12f},
  };
  for (const Case& c : cases) {
    const LinearRgb got = palette_after(scene_with({c.base}, rotation({{"#ff0000"}})), 0.0f).at(0);
    EXPECT_NEAR(palette_lum(got), palette_lum(c.base), 1e-5f) << c.name;
    EXPECT_LE(redness(got), c.allowance + 1e-4f) << c.name;
  }
  // A grey base is pulled most of the way from pure red to grey.
  const LinearRgb grey = palette_after(scene_with({{0.5f, 0.5f, 0.5f}}, rotation({{"#ff0000"}})), 0.0f).at(0);
  EXPECT_LT(grey[0], 0.5f * 1.2f);
  EXPECT_GT(grey[1], 0.5f * 0.9f);
}

TEST(ScenePaletteTest, TheFadeRunsFromOneSetToTheOtherAtTheBaseBrightness) {
  const std::vector<LinearRgb> base = {{0.4f, 0.4f, 0.4f}, {0.1f, 0.2f, 0.3f}};
  const std::vector<std::string> green = {"#00ff00", "#20ff40"};
  const std::vector<std::string> blue = {"#0000ff", "#2040ff"};
  CineScene scene = scene_with(base, rotation({green, blue}));
  const std::vector<LinearRgb> first = palette_after(scene, 0.0f);  // one set whole
  const bool green_first = first[0][1] > first[0][2];
  const std::vector<std::string>& from = green_first ? green : blue;
  const std::vector<std::string>& to = green_first ? blue : green;
  const std::vector<LinearRgb> fade_start = palette_after(scene, 4.0f);  // t = 0
  const std::vector<LinearRgb> fade_end = palette_after(scene, 5.0f);    // t = 1
  for (std::size_t i = 0; i < base.size(); ++i) {
    const float u = palette_lum(base[i]);
    expect_near(first[i], at_lum(hex(from[i]), u), "beat 0");
    expect_near(fade_start[i], at_lum(hex(from[i]), u), "t = 0");
    expect_near(fade_end[i], at_lum(hex(to[i]), u), "t = 1");
  }
  const std::vector<LinearRgb> halfway = palette_after(scene, 4.5f);
  EXPECT_NEAR(palette_lum(halfway[1]), palette_lum(base[1]), 1e-5f);
  EXPECT_GT(halfway[0][1], 0.0f);
  EXPECT_GT(halfway[0][2], 0.0f);
}

TEST(ScenePaletteTest, SlotsWithoutTwoSetColoursKeepTheirColour) {
  const std::vector<LinearRgb> base = {{0.0f, 0.0f, 0.0f}, {0.3f, 0.3f, 0.3f}, {0.2f, 0.6f, 0.1f}};
  // Slot 0 is black and stays black; slot 1 has a text that is no colour;
  // slot 2 is past the end of the set.
  const std::vector<LinearRgb> got = palette_after(scene_with(base, rotation({{"#00ff00", "teal"}})), 0.0f);
  expect_near(got[0], base[0], "black slot");
  expect_near(got[1], base[1], "unparsable colour");
  expect_near(got[2], base[2], "slot past the set");
}

TEST(ScenePaletteTest, NoActiveRotationLeavesThePaletteAndReturnsZero) {
  const std::vector<LinearRgb> base = {{0.3f, 0.3f, 0.3f}};
  CineScene none;
  none.palette = base;
  EXPECT_EQ(prep::scene_palette_at(none, 3.0f), 0.0f);
  EXPECT_EQ(none.palette, base);

  CineScene off = scene_with(base, rotation({{"#00ff00"}}));
  off.world_palettes->palettes.enabled = false;
  EXPECT_EQ(prep::scene_palette_at(off, 3.0f), 0.0f);
  EXPECT_EQ(off.palette, base);

  CineScene before_music = scene_with(base, rotation({{"#00ff00"}}));
  EXPECT_EQ(prep::scene_palette_at(before_music, -1.0f), 0.0f);
  EXPECT_EQ(before_music.palette, base);
}

TEST(ScenePaletteTest, TheFaceWorldKeepsThePaletteButStillGivesThePrismShare) {
  const std::vector<LinearRgb> base = {{0.3f, 0.3f, 0.3f}};
  CineScene scene = scene_with(base, rotation({{"#00ff00"}}, {0}));
  scene.face_world_focus.on = true;
  EXPECT_EQ(prep::scene_palette_at(scene, 0.0f), 1.0f);
  EXPECT_EQ(scene.palette, base);

  scene.face_world_focus.on = false;
  EXPECT_EQ(prep::scene_palette_at(scene, 0.0f), 1.0f);
  EXPECT_NE(scene.palette, base);
}

TEST(ScenePaletteTest, TheRunwayRotationReplacesTheWorldsAndAFaceModelsOwnComesFirst) {
  const std::vector<LinearRgb> base = {{0.3f, 0.3f, 0.3f}};
  CineScene scene = scene_with(base, rotation({{"#00ff00"}}));
  core::runway::Runway runway;
  runway.palettes = rotation({{"#0000ff"}});
  scene.runway = runway;
  const LinearRgb runway_blue = palette_after(scene, 0.0f).at(0);
  expect_near(runway_blue, at_lum(hex("#0000ff"), palette_lum(base[0])), "runway rotation");

  core::scene::FaceLook face;
  face.fx_director.enabled = true;
  face.fx_director.channels.enabled = true;
  face.fx_director.channels.palettes = rotation({{"#ffff00"}});
  core::scene::Model model;
  model.face = face;
  prep::ModelItem item;
  item.source = model;
  scene.model_items = {item};
  expect_near(palette_after(scene, 0.0f).at(0), at_lum(hex("#ffff00"), palette_lum(base[0])), "face rotation");

  // A face model whose palettes are off leaves the choice to the scene.
  scene.model_items[0].source = [&] {
    core::scene::Model off = model;
    off.face->fx_director.channels.palettes.enabled = false;
    return off;
  }();
  expect_near(palette_after(scene, 0.0f).at(0), runway_blue, "face palettes off");
}

// A face model whose grid is palette slot 0 and accent slot 1, with its
// own rotation of one set.
CineScene face_scene(std::vector<LinearRgb> base, std::vector<std::string> set) {
  core::scene::FaceLook face;
  face.color = 0;
  face.accent = 1;
  face.fx_director.enabled = true;
  face.fx_director.channels.enabled = true;
  face.fx_director.channels.palettes = rotation({std::move(set)});
  core::scene::Model model;
  model.face = face;
  prep::ModelItem item;
  item.source = model;
  CineScene scene;
  scene.palette = std::move(base);
  scene.model_items = {item};
  return scene;
}

float pair_red(const LinearRgb& x, const LinearRgb& y) {
  const float r = x[0] + y[0];
  return r <= 0.0f ? 0.0f : std::clamp((r - std::max(x[1] + y[1], x[2] + y[2])) / r, 0.0f, 1.0f);
}

TEST(ScenePaletteTest, ThePairGuardBringsARedGridAndAccentPairToItsLimit) {
  const std::vector<LinearRgb> greys = {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}};
  // Yellow and magenta are each within the allowance; together red leads.
  const std::vector<LinearRgb> guarded = palette_after(face_scene(greys, {"#ffff00", "#ff00ff"}), 0.0f);
  ASSERT_GT(pair_red(at_lum(hex("#ffff00"), 0.5f), at_lum(hex("#ff00ff"), 0.5f)), 0.2f);
  EXPECT_NEAR(pair_red(guarded[0], guarded[1]), 0.12f, 1e-3f);
  EXPECT_LE(pair_red(guarded[0], guarded[1]), 0.12f + 1e-6f);
  expect_near(guarded[0], at_lum(hex("#ffff00"), 0.5f), "the grid is left");
  EXPECT_NEAR(palette_lum(guarded[1]), 0.5f, 1e-5f);

  const std::vector<LinearRgb> calm = palette_after(face_scene(greys, {"#00ff00", "#0000ff"}), 0.0f);
  expect_near(calm[1], at_lum(hex("#0000ff"), 0.5f), "a pair below its limit");

  // Without both slots in the palette there is no pair to guard.
  const std::vector<LinearRgb> one = palette_after(face_scene({greys[0]}, {"#ffff00", "#ff00ff"}), 0.0f);
  expect_near(one[0], at_lum(hex("#ffff00"), 0.5f), "a lone grid slot");
}

}  // namespace
