// The built-in faces, loading font data, and the search for a system face.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "base/user_dirs.hpp"
#include "stage_overlay/draw/face.hpp"
#include "stage_overlay/draw/text.hpp"
#include "test_support/temp_dir.hpp"

namespace stage_overlay::draw {
namespace {

namespace fs = std::filesystem;

// Copies the bytes of the built-in font whose name matches exactly. An unknown name gives an empty
// vector rather than a failure, so the test that cuts 200 bytes from the copy first asserts that
// it is not empty.
std::vector<std::uint8_t> embedded(std::string_view name) {
  for (const EmbeddedFont& font : embedded_fonts())
    if (font.name == name) return {font.bytes.begin(), font.bytes.end()};
  return {};
}

TEST(BuiltInFaces, LoadWithSensibleMetrics) {
  for (std::size_t i = 0; i < faces::FACES.size(); ++i) {
    const Face& face = faces::FACES[i];
    // The ranges are loose on purpose: they catch a metric left in raw font units, such as 1400,
    // without pinning the exact design of either font.
    EXPECT_GT(face.cap(), 0.4f) << i;
    EXPECT_LT(face.cap(), 0.9f) << i;
    EXPECT_GT(face.digit(), 0.2f) << i;
    EXPECT_LT(face.digit(), 0.8f) << i;
    EXPECT_EQ(&faces::FACES[i], &face) << "loaded once, never moved";
  }
  EXPECT_NE(&faces::FACES[0], &faces::FACES[1]);
}

TEST(BuiltInFaces, ShowOnlyWhatTheyDraw) {
  const Face& bebas = faces::FACES[1];
  EXPECT_TRUE(bebas.shows(U'A'));
  EXPECT_FALSE(bebas.shows(U' ')) << "white space is never shown";
  // The no-break space counts as white space too, so the rule reaches beyond ASCII.
  EXPECT_FALSE(bebas.shows(U'\u00A0'));
  EXPECT_FALSE(bebas.shows(U'\u03A9')) << "Greek is missing from Bebas Neue";
  EXPECT_TRUE(faces::FACES[0].shows(U'\u03A9')) << "and present in face 0";
  EXPECT_FALSE(faces::FACES[0].shows(U'\U0001F600')) << "no emoji";
}

TEST(Rasterise, CoversTheOutlineAndRefusesSizesBeyondAnyPicture) {
  const Face& face = faces::FACES[0];
  const Glyph a = face.rasterise(U'A', 20, 0, 0);
  EXPECT_GT(a.width, 5);
  // Rows count downwards from the baseline, so a glyph standing on it has a negative top. Below
  // -10 at size 20 means the A rises more than half its size.
  EXPECT_LT(a.top, -10) << "above the baseline";
  EXPECT_EQ(a.coverage.size(), static_cast<std::size_t>(a.width * a.height));
  EXPECT_EQ(*std::max_element(a.coverage.begin(), a.coverage.end()), 255);
  EXPECT_EQ(face.rasterise(U' ', 20, 0, 0).width, 0) << "no outline";
  // NaN needs its own case because every ordered comparison with it is false: a guard written only
  // as size <= 0 or size > limit would let it through. The two large sizes check that the upper
  // limit holds before a huge coverage buffer is asked for.
  for (float size : {0.0f, -5.0f, std::nanf(""), 5000.0f, 1e30f})
    EXPECT_TRUE(face.rasterise(U'A', size, 0, 0).coverage.empty()) << size;
}

TEST(FaceNamed, OnlyBebasNeueSelectsTheDisplayFace) {
  const struct {
    std::string_view name;
    std::size_t face;
  } cases[] = {{"Bebas Neue", 1}, {"", 0}, {"ZQ Pro", 0}, {"bebas neue", 0}, {"Bebas Neue ", 0}};
  // Comparing addresses shows that the very same face object comes back, not an equal copy. The
  // match is exact, so a change of case or one trailing space already falls back to face 0.
  for (const auto& c : cases) EXPECT_EQ(&face_named(c.name), &faces::FACES[c.face]) << c.name;
}

TEST(TryFace, RefusesBytesThatAreNotAFont) {
  std::vector<std::uint8_t> font = embedded("BebasNeue-Regular.otf");
  ASSERT_FALSE(font.empty());
  // The first 200 bytes keep the font's opening signature but lose nearly all the table data, so
  // recognising the signature is not enough to accept a font.
  EXPECT_EQ(try_face(std::vector<std::uint8_t>(font.begin(), font.begin() + 200), false, 0), nullptr);
  EXPECT_EQ(try_face({}, false, 0), nullptr);
  // This input is long enough that it cannot be refused for its length alone.
  EXPECT_EQ(try_face(std::vector<std::uint8_t>(4096, 0x41), true, 700), nullptr);
  EXPECT_NE(try_face(font, true, 700), nullptr) << "a font without a weight axis ignores the weight";
}

TEST(TryFace, SetsTheWeightAxis) {
  const std::vector<std::uint8_t> font = embedded("Inter-roman.var.ttf");
  auto thin = try_face(font, true, 100);
  auto bold = try_face(font, true, 700);
  // Both pointers are dereferenced below, so a failed load has to end the test here.
  ASSERT_TRUE(thin && bold);
  // The width of a word stands in for the weight, since Inter's letters grow wider as they get
  // bolder. The margin of 1 keeps a rounding difference from passing as a change of weight.
  const float thin_w = Type{*thin, 40}.width("Weight"), bold_w = Type{*bold, 40}.width("Weight");
  EXPECT_GT(bold_w, thin_w + 1);
  // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
  // comma inside Type{...} would otherwise split the macro argument.
  EXPECT_EQ(bold_w, (Type{faces::FACES[0], 40}.width("Weight"))) << "face 0 is set to 700";
}

TEST(Kerning, ComesFromTheKernTableOfBebasNeueOnly) {
  const Face& bebas = faces::FACES[1];
  const Type type{bebas, 100};
  // A letter measured alone has no neighbour to kern against, so the sum of the two single widths
  // is the unkerned width of the pair. Size 100 makes the difference easy to see.
  EXPECT_LT(type.width("AV"), type.width("A") + type.width("V")) << "Bebas Neue kerns AV";
  const Type inter{faces::FACES[0], 100};
  EXPECT_FLOAT_EQ(inter.width("AV"), inter.width("A") + inter.width("V")) << "face 0 keeps its kerning in GPOS";
}

// Makes a file whose content is not a font, which is enough where only names are examined. The
// stream does not create folders and a failed open goes unreported, so the parent folder must
// exist first.
void touch(const fs::path& p) { std::ofstream(p) << "x"; }

TEST(SystemFace, CandidatesInPreferenceOrderFromDirectEntriesOnly) {
  test_support::TempDir dir;
  const fs::path a = dir / "a", b = dir / "b";
  fs::create_directories(a / "sub");
  fs::create_directories(b);
  // The upper-case extension must still be accepted.
  touch(a / "Inter-Regular.TTF");
  touch(a / "Helvetica.ttc");
  touch(a / "sub" / "Inter-Bold.ttf");  // not a direct entry
  touch(a / "Inter.var.ttf");           // stem "intervar"
  touch(a / "Inter-Bold.woff2");        // not a font extension here
  touch(b / "Inter-Bold.otf");
  touch(b / "SF-Pro-Display-Bold.otf");
  const std::vector<fs::path> folders = {a, b, dir / "missing"};
  // The name outranks the folder: both files from b come before those from a, although a is
  // searched first. Folder order would have put Inter-Regular.TTF at the front. The missing folder
  // adds nothing and raises no error.
  const std::vector<fs::path> want = {b / "SF-Pro-Display-Bold.otf", b / "Inter-Bold.otf", a / "Inter-Regular.TTF",
                                      a / "Helvetica.ttc"};
  EXPECT_EQ(system_font_candidates(folders), want);
}

// Sets or clears one environment variable for the life of the guard.
class EnvGuard {
 public:
  // The old value is copied into a string before the change, because setenv may invalidate the
  // pointer that getenv returned. Only the pointer to the name is kept, so the name must outlive
  // the guard; the tests pass literals.
  EnvGuard(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value->c_str(), 1) : unsetenv(name);
  }
  // A variable that was unset before is removed again, not left empty. Guards nested on one name
  // restore correctly because they are destroyed in reverse order.
  ~EnvGuard() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SystemFace, FoldersSkipRelativeBases) {
  EnvGuard local("LOCALAPPDATA", std::nullopt), windir("WINDIR", std::nullopt), home("HOME", "/home/someone");
  const std::vector<fs::path> want = {"/home/someone/Library/Fonts", "/home/someone/.local/share/fonts",
                                      "/Library/Fonts", "/System/Library/Fonts", "/usr/share/fonts"};
  EXPECT_EQ(system_font_folders(), want) << "the default C:\\Windows is not a path here";
  // These guards lie inside the earlier ones for the same names, so each puts back the value its
  // outer guard had set.
  EnvGuard set_windir("WINDIR", "/mnt/windows"), relative_home("HOME", "relative");
  EXPECT_EQ(system_font_folders().front(), fs::path("/mnt/windows/Fonts"));
  // A relative HOME does not count: the account's home stands in, as for every home folder.
  const auto account_home = base::home_dir();
  // WINDIR gives one folder and the fixed system paths three, which makes 4; a known account home
  // adds its two, which makes 6. The assertion also protects the index below.
  ASSERT_EQ(system_font_folders().size(), account_home ? 6u : 4u);
  if (account_home) {
    EXPECT_EQ(system_font_folders()[1], *account_home / "Library/Fonts");
  }
}

TEST(SystemFace, LoadsTheBestCandidateThatIsAFont) {
  test_support::TempDir dir;
  const fs::path fonts = dir / ".local/share/fonts";
  fs::create_directories(fonts);
  touch(fonts / "SF-Pro-Display-Bold.otf");  // preferred, but not a font
  const std::vector<std::uint8_t> inter = embedded("Inter-roman.var.ttf");
  // The stream is a temporary, so it is closed at the end of this statement and the whole font is
  // on disk before the search reads it.
  std::ofstream(fonts / "Inter.ttf", std::ios::binary)
      .write(reinterpret_cast<const char*>(inter.data()), static_cast<std::streamsize>(inter.size()));
  // HOME has to point at the temporary folder before system_face() is called, since the folder
  // list is built from the environment.
  EnvGuard home("HOME", dir.path().string());
  auto face = system_face();
  ASSERT_NE(face, nullptr);
  // Equal widths show that the file which is not a font was passed over and that Inter was loaded
  // with its weight set to that of face 0.
  EXPECT_EQ((Type{*face, 30}.width("Caption")), (Type{faces::FACES[0], 30}.width("Caption"))) << "at weight 700";
}

}  // namespace
}  // namespace stage_overlay::draw
