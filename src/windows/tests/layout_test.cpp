// The layout file as start-up reads it and saves write it.
#include "windows/layout.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/files.hpp"
#include "windows/windows.hpp"

namespace windows {
namespace {

TEST(Layout, PoppedKeepsKnownSectionsWithoutConsecutiveRepeats) {
  const auto layout = Layout::parse(R"({"popped": ["deck", "deck", "bogus", "chat", "deck", "Library"], "monitor": true})");
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->popped, (std::vector<std::string>{"deck", "chat", "deck"}));
  EXPECT_TRUE(layout->monitor);
  EXPECT_TRUE(layout->windows.empty());
}

TEST(Layout, MissingMembersTakeTheirEmptyValues) {
  for (const char* text : {"{}", R"({"other": [1, 2]})", R"({"windows": {}})"}) {
    const auto layout = Layout::parse(text);
    ASSERT_TRUE(layout) << text;
    EXPECT_TRUE(layout->popped.empty()) << text;
    EXPECT_FALSE(layout->monitor) << text;
    EXPECT_TRUE(layout->windows.empty()) << text;
  }
  const auto unmaximized = Layout::parse(R"({"windows": {"main": {"x": 1, "y": 2, "width": 3, "height": 4}}})");
  ASSERT_TRUE(unmaximized);
  EXPECT_EQ(unmaximized->windows.at("main"), (Geometry{1, 2, 3, 4, false}));
}

TEST(Layout, UnreadableTexts) {
  for (const char* text : {"", "not json", "7", R"({"popped": "deck"})", R"({"monitor": "yes"})",
                           R"({"windows": {"main": {"y": 0, "width": 10, "height": 10}}})",
                           R"({"windows": {"main": {"x": 0, "y": 0, "width": -1, "height": 10}}})",
                           R"({"windows": {"main": {"x": 0, "y": 0, "width": 10}}})"})
    EXPECT_FALSE(Layout::parse(text)) << text;
}

TEST(Layout, WrittenPrettyInMemberAndLabelOrder) {
  Layout layout;
  layout.windows["pop-deck"] = {-1920, 0, 960, 640, true};
  layout.windows["main"] = {10, -4, 1100, 720, false};
  layout.popped = {"deck"};
  layout.monitor = true;
  const std::string expected = R"({
  "windows": {
    "main": {
      "x": 10,
      "y": -4,
      "width": 1100,
      "height": 720,
      "maximized": false
    },
    "pop-deck": {
      "x": -1920,
      "y": 0,
      "width": 960,
      "height": 640,
      "maximized": true
    }
  },
  "popped": [
    "deck"
  ],
  "monitor": true
})";
  EXPECT_EQ(layout.to_text(), expected);
  const auto again = Layout::parse(expected);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->windows, layout.windows);
  EXPECT_EQ(again->popped, layout.popped);
}

TEST(Layout, WriteGoesToThePathOrNowhere) {
  const auto path = std::filesystem::path(::testing::TempDir()) / ("windows-" + std::to_string(::getpid()) + ".json");
  Inner inner;
  inner.layout.popped = {"deck"};
  inner.write();  // no path: nothing written, nothing fails
  inner.path = path;
  inner.write();
  const auto text = base::read_file(path);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, inner.layout.to_text());
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace windows
