// The layout file as start-up reads it and teardown writes it.
#include "windows/windows.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/files.hpp"

namespace windows {
namespace {

TEST(Layout, PoppedKeepsKnownSectionsWithoutConsecutiveRepeats) {
  const Layout layout = Layout::parse(R"({"popped": ["deck", "deck", "bogus", "chat", "deck", 7], "monitor": true})");
  EXPECT_EQ(layout.popped, (std::vector<std::string>{"deck", "chat", "deck"}));
  EXPECT_TRUE(layout.monitor);
  EXPECT_TRUE(layout.windows.empty());
}

TEST(Layout, UnreadableFilesGiveTheEmptyLayout) {
  for (const char* text : {"", "not json", "[]", R"({"popped": "deck", "monitor": "yes", "windows": []})"}) {
    const Layout layout = Layout::parse(text);
    EXPECT_TRUE(layout.popped.empty()) << text;
    EXPECT_FALSE(layout.monitor) << text;
    EXPECT_TRUE(layout.windows.empty()) << text;
  }
}

TEST(Layout, WrittenPrettyAndReadBackUnchanged) {
  const Layout layout = Layout::parse(
      R"({"windows": {"main": {"x": 10, "y": -4, "width": 1100, "height": 720, "maximized": false}},
          "popped": ["library"], "monitor": true, "other": 1})");
  const std::string text = layout.to_text();
  EXPECT_EQ(text.rfind("{\n  \"windows\": {\n    \"main\": {\n      \"x\": 10,", 0), 0u) << text;
  EXPECT_NE(text.find("\"popped\": [\n    \"library\"\n  ],\n  \"monitor\": true\n}"), std::string::npos) << text;
  EXPECT_EQ(text.find("other"), std::string::npos);
  const Layout again = Layout::parse(text);
  EXPECT_EQ(again.popped, layout.popped);
  EXPECT_EQ(again.windows, layout.windows);
  EXPECT_EQ(again.monitor, layout.monitor);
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
  EXPECT_EQ(Layout::parse(*text).popped, inner.layout.popped);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace windows
