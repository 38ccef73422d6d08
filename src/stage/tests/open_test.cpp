// Opening the stage: the stored record, what happens to an unusable one, and
// the display file rule.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "json/write_record.hpp"
#include "stage/files.hpp"
#include "stage_fixture.hpp"

namespace stage {
namespace {

namespace fs = std::filesystem;

using OpenTest = StageTest;

// The files moved aside from "stage.json".
std::vector<fs::path> moved_aside(const fs::path& dir) {
  // The folder is listed in no fixed order, so callers should go by the number of files or expect
  // a single one.
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().starts_with("stage.json.bad-")) found.push_back(entry.path());
  return found;
}

TEST_F(OpenTest, WithoutAFileTheDefaultIsUsedAndNothingWritten) {
  const auto stage = open();
  const Snapshot snapshot = stage->snapshot();
  EXPECT_EQ(snapshot.settings, default_settings());
  EXPECT_EQ(snapshot.rev, 0u);
  EXPECT_TRUE(snapshot.synced);
  EXPECT_FALSE(snapshot.display);
  // Opening by itself saves nothing; the file appears with the first change.
  EXPECT_FALSE(stored());
  EXPECT_TRUE(moved_aside(dir.path()).empty());
}

TEST_F(OpenTest, TheRecentGiftersComeFromTheirFileAndAResetForgetsThem) {
  // One gifter is a list of three texts in the order of the fields of Face. The temporary stream
  // is closed at the end of the statement, so the stage reads a complete file.
  std::ofstream(dir.path() / "recent-gifters.json") << R"([["Ana","ana","https://p16-sign.tiktokcdn.com/a.webp"]])";
  const auto stage = open();
  EXPECT_EQ(stage->gifters()->faces(),
            (std::vector<recent_gifters::Face>{{"Ana", "ana", "https://p16-sign.tiktokcdn.com/a.webp"}}));
  stage->reset();
  EXPECT_TRUE(stage->gifters()->faces().empty());
  // The reset removes the file too. Were it left behind, the next opening would bring the faces
  // back.
  EXPECT_FALSE(fs::exists(dir.path() / "recent-gifters.json"));
  EXPECT_TRUE(open()->gifters()->faces().empty());
}

TEST_F(OpenTest, AStoredRecordIsUsed) {
  const std::string text =
      record(R"(,"rev":5,"pending":{"v":1},"conflict":true,"refused":false,"support_rev":5)");
  write("stage.json", text);
  const Snapshot snapshot = open()->snapshot();
  EXPECT_EQ(snapshot.rev, 5u);
  EXPECT_FALSE(snapshot.synced);
  EXPECT_TRUE(snapshot.conflict);
  // Both revisions are 5, which alone would set the flag; the pending patch keeps it off.
  EXPECT_FALSE(snapshot.support);  // something is pending
  // A readable record is left as it is, byte for byte.
  EXPECT_EQ(stored(), text);
}

TEST_F(OpenTest, UnusableFilesAreMovedAsideByteForByteAndTheDefaultUsed) {
  // A complete default document in which just the version differs, so nothing else can be the
  // reason for refusing it.
  json::Value v2 = default_settings();
  v2.if_object()->set("v", 2);
  // After the first: an unsupported version, no settings, a repeated key, bytes that are not
  // UTF-8, and an empty file. An empty file is unusable and must not be taken for a missing one.
  const std::string cases[] = {
      record(R"(,"rev":1} {"second":1)"),  // a valid record followed by a second value
      R"({"settings":)" + json::to_text(v2) + R"(,"rev":1})",
      R"({"rev":1})",
      record(R"(,"rev":1,"rev":2)"),
      "\xff\xfe not json",
      "",
  };
  for (const std::string& bytes : cases) {
    // A fresh folder for each case, so that exactly one file moved aside can be expected below.
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    write("stage.json", bytes);
    const auto stage = open();
    EXPECT_EQ(stage->snapshot().settings, default_settings()) << bytes;
    EXPECT_EQ(stage->snapshot().rev, 0u);
    // Kept before any save can replace it.
    EXPECT_FALSE(stored()) << bytes;
    const auto aside = moved_aside(dir.path());
    ASSERT_EQ(aside.size(), 1u) << bytes;
    // The bytes are kept unchanged, even those that are not text, so nothing of the user's data is
    // lost when the default takes over.
    EXPECT_EQ(base::read_file(aside[0]), bytes);
  }
}

TEST_F(OpenTest, AnExtraKeyIsReadAndDroppedByTheNextSave) {
  write("stage.json", record(R"(,"rev":3,"theirs":{"keep":false})"));
  const auto stage = open();
  EXPECT_EQ(stage->snapshot().rev, 3u);
  ASSERT_TRUE(stage->change(parse(R"({"monitor":{"mirror":true}})")));
  const auto text = stored();
  ASSERT_TRUE(text);
  // The save writes the known fields and nothing else, while the revision 3 that was read is
  // carried over.
  EXPECT_EQ(text->find("theirs"), std::string::npos);
  EXPECT_NE(text->find(R"(,"rev":3,"pending":{"monitor":{"mirror":true}},"conflict":false,"refused":false,)"
                       R"("support_rev":null})"),
            std::string::npos);
}

TEST_F(OpenTest, TheSupportFlagNeedsNothingPendingAndTheSameRevision) {
  struct Case {
    const char* rest;
    bool support;
  };
  // With nothing pending the flag depends on the revisions alone: 7 and 7 set it, 8 and 7 do not,
  // and a record without support_rev never matches.
  const Case cases[] = {
      {R"(,"rev":7,"support_rev":7)", true},
      {R"(,"rev":8,"support_rev":7)", false},
      {R"(,"rev":7)", false},
  };
  for (const Case& c : cases) {
    write("stage.json", record(c.rest));
    EXPECT_EQ(open()->snapshot().support, c.support) << c.rest;
  }
}

TEST_F(OpenTest, TheDisplayFileRule) {
  struct Case {
    std::optional<std::string> id_file;
    std::optional<std::string> old_file;
    std::optional<std::string> display;
    bool legacy;
  };
  const std::string id128(128, 'd');
  // A usable id file wins over the old file and is taken as it stands, spaces included. An id may
  // have 128 bytes; 129, a control character, broken UTF-8 or an empty file make it unusable. The
  // legacy flag then turns true, even when there is no old file to give a display. The accented
  // name is split in two literals because the "c" after it would be read as part of the hex
  // escape.
  const Case cases[] = {
      {"HDMI-1", std::nullopt, "HDMI-1", false},
      {id128, "old", id128, false},
      {id128 + "d", std::nullopt, std::nullopt, true},
      {"HDMI-1\n", "DP-2", "DP-2", true},  // a trailing line break falls back to the old file
      {" spaced  ", std::nullopt, " spaced  ", false},
      {"", std::nullopt, std::nullopt, true},
      {"\xc2\x85", std::nullopt, std::nullopt, true},  // U+0085, a C1 control
      {"\xc3\xa9" "cran", std::nullopt, "\xc3\xa9" "cran", false},
      {"\xff", std::nullopt, std::nullopt, true},
      {std::nullopt, std::nullopt, std::nullopt, true},
  };
  for (const Case& c : cases) {
    // Both files go before each case, as a missing one is an input of its own.
    fs::remove(path("stage-display-id.txt"));
    fs::remove(path("stage-display.txt"));
    if (c.id_file) write("stage-display-id.txt", *c.id_file);
    if (c.old_file) write("stage-display.txt", *c.old_file);
    const auto stage = open();
    EXPECT_EQ(stage->snapshot().display, c.display) << c.id_file.value_or("(none)");
    EXPECT_EQ(stage->display_legacy(), c.legacy) << c.id_file.value_or("(none)");
  }
}

TEST(WriteAtomic, CreatesMissingFoldersAndLeavesNoTemporary) {
  test_support::TempDir dir;
  const fs::path target = dir.path() / "a" / "b" / "stage.json";
  ASSERT_TRUE(write_atomic(target, "{}"));
  EXPECT_EQ(base::read_file(target), "{}");
  // The single entry is the target itself, so the temporary file has been renamed or removed.
  EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator{}), 1);
  // The new folder is open to its owner and to nobody else, so other users cannot list or read
  // what is stored in it.
  EXPECT_EQ(fs::status(target.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
}

}  // namespace
}  // namespace stage
