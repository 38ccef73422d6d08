// Scenes as a new user meets them: the main window's page stores two pictures
// (a full 1080 x 1920 one and one of odd width), puts on the Show layout and
// saves a scene of its own through its own bridge; after a restart the page
// reads the list back cleaned from the user's data folder. The scene editor's
// lists of what can be captured show another program's window.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/base64.hpp"
#include "base/files.hpp"
#include "json/json.hpp"
#include "json/path.hpp"
#include "scenes/scene.hpp"
#include "studio_process.hpp"
#include "picture_decode/png.hpp"
#include "test_support/from_program.hpp"
#include "test_support/png_file.hpp"
#include "test_support/x_server.hpp"
#include "test_support/x_window.hpp"

namespace {

using namespace app_test;

// An opaque picture with a colour ramp, so it does not compress to nothing.
std::vector<std::uint8_t> picture(std::uint32_t width, std::uint32_t height) {
  // Three bytes a pixel, rows packed with no padding: a width of 1081 gives rows of 3243 bytes,
  // not a multiple of four.
  std::vector<std::uint8_t> rows;
  rows.reserve(std::size_t{width} * height * 3);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      // The casts keep the low eight bits, so the ramps repeat every 256 pixels: the pixel at x
      // 300, y 5 becomes 44, 5, 41.
      rows.push_back(static_cast<std::uint8_t>(x));
      rows.push_back(static_cast<std::uint8_t>(y));
      rows.push_back(static_cast<std::uint8_t>(x ^ y));
    }
  return test_support::encode_png({width, height, PNG_COLOR_TYPE_RGB, 8, std::move(rows)});
}

std::string sha256_hex(const std::vector<std::uint8_t>& bytes) {
  // The buffer has room for the longest digest OpenSSL knows; only the `length` bytes that were
  // written are printed, two hex digits each, so 64 characters for SHA-256.
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return fmt::format("{:02x}", fmt::join(digest.begin(), digest.begin() + length, ""));
}

void write_file(const fs::path& path, const std::string& text) {
  // The temporary stream is closed at the end of this statement, before the rename, so whoever
  // watches for `path` finds the whole text and never a half-written one.
  std::ofstream(path.string() + ".partial") << text;
  fs::rename(path.string() + ".partial", path);
}

// Runs `script` in the page of a studio started on the home; the answer as JSON.
json::Value run_page(Studio& studio, const std::string& script) {
  const fs::path script_file = studio.home() / "page-script.js";
  const fs::path answer = studio.home() / "page-answer.json";
  // An existing answer file is what ends the wait below, so one left by an earlier run on the same
  // home would be taken for this run's.
  fs::remove(answer);
  write_file(script_file, script);
  studio.start({"GTK_MODULES=" + test_support::from_program(ZZ_PAGE_DRIVER), "ZZ_PAGE_SCRIPT=" + script_file.string(),
                "ZZ_PAGE_ANSWER=" + answer.string()});
  // A studio that exits early ends the wait too, instead of using up the 90 s.
  EXPECT_TRUE(wait_for([&] { return fs::exists(answer) || !studio.running(); }, 90s)) << studio.log_text();
  // The studio is stopped before its answer is read, so two calls on one home are a run and a
  // restart: whatever the second one sees has survived on disk.
  const std::optional<int> status = studio.terminate();
  EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << studio.log_text();
  const std::string text = read_all(answer);
  auto value = json::parse(text);
  EXPECT_TRUE(value) << text << studio.log_text();
  return value ? std::move(*value) : json::Value();
}

// Values are compared as JSON text, so an expected string carries its own quotes, and a stored
// null ("null") stays distinct from a missing key ("absent").
std::string text_at(const json::Value& value, std::initializer_list<std::string_view> path) {
  const json::Value* found = json::find(value, path);
  return found ? json::to_text(*found) : "absent";
}

TEST(Scenes, SavedFromThePageTheyComeBackCleanedAfterARestart) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Studio studio("scenes");
  const std::vector<std::uint8_t> full = picture(1080, 1920);
  const std::vector<std::uint8_t> odd = picture(1081, 1921);

  // Doubled braces are literal ones for fmt; the three single pairs take the full, the odd and
  // again the full picture. That third upload is a valid PNG named notes.txt, so only its name can
  // get it refused, while the empty upload has a good name and no bytes. The list mixes in what
  // cleaning must deal with: a zero width, an x far outside, a repeated item id, the kind
  // "sticker" and a second scene with the id "mine".
  const json::Value first = run_page(studio, fmt::format(R"(
const bytes = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
const refusal = (call) => call.then(() => "accepted", (failure) => failure);
const full = await zarnell.invoke("scenes_media_add", bytes("{}"), {{headers: {{"x-name": "Backdrop.PNG"}}}});
const odd = await zarnell.invoke("scenes_media_add", bytes("{}"), {{headers: {{"x-name": "odd.png"}}}});
const look = await zarnell.invoke("scenes_show_look");
const list = await zarnell.invoke("scenes_load");
list.push({{id: "mine", name: "Mine", theme: "dark", items: [
  {{id: "back", kind: "image", w: 0, x: -5, props: {{path: full}}}},
  {{id: "side", kind: "image", props: {{path: odd}}}},
  {{id: "back", kind: "image"}},
  {{id: "note", kind: "sticker"}}]}});
list.push({{id: "mine", name: "Second of the same id"}});
return {{
  full, odd, look,
  saved: await zarnell.invoke("scenes_save", {{scenes: list}}),
  noId: await refusal(zarnell.invoke("scenes_save", {{scenes: [{{name: "no id"}}]}})),
  text: await refusal(zarnell.invoke("scenes_media_add", bytes("{}"), {{headers: {{"x-name": "notes.txt"}}}})),
  empty: await refusal(zarnell.invoke("scenes_media_add", new Uint8Array(0), {{headers: {{"x-name": "a.png"}}}})),
}};)",
                                                         base::base64_encode(full), base::base64_encode(odd),
                                                         base::base64_encode(full)));

  const fs::path media = studio.data_dir() / "scenes" / "media";
  // Stored files are named by the digest of their bytes, with the extension in lower case:
  // "Backdrop.PNG" ends up as a .png.
  const fs::path full_path = media / (sha256_hex(full) + ".png");
  const fs::path odd_path = media / (sha256_hex(odd) + ".png");
  EXPECT_EQ(text_at(first, {"full"}), json::to_text(json::Value(full_path.string())));
  EXPECT_EQ(text_at(first, {"odd"}), json::to_text(json::Value(odd_path.string())));
  EXPECT_EQ(base::read_file(full_path), std::string(full.begin(), full.end()));
  EXPECT_EQ(text_at(first, {"look"}), R"(["show",true])");
  EXPECT_EQ(text_at(first, {"saved"}), "null");
  // Only the start of the message is compared; the refusal names the argument and the command.
  EXPECT_TRUE(text_at(first, {"noId"}).starts_with(R"("invalid args `scenes` for command `scenes_save`)"))
      << text_at(first, {"noId"});
  EXPECT_EQ(text_at(first, {"text"}), R"("Pick a picture, GIF or video.")");
  EXPECT_EQ(text_at(first, {"empty"}), R"("Pick a picture, GIF or video.")");

  // A stored picture the user removed by hand is no longer offered to the output.
  fs::remove(odd_path);
  const json::Value second = run_page(studio, "return await zarnell.invoke(\"scenes_load\");");
  const auto list = json::read<scenes::SceneList>(second);
  ASSERT_TRUE(list) << list.error().message << json::to_text(second);
  // Three scenes were saved: Show, Mine and a second one with the id "mine". The first holder of
  // an id stays.
  ASSERT_EQ(list->size(), 2u) << json::to_text(second);
  EXPECT_EQ((*list)[0].id, "show");
  EXPECT_EQ((*list)[0].name, "Show");
  EXPECT_EQ((*list)[0].items.size(), 4u);
  const scenes::Scene& mine = (*list)[1];
  EXPECT_EQ(mine.name, "Mine");
  // A key the scene type has no field for survives the save and the load in `extra`.
  EXPECT_EQ(json::to_text(*mine.extra.find("theme")), R"("dark")");
  // Of the four items the second "back" and the sticker are gone.
  ASSERT_EQ(mine.items.size(), 2u) << json::to_text(second);
  // Out-of-range numbers are pulled to the nearest limit, w from 0 to 0.01 and x from -5 to -1,
  // and the item is kept.
  EXPECT_EQ(mine.items[0].w, 0.01);
  EXPECT_EQ(mine.items[0].x, -1);
  EXPECT_EQ(json::to_text(*mine.items[0].props.find("path")), json::to_text(json::Value(full_path.string())));
  // The item whose file was removed stays in the scene with an empty path; its neighbour's path is
  // untouched.
  EXPECT_EQ(json::to_text(*mine.items[1].props.find("path")), R"("")");
}

// The window of another program, of real size with an odd width, on an X
// server of the test's own so that nothing else is listed; the studio's own
// windows are left out.
TEST(Scenes, TheEditorListsAnotherProgramsWindowWithItsPreview) {
  // Declared before the studio, so the server and the window are destroyed after it.
  test_support::XServer server(1920, 1080);
  // At 1920 rows the window reaches 840 below the 1080-row screen, yet the preview size expected
  // further down has the shape of the whole window.
  test_support::XWindow game(test_support::WindowSpec{
      .title = "Racing Game", .app_class = "Racer", .width = 1079, .height = 1920, .colour = 0x2080c0, .x = 0, .y = 0});
  Studio studio("scene-lists");
  const json::Value answer = run_page(studio, R"(
return {
  windows: await zarnell.invoke("list_windows"),
  displays: await zarnell.invoke("list_displays"),
  worlds: await zarnell.invoke("scenes_worlds"),
};)");
  const json::Value* windows = json::find(answer, {"windows"});
  ASSERT_TRUE(windows && windows->if_array()) << json::to_text(answer);
  ASSERT_EQ(windows->if_array()->size(), 1u) << json::to_text(*windows);
  const json::Value& window = (*windows->if_array())[0];
  EXPECT_EQ(text_at(window, {"id"}), json::to_text(json::Value(game.id_text())));
  EXPECT_EQ(text_at(window, {"title"}), R"("Racing Game")");
  EXPECT_EQ(text_at(window, {"app"}), R"("Racer")");

  // The preview: the window's colour, 320 pixels on its longer side.
  const json::Value* thumb = json::find(window, {"thumb"});
  ASSERT_TRUE(thumb && thumb->if_string()) << json::to_text(window);
  constexpr std::string_view kPrefix = "data:image/png;base64,";
  ASSERT_TRUE(thumb->if_string()->starts_with(kPrefix));
  const auto png = base::base64_decode(std::string_view(*thumb->if_string()).substr(kPrefix.size()));
  ASSERT_TRUE(png);
  std::vector<std::uint8_t> rgb;
  // The decoder reports the layout first and writes into the span it is handed, so `rgb` is sized
  // inside the callback and has to outlive the call.
  const auto layout = picture_decode::png::decode(*png, {}, [&](const picture_decode::png::Layout& l) {
    rgb.resize(l.row_bytes * l.height);
    return std::expected<std::span<std::uint8_t>, std::string>(rgb);
  });
  ASSERT_TRUE(layout) << layout.error();
  // 1079 * 320 / 1920 is 179.83, rounded down.
  EXPECT_EQ(layout->width, 179u);
  EXPECT_EQ(layout->height, 320u);
  // The first three bytes are the top left pixel in R, G, B order, matching the window's 0x2080c0.
  EXPECT_EQ(std::vector<std::uint8_t>(rgb.begin(), rgb.begin() + 3), (std::vector<std::uint8_t>{0x20, 0x80, 0xc0}));

  const json::Value* displays = json::find(answer, {"displays"});
  ASSERT_TRUE(displays && displays->if_array() && displays->if_array()->size() == 1) << json::to_text(answer);
  const json::Value& display = (*displays->if_array())[0];
  EXPECT_EQ(text_at(display, {"name"}), R"("Screen 1")");
  EXPECT_EQ(text_at(display, {"w"}), "1920");
  EXPECT_EQ(text_at(display, {"h"}), "1080");
  EXPECT_TRUE(text_at(display, {"thumb"}).starts_with(R"("data:image/png;base64,)"));
  // Nothing in this test adds a world, and the answer is then an empty list, not null.
  EXPECT_EQ(text_at(answer, {"worlds"}), "[]");
}

}  // namespace
