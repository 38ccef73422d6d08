// The package checks, one case per rule in the order the planner applies them.
#include <gtest/gtest.h>

#include "stage_world/world.hpp"
#include "stage_world/testing/zip_writer.hpp"

namespace stage_world {
namespace {

using testing::with_scene;
using testing::Zip;
using testing::ZipEntry;
using testing::zip;

// Builds small zip packages in memory and checks what the planner answers, without unpacking
// anything to disk. A table of packages runs through one loop that compares each result with the
// expected message or with acceptance. The tests after it cover reserved names, the recorded data
// ranges, directories patched byte by byte, and the limit on names. Most packages come from
// `with_scene`, which adds a valid scene.json so that the entry under test is the only reason for
// a refusal.
constexpr std::uint32_t kFolderMode = 040755;
// Octal Unix modes: the high digits give the file type (040000 folder, 0120000 symbolic link), the
// low ones the permissions.
constexpr std::uint32_t kLinkMode = 0120777;

// Spaces are not valid JSON, yet such a scene.json is accepted at 1 MiB: the planner judges its
// size, not its content.
std::string scene_of(std::size_t bytes) { return std::string(bytes, ' '); }

struct Case {
  const char* what;
  std::string package;
  std::optional<std::string_view> message;  // none: accepted
};

// Cases about the top-level scene.json call `zip` directly, because `with_scene` would add a good
// one. Limits come in pairs, one at the edge and one just past it: nine parts pass and ten fail.
// 21 bytes is one short of the smallest end record, 22. A folder mode gets the link message, while
// the same name without a mode fails on its trailing slash. The clash between a file and a folder
// is tried in both orders, once with differing case.
std::vector<Case> cases() {
  const std::string good = with_scene({ZipEntry{.name = "models/tree.glb", .data = "glb"}});
  return {
      {"a plain package", good, std::nullopt},
      {"an archive comment", zip(Zip{{ZipEntry{.name = "scene.json", .data = "{}"}}, "note"}), kDamaged},
      {"a byte after the end record", good + "x", kDamaged},
      {"shorter than an end record", std::string(21, '\0'), kDamaged},
      {"a folder entry with a Unix folder mode",
       with_scene({ZipEntry{.name = "models/", .data = "", .unix_mode = kFolderMode}}), kLinkEntry},
      {"a folder entry without a mode", with_scene({ZipEntry{.name = "models/", .data = ""}}), kBadEntryName},
      {"a symbolic link", with_scene({ZipEntry{.name = "up", .data = "../..", .unix_mode = kLinkMode}}), kLinkEntry},
      {"a regular file with a Unix mode", with_scene({ZipEntry{.name = "a.png", .data = "p", .unix_mode = 0100644}}),
       std::nullopt},
      {"a name reaching up", with_scene({ZipEntry{.name = "../x.png", .data = "p"}}), kBadEntryName},
      {"a name from the root", with_scene({ZipEntry{.name = "/x.png", .data = "p"}}), kBadEntryName},
      {"a name that is not UTF-8", with_scene({ZipEntry{.name = "\xff.png", .data = "p"}}), kBadEntryName},
      {"nine parts", with_scene({ZipEntry{.name = "a/b/c/d/e/f/g/h/i.png", .data = "p"}}), std::nullopt},
      {"ten parts", with_scene({ZipEntry{.name = "a/b/c/d/e/f/g/h/i/j.png", .data = "p"}}), kNestedTooDeep},
      {"a top-level scene.json of 1 MiB", zip(Zip{{ZipEntry{.name = "scene.json", .data = scene_of(1 << 20)}}, {}}),
       std::nullopt},
      {"a top-level scene.json of 1 MiB + 1",
       zip(Zip{{ZipEntry{.name = "scene.json", .data = scene_of((1 << 20) + 1)}}, {}}), kEntryTooLarge},
      {"a 32 MiB scene.json in a folder", with_scene({ZipEntry{.name = "old/scene.json", .data = scene_of(32 << 20)}}),
       std::nullopt},
      {"another entry of 32 MiB + 1", with_scene({ZipEntry{.name = "big.bin", .data = scene_of((32 << 20) + 1)}}),
       kEntryTooLarge},
      {"stored sizes that differ",
       with_scene({ZipEntry{.name = "a.png", .data = "abcd", .deflate = false, .stored = std::string("abc")}}),
       kNotStoreOrDeflate},
      {"an encrypted entry", with_scene({ZipEntry{.name = "a.png", .data = "p", .flags = 1}}), kNotStoreOrDeflate},
      {"another method", with_scene({ZipEntry{.name = "a.png", .data = "p", .method = 12}}), kNotStoreOrDeflate},
      {"only Scene.json", zip(Zip{{ZipEntry{.name = "Scene.json", .data = "{}"}}, {}}), kNoScene},
      {"scene.json only in a folder", zip(Zip{{ZipEntry{.name = "a/scene.json", .data = "{}"}}, {}}), kNoScene},
      {"scene.json with SCENE.JSON", with_scene({ZipEntry{.name = "SCENE.JSON", .data = "{}"}}), kDuplicateName},
      {"a with a/b.png", with_scene({ZipEntry{.name = "a", .data = "x"}, ZipEntry{.name = "a/b.png", .data = "p"}}),
       kDuplicateName},
      {"A/b.png before a", with_scene({ZipEntry{.name = "A/b.png", .data = "p"}, ZipEntry{.name = "a", .data = "x"}}),
       kDuplicateName},
  };
}

TEST(Plan, ChecksEachRuleWithItsMessage) {
  for (const Case& c : cases()) {
    const auto planned = plan(c.package);
    if (c.message) {
      // A package that was wrongly accepted holds no error to read, so the text "accepted" stands
      // in and shows up in the failure.
      EXPECT_EQ(planned ? std::string_view("accepted") : planned.error(), *c.message) << c.what;
    } else {
      EXPECT_TRUE(planned) << c.what << ": " << (planned ? "" : planned.error());
    }
  }
}

// Each part of the path is judged by what comes before its first dot: "prn.a.b" counts as "prn",
// and "models/nul" fails on its last part.
TEST(Plan, ReservedNamesAreRefusedWhateverTheirCaseOrExtension) {
  for (const char* name : {"con.txt", "Aux", "com1.json", "LPT9", "models/nul", "prn.a.b"})
    EXPECT_EQ(plan(with_scene({ZipEntry{.name = name, .data = "x"}})).error(), kBadEntryName) << name;
  // Near misses: "com10" has two digits, "lpt" has none, "comx" has a letter instead, and ".con"
  // has nothing before its first dot.
  for (const char* name : {"console", "com10", ".con", "lpt", "comx"})
    EXPECT_TRUE(plan(with_scene({ZipEntry{.name = name, .data = "x"}}))) << name;
}

TEST(Plan, RecordsEntriesInDirectoryOrderWithTheirData) {
  const std::string package =
      with_scene({ZipEntry{.name = "a/b.png", .data = "stored", .deflate = false}, ZipEntry{.name = "c", .data = "x"}});
  const auto entries = plan(package);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 3u);
  // Index 0 is the scene.json that `with_scene` puts first.
  EXPECT_EQ((*entries)[1].name, "a/b.png");
  EXPECT_FALSE((*entries)[1].deflated);
  // `start` and `end` are offsets into the package around the data as stored, so for an entry that
  // is not deflated the slice is the file itself, 6 bytes here.
  EXPECT_EQ(package.substr((*entries)[1].start, (*entries)[1].end - (*entries)[1].start), "stored");
  EXPECT_EQ((*entries)[1].size, 6u);
  EXPECT_TRUE((*entries)[2].deflated);
}

TEST(Plan, DamagedDirectoriesAreRefusedNotRead) {
  std::string package = with_scene({});
  // Entry count raised past the directory: the next header is outside it.
  std::string more = package;
  // The end record is the last 22 bytes and holds the count twice, at its offsets 8 and 10, which
  // are 14 and 12 bytes from the end. Both are raised from 1 to 2 so that they still agree.
  more[more.size() - 12] = more[more.size() - 14] = 2;
  EXPECT_EQ(plan(more).error(), kDamaged);
  // The local header's offset pointing past the data.
  std::string wrong = package;
  // Steps back over the 22-byte end record and the only directory header: 46 fixed bytes plus the
  // 10 of "scene.json".
  const std::size_t directory = package.size() - 22 - (46 + 10);
  // Offset 42 of a directory header holds the low byte of the local header's position. The only
  // entry starts at 0, so this moves it to 127.
  wrong[directory + 42] = 0x7f;
  EXPECT_EQ(plan(wrong).error(), kDamaged);
}

// With scene.json the first package has 4,097 entries. The second has only 2,049, so it can be
// refused only by counting the folders its names imply.
TEST(Plan, TooManyEntriesInTheDirectoryOrAsNames) {
  std::vector<ZipEntry> many;
  for (int i = 0; i < 4096; ++i) many.push_back(ZipEntry{.name = std::to_string(i), .data = "", .deflate = false});
  EXPECT_EQ(plan(with_scene(many)).error(), kTooManyEntries);
  // 2,048 files in 2,048 folders each: 4,096 names plus scene.json.
  std::vector<ZipEntry> foldered;
  for (int i = 0; i < 2048; ++i)
    foldered.push_back(ZipEntry{.name = std::to_string(i) + "/f", .data = "", .deflate = false});
  EXPECT_EQ(plan(with_scene(foldered)).error(), kTooManyEntries);
}

}  // namespace
}  // namespace stage_world
