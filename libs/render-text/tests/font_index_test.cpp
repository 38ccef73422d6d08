/*
 * Exercises the font index from end to end: choosing folders, walking them, picking a face and
 * loading its bytes. Most tests index the fixture fonts or a temporary folder holding a copied
 * font, then look faces up by family name. The compiled-in Inter face heads the index and serves
 * as the fallback when no family matches.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "fixture_fonts.hpp"
#include "render_text/font_index.hpp"
#include "test_support/temp_dir.hpp"

namespace font = render_text::font;
namespace fs = std::filesystem;

namespace {

// Returns pointers into the index, in index order, so the index must outlive the result and must
// not grow meanwhile.
std::vector<const font::FaceInfo*> faces_of(const font::FontIndex& index, std::string_view family) {
  std::vector<const font::FaceInfo*> out;
  for (const auto& f : index)
    if (f.family == family) out.push_back(&f);
  return out;
}

// Indexes the fixtures as a folder that is not the program's own, so the own flag is left to the
// compiled-in face.
font::FontIndex fixture_index() {
  std::vector<font::FontFolder> folders{{fixture_fonts(), false}};
  return font::index_fonts(folders);
}

void write_inter(const fs::path& file) {
  auto bytes = font::compiled_in_inter();
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

TEST(FontIndex, IndexesTheFixtureFacesAfterTheCompiledInFace) {
  auto index = fixture_index();
  ASSERT_FALSE(index.empty());
  EXPECT_EQ(index[0], font::compiled_in_face());
  EXPECT_EQ(index[0].weight_axis, (font::WeightAxis{100, 400, 900}));

  // ".TTF" is indexed; WOFF, WOFF2 and dfont are not; Macintosh-only names are not.
  ASSERT_EQ(faces_of(index, "Fixture Sans").size(), 2u);
  EXPECT_EQ(faces_of(index, "Fixture Oblique").size(), 1u);
  EXPECT_TRUE(faces_of(index, "Fixture Mac").empty());

  // A collection claiming 100 faces gives its first 64, numbered in order.
  auto many = faces_of(index, "Fixture Many");
  ASSERT_EQ(many.size(), 64u);
  EXPECT_EQ(many.front()->face, 0u);
  EXPECT_EQ(many.back()->face, 63u);

  auto bare = faces_of(index, "Fixture Bare");
  ASSERT_EQ(bare.size(), 1u);
  EXPECT_EQ(bare[0]->weight, 400);
  EXPECT_FALSE(bare[0]->italic);
  EXPECT_FALSE(bare[0]->weight_axis);

  EXPECT_TRUE(faces_of(index, "Fixture Oblique")[0]->italic);  // bit 9 with OS/2 version 4
  // The family has an italic of weight 400 and an upright of another weight, which the pick test
  // below relies on.
  for (const auto* f : faces_of(index, "Fixture Pair")) EXPECT_EQ(f->italic, f->weight == 400);
  // Here the compiled-in face is the only own one, and it is also the one without a path.
  for (const auto& f : index) EXPECT_EQ(f.own, !f.path) << f.family;
}

TEST(FontIndex, PicksFamilyIgnoringAsciiCaseOnly) {
  auto index = fixture_index();
  for (std::string name : {"fixture sans", "FIXTURE SANS", "Fixture Sans"})
    EXPECT_EQ(font::pick_font(index, name, 400).face.family, "Fixture Sans") << name;

  font::FontIndex accented = index;
  // The path need not exist, because picking a face does not open its file.
  accented.push_back({"Écran", fs::path("/nowhere.ttf"), std::nullopt, 0, 400, false, false});
  EXPECT_EQ(font::pick_font(accented, "Écran", 400).face.family, "Écran");
  // É lies outside ASCII, so the lower-case spelling finds no family and falls back to Inter.
  EXPECT_EQ(font::pick_font(accented, "écran", 400).face.family, "Inter");
}

TEST(FontIndex, PickScoresWeightAndStyle) {
  auto index = fixture_index();
  struct Case {
    std::string family;
    std::uint16_t weight;
    std::string want_family;
    std::uint16_t want_weight;
    std::optional<float> want_wght;
  };
  // Inter's axis runs from 100 to 900, so 50 and 950 are clamped to its ends while the face's own
  // weight stays 400. For Fixture Sans, 600 is 100 away from Bold and 200 from Regular. Faces
  // without an axis give no wght.
  const Case cases[] = {
      {"Unknown", 50, "Inter", 400, 100.0f},
      {"Unknown", 950, "Inter", 400, 900.0f},
      {"Unknown", 700, "Inter", 400, 700.0f},
      {"Fixture Sans", 600, "Fixture Sans", 700, std::nullopt},
      {"Fixture Pair", 400, "Fixture Pair", 300, std::nullopt},  // upright Light over italic Regular
  };
  for (const auto& c : cases) {
    auto choice = font::pick_font(index, c.family, c.weight);
    EXPECT_EQ(choice.face.family, c.want_family) << c.family << " " << c.weight;
    EXPECT_EQ(choice.face.weight, c.want_weight) << c.family << " " << c.weight;
    EXPECT_EQ(choice.wght, c.want_wght) << c.family << " " << c.weight;
  }
  // 550 ties Regular and Bold (150 each): the earlier in the index wins.
  auto sans = faces_of(index, "Fixture Sans");
  EXPECT_EQ(font::pick_font(index, "Fixture Sans", 550).face, *sans[0]);
  // Swapping the two faces must swap the winner, which shows that index order settles the tie and
  // not the weight.
  font::FontIndex reversed{index[0], *sans[1], *sans[0]};
  EXPECT_EQ(font::pick_font(reversed, "Fixture Sans", 550).face, *sans[1]);
}

TEST(FontIndex, FoldersFollowTheirOrderAndEnvironment) {
  std::map<std::string, std::string> env{{"SHOW_FONTS", "/mine"}, {"HOME", "/home/u"}};
  // A stand-alone lookup replaces the real environment, so the result does not depend on the
  // machine running the test.
  auto lookup = [&](std::string_view name) -> std::optional<std::string> {
    auto it = env.find(std::string(name));
    return it == env.end() ? std::nullopt : std::optional(it->second);
  };
  auto folders = font::font_folders(lookup, fs::path("/opt/zz/bin"));
  std::vector<std::string> paths;
  for (const auto& f : folders) paths.push_back(f.path.string());
  ASSERT_EQ(paths.size(), 10u);  // WINDIR and LOCALAPPDATA unset
  EXPECT_EQ(paths[0], "/mine");
  EXPECT_EQ(paths[1], "/opt/zz/bin/assets/fonts");
  EXPECT_EQ(paths[2], "/opt/zz/bin/../Resources/assets/fonts");
  EXPECT_TRUE(paths[3].ends_with("libs/render/../../assets/fonts"));
  EXPECT_EQ(paths[4], "/System/Library/Fonts");
  EXPECT_EQ(paths[8], "/home/u/Library/Fonts");
  EXPECT_EQ(paths[9], "/home/u/.local/share/fonts");
  // The first four folders count as the program's own; those from the system and the home folder
  // do not.
  for (std::size_t i = 0; i < folders.size(); ++i) EXPECT_EQ(folders[i].own, i < 4) << paths[i];
  // Without a program folder the two entries under /opt/zz/bin disappear, leaving 8 of 10.
  EXPECT_EQ(font::font_folders(lookup, std::nullopt).size(), 8u);
}

// A copy of Inter in an own folder would repeat the compiled-in face and is dropped. One in a
// system folder is kept, after the compiled-in face.
TEST(FontIndex, OwnInterIsRemovedAndSystemInterKept) {
  test_support::TempDir dir;
  fs::create_directories(dir / "own");
  fs::create_directories(dir / "system");
  write_inter(dir / "own/Inter.ttf");
  write_inter(dir / "system/Inter.ttf");
  std::vector<font::FontFolder> folders{{dir / "own", true}, {dir / "system", false}};
  auto index = font::index_fonts(folders);
  auto inter = faces_of(index, "Inter");
  ASSERT_EQ(inter.size(), 2u);
  EXPECT_FALSE(inter[0]->path);
  // The index reports the folder with its links resolved, so the expected path has to be resolved
  // too; a temporary folder may sit behind a link.
  EXPECT_EQ(inter[1]->path, fs::canonical(dir / "system") / "Inter.ttf");
  EXPECT_FALSE(inter[1]->own);
}

TEST(FontIndex, AFolderNamedTwiceIsWalkedOnceAndOwnFirst) {
  test_support::TempDir dir;
  fs::copy_file(fixture_fonts() / "oblique.ttf", dir / "oblique.ttf");
  // The second entry spells the same folder differently. It must add no second face, and the own
  // flag of the first entry must hold.
  std::vector<font::FontFolder> folders{{dir.path(), true}, {dir.path() / "." , false}};
  auto index = font::index_fonts(folders);
  auto found = faces_of(index, "Fixture Oblique");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0]->own);
}

TEST(FontIndex, RelativeAndMissingFoldersResolveAgainstTheWorkingFolder) {
  test_support::TempDir dir;
  fs::create_directories(dir / "fonts");
  fs::copy_file(fixture_fonts() / "oblique.ttf", dir / "fonts/oblique.ttf");
  auto before = fs::current_path();
  // The working folder belongs to the whole process, so it is put back right after indexing and
  // before the check. The missing folder must be passed over without an error.
  fs::current_path(dir.path());
  std::vector<font::FontFolder> folders{{"fonts", true}, {"missing", true}};
  auto index = font::index_fonts(folders);
  fs::current_path(before);
  EXPECT_EQ(faces_of(index, "Fixture Oblique").size(), 1u);
}

TEST(FontIndex, ALinkToAParentFolderIsWalkedOnce) {
  test_support::TempDir dir;
  fs::create_directories(dir / "a");
  fs::copy_file(fixture_fonts() / "oblique.ttf", dir / "a/oblique.ttf");
  // The link makes a loop: following it by name alone would reach the same font again and again.
  fs::create_directory_symlink(dir.path(), dir / "a/up");
  std::vector<font::FontFolder> folders{{dir.path(), false}};
  auto index = font::index_fonts(folders);
  EXPECT_EQ(faces_of(index, "Fixture Oblique").size(), 1u);
}

TEST(FontIndex, LoadsBytesOrNothing) {
  test_support::TempDir dir;
  fs::copy_file(fixture_fonts() / "oblique.ttf", dir / "oblique.ttf");
  std::vector<font::FontFolder> folders{{dir.path(), false}};
  auto index = font::index_fonts(folders);
  auto choice = font::pick_font(index, "fixture oblique", 400);
  auto bytes = font::load_font_bytes(choice.face);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), fs::file_size(dir / "oblique.ttf"));
  fs::remove(dir / "oblique.ttf");
  // The index is a snapshot: removing the file changes nothing about the pick, and only loading
  // the bytes notices, by returning nothing.
  EXPECT_EQ(font::pick_font(index, "fixture oblique", 400).face, choice.face);
  EXPECT_FALSE(font::load_font_bytes(choice.face));

  auto inter = font::load_font_bytes(font::compiled_in_face());
  ASSERT_TRUE(inter);
  EXPECT_TRUE(std::ranges::equal(*inter, font::compiled_in_inter()));
}

TEST(FontIndex, RangeReadsAreCappedAndMustBeWhole) {
  test_support::TempDir dir;
  // The temporary stream is closed at the end of this statement, so the 2 MiB are written out
  // before the file is opened for reading.
  std::ofstream(dir / "f", std::ios::binary) << std::string(2 << 20, 'x');
  int fd = ::open((dir / "f").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(font::read_font_range(fd, 0, font::kMaxFontRange)->size(), font::kMaxFontRange);
  // One byte over the cap is refused outright, not shortened to the cap.
  EXPECT_FALSE(font::read_font_range(fd, 0, font::kMaxFontRange + 1));
  // Only 4 bytes remain at this offset, so asking for 8 gives nothing rather than a short read;
  // asking for exactly 4 succeeds.
  EXPECT_FALSE(font::read_font_range(fd, (2 << 20) - 4, 8));
  EXPECT_EQ(font::read_font_range(fd, (2 << 20) - 4, 4)->size(), 4u);
  ::close(fd);
}
