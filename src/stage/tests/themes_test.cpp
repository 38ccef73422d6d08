// Overlay themes for the front end: the patch that restyles a stored layout,
// the style record and the preview picture with their limits.
#include <gtest/gtest.h>

#include "json/parse.hpp"
#include "json/write.hpp"
#include "stage/files.hpp"
#include "stage/stage.hpp"
#include "stage/themes.hpp"

namespace stage {
namespace {

// Without a style the key is left out altogether, which is a different case from a stored null.
json::Value settings_with_battle_style(std::optional<std::string> style) {
  json::Value document = default_settings();
  json::Object& monitor = *document.if_object()->find("monitor")->if_object();
  if (style) monitor.set("battleStyle", json::Value(*style));
  else if (monitor.contains("battleStyle")) {
    json::Object without;
    for (const auto& member : monitor) if (member.key != "battleStyle") without.set(member.key, member.value);
    // The trimmed copy is moved in after the loop, which still reads from the old object.
    monitor = std::move(without);
  }
  return document;
}

// A missing key is recorded as a failure and answered with a shared null, so nested calls go on
// and fail in turn instead of following a null pointer. The result otherwise points into the value
// passed in, which must outlive it.
const json::Value& at(const json::Value& value, std::string_view key) {
  const json::Value* found = value.if_object() ? value.if_object()->find(key) : nullptr;
  EXPECT_TRUE(found) << key;
  static const json::Value kNull;
  return found ? *found : kNull;
}

TEST(ThemePatch, TheMonitorBattleStyleBecomesFlatUnlessClassic) {
  struct Case {
    std::optional<std::string> stored;
    std::optional<std::string> patched;
  };
  // A stored "classic" is respected by leaving the key out of the patch. An absent style gets
  // "flat" like "3d" does, and a style that is already "flat" is written again.
  for (const Case& c : {Case{"3d", "flat"}, Case{std::nullopt, "flat"}, Case{"classic", std::nullopt},
                        Case{"flat", "flat"}}) {
    SCOPED_TRACE(c.stored.value_or("absent"));
    const auto patch = theme_patch(settings_with_battle_style(c.stored), "monitor", "gold");
    ASSERT_TRUE(patch);
    const json::Value& monitor = at(*patch, "monitor");
    // Two keys are the layout and the battle style, one is the layout alone. The count also
    // catches a key that has no business in the patch.
    EXPECT_EQ(monitor.if_object()->size(), c.patched ? 2u : 1u);
    EXPECT_EQ(at(at(monitor, "layout"), "theme"), json::Value("gold"));
    if (c.patched) {
      EXPECT_EQ(at(monitor, "battleStyle"), json::Value(*c.patched));
    }
  }
}

TEST(ThemePatch, ACameraThemeLeavesTheMonitorSection) {
  const auto patch = theme_patch(default_settings(), "camera", "neon");
  ASSERT_TRUE(patch);
  // The counts here and below show that the patch holds the camera's layout and nothing else, so
  // merging it cannot touch the battle style of the monitor.
  EXPECT_EQ(patch->if_object()->size(), 1u);
  const json::Value& camera = at(*patch, "camera");
  EXPECT_EQ(camera.if_object()->size(), 1u);
  const json::Value& layout = at(camera, "layout");
  EXPECT_EQ(at(layout, "theme"), json::Value("neon"));
  // Written in full: the record's own keys first.
  EXPECT_EQ(layout.if_object()->begin()->key, "v");
}

TEST(ThemePatch, NothingForAnUnknownPathThemeOrLayout) {
  json::Value broken = default_settings();
  broken.if_object()->find("camera")->if_object()->set("layout", json::Value("flat"));
  // This layout is an object, unlike the text in the document above, but it has no more than a
  // version. Both must give no patch, as must a document without any sections.
  json::Value unreadable = default_settings();
  unreadable.if_object()->find("camera")->if_object()->set("layout", *json::parse(R"({"v":1})"));
  EXPECT_FALSE(theme_patch(default_settings(), "Monitor", "neon"));
  EXPECT_FALSE(theme_patch(default_settings(), "monitor", "Neon"));
  EXPECT_FALSE(theme_patch(broken, "camera", "neon"));
  EXPECT_FALSE(theme_patch(unreadable, "camera", "neon"));
  EXPECT_FALSE(theme_patch(json::Value{}, "camera", "neon"));
}

TEST(ThemeStyle, OnlyASixDigitTintRecolours) {
  const auto plain = stage_theme_style("neon", std::nullopt);
  ASSERT_TRUE(plain);
  EXPECT_EQ(at(*plain, "id"), json::Value("neon"));
  // A tint that is malformed is ignored and not refused: a missing #, four or seven digits, or
  // letters beyond f give the same style as no tint at all.
  for (const char* ignored : {"ff0000", "#ff00", "#ff00001", "#gg0000", ""})
    EXPECT_EQ(json::to_text(*stage_theme_style("neon", ignored)), json::to_text(*plain)) << ignored;
  for (const char* tint : {"#ff0000", "#FF0000"})
    EXPECT_NE(json::to_text(*stage_theme_style("neon", tint)), json::to_text(*plain)) << tint;
  // The id is matched with its case, and an unknown one is an error, unlike a bad tint.
  EXPECT_EQ(stage_theme_style("Neon", std::nullopt).error(), local(kUnknownDesign));
}

TEST(ThemePreview, TheSizeIsCheckedBeforeTheId) {
  struct Case {
    std::uint32_t w, h;
    bool in_range;
  };
  for (const Case c : {Case{15, 100, false}, Case{100, 641, false}, Case{16, 16, true}, Case{640, 16, true},
                       Case{16, 640, true}, Case{0, 0, false}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    // The id is unknown in all of these cases, so the error tells which check came first: 15x100
    // reports the size, while 16x16 gets as far as the id. Both sides may run from 16 to 640, ends
    // included.
    const auto unknown = stage_theme_preview("nope", c.w, c.h, std::nullopt);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), local(c.in_range ? kUnknownDesign : kPreviewSize));
  }
  EXPECT_EQ(stage_theme_preview("glass", 641, 100, std::nullopt).error(), local(kPreviewSize));
}

TEST(ThemePreview, APictureIsOpaqueRgbaOfTheAskedSize) {
  for (const auto& tint : {std::optional<std::string>(), std::optional<std::string>("#12ab34")}) {
    const auto picture = stage_theme_preview("arcade", 100, 50, tint);
    ASSERT_TRUE(picture);
    // Four bytes for each pixel: 100 * 50 * 4 is 20000.
    ASSERT_EQ(picture->size(), 20'000u);
    // The alpha is the last byte of a pixel, at 3, 7, 11 and so on. The assertion stops at the
    // first wrong one, where an expectation could report 5000 of them.
    for (std::size_t alpha = 3; alpha < picture->size(); alpha += 4) ASSERT_EQ((*picture)[alpha], 255) << alpha;
  }
  // Odd and tall sizes take the camera layout.
  const auto tall = stage_theme_preview("plain-slim", 17, 33, std::nullopt);
  ASSERT_TRUE(tall);
  // The rows follow one another without padding, even at an odd width: 17 * 33 * 4 is 2244 bytes.
  EXPECT_EQ(tall->size(), 17u * 33u * 4u);
}

}  // namespace
}  // namespace stage
