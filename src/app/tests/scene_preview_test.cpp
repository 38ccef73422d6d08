// The scene editor's preview as the page meets it: a scene that is not live,
// holding a picture of odd width, is previewed with `scenes_preview` and
// comes back through `preview_frame` with "which" set to "scene" as drawn
// 360 x 640 pictures; the live Show scene, previewed while a 1080 x 1920 clip
// plays, comes back as the output's own 270 x 480 thumbnails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/base64.hpp"
#include "json/json.hpp"
#include "studio_process.hpp"
#include "test_support/from_program.hpp"
#include "test_support/png_file.hpp"

namespace {

using namespace app_test;

std::vector<std::uint8_t> flat_picture(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> rows(std::size_t{width} * height * 3, 0x80);
  return test_support::encode_png({width, height, PNG_COLOR_TYPE_RGB, 8, std::move(rows)});
}

// Reads scene previews until one of the wanted width comes (at most 40 reads
// of up to the command's own wait each); each answer is the sequence (u64)
// and the slot's payload: width, height (u32 each) and the pixels.
constexpr const char* kReader = R"(
const readPreview = async (width) => {
  let after = 0;
  for (let i = 0; i < 40; ++i) {
    const bytes = new Uint8Array(await zarnell.invoke("preview_frame", {after, which: "scene"}));
    if (bytes.length < 16) continue;
    const view = new DataView(bytes.buffer);
    after = Number(view.getBigUint64(0, true));
    const found = {w: view.getUint32(8, true), h: view.getUint32(12, true), length: bytes.length};
    if (found.w === width) return found;
  }
  return null;
};
)";

std::string preview_script(const std::vector<std::uint8_t>& png, const fs::path& clip) {
  return std::string(kReader) + fmt::format(R"(
const bytes = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
const path = await zarnell.invoke("scenes_media_add", bytes("{}"), {{headers: {{"x-name": "badge.png"}}}});
const draft = {{id: "draft-1", name: "Draft", items: [
  {{id: "badge", kind: "image", x: 0.1, y: 0.1, w: 0.5, h: 0.5, props: {{path}}}}]}};
await zarnell.invoke("scenes_preview", {{scene: draft}});
const drawn = await readPreview(360);

await zarnell.invoke("show_mode_set", {{mode: "solo"}});
await zarnell.invoke("player_play", {{path: {}, looping: true}});
const show = (await zarnell.invoke("scenes_load")).find((scene) => scene.name === "Show");
show.items.push({{id: "badge", kind: "image", x: 0.2, y: 0.2, w: 0.5, h: 0.5, props: {{path}}}});
await zarnell.invoke("scenes_preview", {{scene: show}});
const aired = await readPreview(270);
const ended = await zarnell.invoke("scenes_preview", {{scene: null}});
return {{drawn, aired, ended}};
)",
                                            base::base64_encode(png), json::to_text(json::Value(clip.string())));
}

std::string sorted(const std::string& text) {
  const auto value = json::parse(text, {json::KeyOrder::Ascending});
  return value ? json::to_text(*value) : "not JSON: " + text;
}

TEST(ScenePreview, ADraftIsDrawnSmallAndTheLiveSceneComesFromTheOutput) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Studio studio("scene-preview");
  const fs::path clip = studio.add_clip(fs::path(test_support::from_program(ZZ_CLIP_FIXTURES)) / "portrait-3s.mp4");
  studio.start(studio.page_driver_env());
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();

  const auto answer = studio.run_page_script(preview_script(flat_picture(1081, 1921), clip));
  ASSERT_TRUE(answer) << studio.log_text();
  EXPECT_EQ(sorted(*answer), sorted(fmt::format(R"({{"drawn":{{"w":360,"h":640,"length":{}}},)"
                                                R"("aired":{{"w":270,"h":480,"length":{}}},"ended":null}})",
                                                16 + 360 * 640 * 4, 16 + 270 * 480 * 4)))
      << studio.log_text();
  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
