// The settings file: what loads from which bytes, what a save writes, and
// that a broken file or a failed save loses nothing.
#include "mixer/settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "test_support/temp_dir.hpp"

namespace mixer::settings {
namespace {
namespace fs = std::filesystem;

// The defaults as a save writes them: nine keys, no "moreMics", no final newline.
constexpr std::string_view kDefaultsText = R"({
  "on": false,
  "music": {
    "level": 60,
    "muted": false
  },
  "mic": {
    "level": 100,
    "muted": false
  },
  "effects": {
    "level": 80,
    "muted": false
  },
  "chat": {
    "level": 100,
    "muted": false
  },
  "stage": {
    "level": 80,
    "muted": false
  },
  "musicApp": null,
  "ducking": {
    "voiceMusic": true,
    "voiceEffects": true,
    "effectsMusic": true
  },
  "chatOut": null
})";

// GoogleTest builds a new fixture object for each test, so a file put by one test is not there for
// the next, and a test that puts nothing starts without mixer.json.
class SettingsFile : public ::testing::Test {
 protected:
  // The temporary stream closes at the end of the statement, so the bytes are on disk before a
  // following load. Opening it truncates the file, which lets LoadTable reuse one path, and binary
  // mode keeps the bytes exactly as given.
  void put(const std::string& bytes) { std::ofstream(dir_.path() / "mixer.json", std::ios::binary) << bytes; }
  std::string on_disk() const { return base::read_file(dir_.path() / "mixer.json").value_or("<none>"); }
  // Directory order is unspecified, so a caller may rely on the count, and on an element only once
  // the count is known to be 1.
  std::vector<fs::path> set_aside() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir_.path()))
      if (entry.path().filename().string().starts_with("mixer.json.bad-")) found.push_back(entry.path());
    return found;
  }
  test_support::TempDir dir_;
};

TEST_F(SettingsFile, NoFileGivesTheDefaultsAndSavesNineKeys) {
  EXPECT_EQ(load(dir_.path()), Settings{});
  ASSERT_TRUE(save(dir_.path(), Settings{}));
  EXPECT_EQ(on_disk(), kDefaultsText);
}

TEST_F(SettingsFile, LoadTable) {
  // Builds the defaults with only the music channel replaced, so a case also checks that the other
  // fields kept their defaults.
  const auto music = [](std::uint8_t level, bool muted) {
    Settings s;
    s.music = {level, muted};
    return s;
  };
  // Five entries for a list that keeps three: the empty one is dropped before the cut, so "a", "b"
  // and "c" remain. Cutting first would leave only "a" and "b".
  const std::string ids = R"(["", "a", "b", "c", "d"])";
  Settings three_mics;
  three_mics.more_mics = {"a", "b", "c"};
  Settings long_app;
  long_app.music_app = std::string(260, 'x');
  Settings other_key;
  other_key.other_keys.set("x", 1);
  Settings on;
  on.on = true;

  struct Case {
    std::string text;
    Settings want;
  };
  // A level of 150 is clamped to 100, but 300, -1 and 50.0 turn the whole file into the defaults.
  // A music object without a level gets 100, not the 60 of the defaults. A key repeated inside a
  // known object, or a known key repeated at the top, rejects the file, while a repeated unknown
  // key keeps its last value. Blanks may follow the closing brace; a comma or a second value may
  // not.
  const std::vector<Case> cases{
      {R"({"music": {"level": 150}})", music(100, false)},
      {R"({"music": {"level": 300}})", Settings{}},
      {R"({"music": {"level": -1}})", Settings{}},
      {R"({"music": {"level": 50.0}})", Settings{}},
      {R"({"music": {"muted": true}})", music(100, true)},
      {R"({"music": {"level": 20, "volume": 3}})", music(20, false)},
      {R"({"music": {"level": 20, "level": 30}})", Settings{}},
      {R"({"moreMics": )" + ids + "}", three_mics},
      {R"({"musicApp": ")" + std::string(300, 'x') + R"("})", long_app},
      {R"({"x": 1})", other_key},
      {R"({"x": 2, "x": 1})", other_key},
      {R"({"on": true})", on},
      {R"({"on": true, "on": true})", Settings{}},
      {R"({"on": 1})", Settings{}},
      {R"({"ducking": {"voiceMusic": true, "voiceMusic": false}})", Settings{}},
      {R"({"chatOut": {"id": "out"}})", Settings{}},
      {R"({"chatOut": {"id": "a", "name": "b", "id": "c"}})", Settings{}},
      {"{\"on\": true} \n\t ", on},
      {R"({"on": true},)", Settings{}},
      {R"({"on": true}{})", Settings{}},
      {R"([true])", Settings{}},
      {"", Settings{}},
  };
  for (const Case& c : cases) {
    put(c.text);
    EXPECT_EQ(load(dir_.path()), c.want) << c.text;
  }
}

TEST_F(SettingsFile, NamesAreCutOnCharacterBoundaries) {
  Settings settings;
  // 259 one-byte characters, then two-byte ones: the 260th character is whole.
  settings.music_app = std::string(259, 'a') + "\u00e9\u00e9";
  // Both fields exceed the limit by different amounts, 300 and 261, so the cut is checked far past
  // the edge and one character past it.
  settings.chat_out = ChatOut{std::string(300, 'i'), std::string(261, 'n')};
  const Settings cut = settings.sanitized();
  EXPECT_EQ(*cut.music_app, std::string(259, 'a') + "\u00e9");
  EXPECT_EQ(cut.chat_out->id.size(), 260u);
  EXPECT_EQ(cut.chat_out->name.size(), 260u);
}

TEST_F(SettingsFile, OtherKeysAreWrittenAfterTheKnownOnesAndCompareAsAMap) {
  // The unknown "x" comes first here and "moreMics" precedes "y", so the order checked below can
  // only come from the save, not from the input.
  put(R"({"x": 1, "on": false, "moreMics": ["m"], "y": {"b": 1, "a": 2}})");
  const Settings loaded = load(dir_.path());
  ASSERT_TRUE(save(dir_.path(), loaded));
  const std::string text = on_disk();
  EXPECT_LT(text.find(R"("chatOut")"), text.find(R"("moreMics")"));
  EXPECT_LT(text.find(R"("moreMics")"), text.find(R"("x")"));
  EXPECT_LT(text.find(R"("x")"), text.find(R"("y")"));
  EXPECT_FALSE(text.ends_with("\n"));
  EXPECT_EQ(load(dir_.path()), loaded);

  Settings reordered = loaded;
  // Rebuilds the same pairs in the order y, x. Equality must ignore that order but still notice a
  // changed value, which setting x to 2 checks.
  reordered.other_keys = {};
  reordered.other_keys.set("y", *loaded.other_keys.find("y"));
  reordered.other_keys.set("x", 1);
  EXPECT_EQ(reordered, loaded);
  reordered.other_keys.set("x", 2);
  EXPECT_NE(reordered, loaded);
}

TEST_F(SettingsFile, AnUnreadableFileIsMovedAsideAtTheFirstSave) {
  // The text stops in the middle of a literal, so it cannot be parsed, and its exact bytes are
  // what the file set aside must hold later.
  put(R"({"on": tru)");
  EXPECT_EQ(load(dir_.path()), Settings{});
  EXPECT_EQ(on_disk(), R"({"on": tru)") << "loading leaves the file alone";
  ASSERT_TRUE(save(dir_.path(), Settings{}));
  EXPECT_EQ(on_disk(), kDefaultsText);
  const auto aside = set_aside();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(base::read_file(aside[0]), R"({"on": tru)");

  // The second save finds the valid file written by the first, so the count of files set aside
  // must stay at 1.
  ASSERT_TRUE(save(dir_.path(), Settings{}));
  EXPECT_EQ(set_aside().size(), 1u) << "a good file is replaced, not moved";
}

TEST_F(SettingsFile, AFailedSaveLeavesTheOldFile) {
  Settings before;
  // A level that differs from the default of 100 makes the old file distinguishable from the
  // defaults that the failing save tries to write.
  before.mic.level = 42;
  ASSERT_TRUE(save(dir_.path(), before));
  const std::string old = on_disk();
  // Takes the place of the real writer and touches nothing on disk, so the test sees what save
  // itself does to the old file around a failed write.
  const WriteFile failing = [](const fs::path&, std::string_view) -> std::expected<void, std::string> {
    return std::unexpected(std::string("disk full"));
  };
  const auto saved = save(dir_.path(), Settings{}, failing);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "disk full");
  EXPECT_EQ(on_disk(), old);
}

}  // namespace
}  // namespace mixer::settings
