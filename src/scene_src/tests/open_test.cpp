// Opening scene inputs from an item's kind and properties: the table of
// kinds, properties and messages, the file caps, and stage-world items.
#include "scene_src/open.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "json/parse.hpp"
#include "json/read.hpp"
#include "json/write_record.hpp"
#include "scene_src/gif.hpp"
#include "scene_src/image.hpp"
#include "scene_src/world_tile.hpp"
#include "test_support/png_file.hpp"
#include "test_support/temp_dir.hpp"

namespace scene_src {
namespace {

// Text that doesn't parse is reported as a test failure, and a default value is returned so that
// the remaining rows still run.
json::Value props(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value) << text;
  return value ? std::move(*value) : json::Value();
}

// An input that opens against expectation gives the word "opened", so the comparison fails with a
// readable text and error() is never called on a success.
std::string error_of(std::string_view kind, std::string_view text, const Openers& openers = {}) {
  auto input = open_input(kind, props(text), openers);
  return input ? std::string("opened") : input.error();
}

// Kinds are matched by exact case, and "display" is the property of a screen item, not a kind. A
// property that is absent, empty, null or of another type gets the same message, as do properties
// that aren't an object at all. The kind in the message is the one given, so an empty kind leaves
// a leading space.
TEST(OpenInput, KindsPropertiesAndTheirMessages) {
  struct Case {
    const char* kind;
    const char* props;
    const char* error;
  } cases[] = {
      {"Screen", R"({"display": "1"})", "Screen is not a picture source"},
      {"display", R"({"display": "1"})", "display is not a picture source"},
      {"camera", "{}", "camera is not a picture source"},
      {"", "{}", " is not a picture source"},
      {"stage", R"({"path": "/x.png"})", "stage picture needs Windows"},
      {"world", "{}", "stage picture needs Windows"},
      {"image", "{}", "missing path"},
      {"image", R"({"path": ""})", "missing path"},
      {"image", R"({"path": 5})", "missing path"},
      {"image", "null", "missing path"},
      {"gif", R"({"path": null})", "missing path"},
      {"video", R"({"path": ["a"], "loop": true})", "missing path"},
      {"screen", R"({"path": "/x"})", "missing display"},
      {"window", R"({"window": 12})", "missing window"},
      // Without openers of their own, captures go to the X11 capture, which
      // refuses these ids before it looks for a display.
      {"screen", R"({"display": "+x"})", "That screen is not connected."},
      {"window", R"({"window": "-1"})", "That window is gone."},
      {"image", R"({"path": "/nowhere/at/all.png"})", "cannot open /nowhere/at/all.png: No such file or directory"},
      {"gif", R"({"path": "/nowhere/at/all.gif"})", "cannot open /nowhere/at/all.gif: No such file or directory"},
      {"image", R"({"path": "/"})", "cannot open /: not a regular file"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.kind, c.props), c.error) << c.kind << " " << c.props;
}

TEST(OpenInput, CapturesGoToTheirOpenersWithTheIdText) {
  // Both openers write to this one list with a prefix of their own, which shows which opener was
  // called as well as with what id. They refuse every id, so no real input is needed, and their
  // messages must come through unchanged.
  std::vector<std::string> asked;
  Openers openers;
  openers.open_display = [&](const std::string& id) -> std::expected<std::unique_ptr<SceneInput>, std::string> {
    asked.push_back("display " + id);
    return std::unexpected(std::string("That screen is not connected."));
  };
  openers.open_window = [&](const std::string& id) -> std::expected<std::unique_ptr<SceneInput>, std::string> {
    asked.push_back("window " + id);
    return std::unexpected(std::string("That window is gone."));
  };
  EXPECT_EQ(error_of("screen", R"({"display": "2"})", openers), "That screen is not connected.");
  EXPECT_EQ(error_of("window", R"({"window": "31"})", openers), "That window is gone.");
  // Comparing the whole list also rules out a second call or a call to the wrong opener.
  EXPECT_EQ(asked, (std::vector<std::string>{"display 2", "window 31"}));
}

// There are three outcomes. An item that shows no world gives nullopt; one that does, but whose id
// is missing, empty, not a string or too long, gives an empty string; otherwise the id itself
// comes back. A stage item counts only when its bg is "world".
TEST(StageWorld, WorldIdsOfStageAndWorldItems) {
  // The two sides of the length limit: 64 characters are kept, 65 give the empty string.
  const std::string id64(64, 'w'), id65(65, 'w');
  struct Case {
    const char* kind;
    std::string props;
    std::optional<std::string> world;
  } cases[] = {
      {"world", R"({"world": "forest"})", "forest"},
      {"world", "{}", ""},
      {"world", R"({"world": 3})", ""},
      {"world", R"({"world": ")" + id64 + R"("})", id64},
      {"world", R"({"world": ")" + id65 + R"("})", ""},
      {"stage", R"({"bg": "world", "world": "forest"})", "forest"},
      {"stage", R"({"bg": "world", "world": ""})", ""},
      {"stage", R"({"bg": "world", "world": ")" + id65 + R"("})", ""},
      {"stage", R"({"bg": "loop", "world": "forest"})", std::nullopt},
      {"stage", R"({"world": "forest"})", std::nullopt},
      {"image", R"({"world": "forest"})", std::nullopt},
  };
  // The comparison is between optionals, so an empty string and nullopt are told apart.
  for (const Case& c : cases) EXPECT_EQ(stage_world(c.kind, props(c.props)), c.world) << c.kind << " " << c.props;
}

TEST(WorldTile, WritesNameThenTwoColoursAndReadsBack) {
  const WorldTile tile{"forest", {"#102030", "#405060"}};
  const std::string text = json::write(tile, json::Style::Compact);
  EXPECT_EQ(text, R"({"name":"forest","colors":["#102030","#405060"]})");
  const auto back = json::read<WorldTile>(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->colors[1], "#405060");
  // The tile holds exactly two colours, and a list of one is refused instead of being filled up.
  EXPECT_FALSE(json::read<WorldTile>(R"({"name":"forest","colors":["#102030"]})"));
}

class PictureFiles : public ::testing::Test {
 protected:
  // resize_file needs an existing file, so an empty one is made first. The bytes it adds read as
  // zeros, which gives an exact size without writing the content.
  std::filesystem::path sized(const std::string& name, std::uintmax_t size) {
    const auto path = dir_ / name;
    std::ofstream(path).close();
    std::filesystem::resize_file(path, size);
    return path;
  }
  // Every call writes the same file name, so a later picture replaces the earlier one: open the
  // first before making the second.
  std::filesystem::path png(std::uint32_t width, std::uint32_t height) {
    const auto path = dir_ / "picture.png";
    const auto bytes = test_support::encode_png(
        {width, height, PNG_COLOR_TYPE_RGB, 8, std::vector<std::uint8_t>(std::size_t{width} * height * 3, 0x40)});
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  test_support::TempDir dir_;
};

TEST_F(PictureFiles, SixtyFourMebibytesPassTheSizeCheckAndOneByteMoreDoesNot) {
  // 64 x 1024 x 1024 bytes. The message tells which check refused the file: at this size the
  // content is judged, one byte more and the size alone decides.
  constexpr std::uintmax_t k64MiB = 67'108'864;
  // Exactly 64 MiB of zeros is read and found not to be a picture.
  EXPECT_EQ(image::ImageInput::open(sized("a.png", k64MiB)).error(), image::kCannotShow);
  EXPECT_EQ(image::ImageInput::open(sized("b.png", k64MiB + 1)).error(), image::kTooBig);
  EXPECT_EQ(gif::GifInput::open(sized("a.gif", k64MiB)).error(), gif::kNotAGif);
  EXPECT_EQ(gif::GifInput::open(sized("b.gif", k64MiB + 1)).error(), gif::kFileTooBig);
}

// 5000 x 3000 is 15,000,000 pixels and opens, though its width is greater than 4097. 4097 x 4097
// is 16,785,409 pixels and is refused, so the longer side can't be what decides.
TEST_F(PictureFiles, TheImageLimitIsOnAllPixelsNotOnEachSide) {
  auto wide = image::ImageInput::open(png(5000, 3000));
  ASSERT_TRUE(wide) << wide.error();
  EXPECT_EQ((*wide)->size(), (std::pair<std::uint32_t, std::uint32_t>{5000, 3000}));
  EXPECT_EQ(image::ImageInput::open(png(4097, 4097)).error(), image::kCannotShow);
}

}  // namespace
}  // namespace scene_src
