// pack.json's rules, one pack folder per case: each refusal with its exact
// message, and the values a pack that loads carries.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fmt/format.h>
#include <png.h>

#include <map>

#include "pack_folder.hpp"
#include "player/roomfx/load.hpp"
#include "test_support/cost.hpp"
#include "test_support/png_file.hpp"

namespace player::roomfx {
namespace {

using test::cube2;
using test::pack_json;

// Joins copies of an item with commas, ready to go between the brackets of a JSON array: three
// copies of 3 give 3,3,3, and zero copies give empty text.
std::string repeat(std::string_view item, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += (i ? "," : "") + std::string(item);
  return out;
}

// Case::files holds strings, so encoded pictures are carried over byte for byte, zero bytes
// included.
std::string bytes_text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A 2 x 1 picture: red, then half-transparent blue.
std::string sprite_png() {
  // Four channels of 8 bits, so the two pixels take eight bytes. Their different colours and
  // alphas reveal a wrong channel order or a lost alpha.
  return bytes_text(test_support::encode_png(
      test_support::PngPicture(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {255, 0, 0, 255, 0, 0, 255, 128})));
}

// Names a video that the cases do not write. A pack with such a clip still loads, because loading
// keeps the path without opening the video.
const std::string kClip = R"({"kind":"clip","src":"a.mp4"})";
// An empty aura object is enough for a fill: colour and width may be left out and no video is
// needed.
const std::string kAuraFill = R"({"kind":"fill","aura":{}})";

// One pack folder and what loading it gives: `json` becomes pack.json, and `files` maps paths
// within the folder to their contents. Cases that need no other file leave `files` out.
struct Case {
  const char* what;
  std::string json;
  std::string message;  // empty: the pack loads
  std::map<std::string, std::string> files{};
};

// Calls load directly, not through a PackCache, so a rewritten pack.json is read again whatever
// its modification time.
class Packs : public ::testing::Test {
 protected:
  test_support::TempDir temp;

  // Rebuilds the same folder from nothing for each case. Without the removal, a file left by an
  // earlier case, such as x.cube, could satisfy a later one that expects it to be missing.
  std::expected<Pack, std::string> load_folder(const Case& c) {
    const auto dir = temp / "p.fxpack";
    std::filesystem::remove_all(dir);
    test::write_file(dir / "pack.json", c.json);
    for (const auto& [name, bytes] : c.files) test::write_file(dir / name, bytes);
    return load(dir);
  }
};

// A row with a message must be refused with exactly that text, and a row with an empty one must
// load. Accepted rows sit beside refused ones to fix the limits: 600,000 ms loads and 600,001 does
// not.
TEST_F(Packs, EachRuleRefusesWithItsMessage) {
  // Exactly at the length limit; the 65-byte case appends one more x.
  const std::string id64(64, 'x');
  // One valid key at ms 0. Used twice it gives two keys with the same time, which is refused.
  const std::string key = R"([0,{"x":0,"y":0,"s":1}])";
  std::string keys65;
  // Times run from 0 to 64, so they rise and each key is valid by itself; the count of 65 is the
  // only reason left to refuse. Doubled braces print as single ones.
  for (int i = 0; i < 65; ++i) keys65 += (i ? "," : "") + fmt::format(R"([{},{{"x":0,"y":0,"s":1}}])", i);
  // Nine ends are within the 1..16 of a single layer, but two such layers draw 9 + 9 = 18 lines,
  // over the 16 allowed in the whole pack.
  const std::string to9 = repeat(R"("wrist_l")", 9);
  // A single key at ms 0 with nine points, since a key must hold one end per `to`.
  const std::string from9 = "[[0," + repeat("[0.5,0.5]", 9) + "]]";
  // Rows that break two rules pin the order of the checks: an unknown grade target is reported
  // before an absolute lut path, an unknown clip z before an absolute src, and 17 line ends before
  // the key that lacks them. A grade from 1001 fails because `to` falls back to the pack's 1000
  // ms. In the `needs` row, null ends at 7 + 12 + 10 + 8 + 4 = 41, the column reported.
  const Case cases[] = {
      {"version 2", R"({"v":2,"id":"a","ms":1})", "pack version 2"},
      {"ms 0", R"({"v":1,"id":"a","ms":0})", "ms out of range"},
      {"ms 600,000", R"({"v":1,"id":"a","ms":600000})", ""},
      {"ms 600,001", R"({"v":1,"id":"a","ms":600001})", "ms out of range"},
      {"id of 65 bytes", R"({"v":1,"id":")" + id64 + R"(x","ms":1})", "bad id"},
      {"empty id", R"({"v":1,"id":"","ms":1})", "bad id"},
      {"id with a tab", R"({"v":1,"id":"a\tb","ms":1})", "bad id"},
      {"id with a C1 control", R"({"v":1,"id":"a\u0085b","ms":1})", "bad id"},
      {"64 printable bytes", R"({"v":1,"id":")" + id64 + R"(","ms":1})", ""},
      {"nine layers", pack_json(repeat(kAuraFill, 9)), "more than 8 layers"},
      {"equal camera times", pack_json("", R"("camera":{"keys":[)" + key + "," + key + "]},"), "bad camera keys"},
      {"s of 0.05 and 4",
       pack_json("", R"("camera":{"keys":[[0,{"x":-1,"y":1,"s":0.05}],[5,{"x":0,"y":0,"s":4}]]},)"), ""},
      {"s below 0.05", pack_json("", R"("camera":{"keys":[[0,{"x":0,"y":0,"s":0.04}]]},)"), "bad camera keys"},
      {"x beyond 1", pack_json("", R"("camera":{"keys":[[0,{"x":1.5,"y":0,"s":1}]]},)"), "bad camera keys"},
      {"65 camera keys", pack_json("", R"("camera":{"keys":[)" + keys65 + "]},"), "bad camera keys"},
      {"no camera keys", pack_json("", R"("camera":{"keys":[]},)"), ""},
      {"kind aura", pack_json(R"({"kind":"aura"})"), R"(layer kind "aura" not known)"},
      {"no kind", pack_json(R"({"src":"a.mp4"})"), R"(layer kind "" not known)"},
      {"a layer that is no object", pack_json("3"), R"(layer kind "" not known)"},
      {"grade to before from", pack_json(R"({"kind":"grade","from":500,"to":400})"), "grade from after to"},
      {"grade to defaults to the pack's ms", pack_json(R"({"kind":"grade","from":1001})"), "grade from after to"},
      {"gamma 0.05", pack_json(R"({"kind":"grade","gamma":[1,0.05,1]})"), "grade value out of range"},
      {"lift below -1", pack_json(R"({"kind":"grade","lift":[-1.5,0,0]})"), "grade value out of range"},
      {"grade target", pack_json(R"({"kind":"grade","target":"sky"})"), "grade target sky"},
      {"target before the lut", pack_json(R"({"kind":"grade","target":"sky","lut":"/x"})"), "grade target sky"},
      {"lut with ..", pack_json(R"({"kind":"grade","lut":"luts/../../x.cube"})"), "path luts/../../x.cube leaves the pack"},
      {"absolute lut", pack_json(R"({"kind":"grade","lut":"/etc/x.cube"})"), "path /etc/x.cube leaves the pack"},
      {"lut with a leading ./", pack_json(R"({"kind":"grade","lut":"./x.cube"})"), "path ./x.cube leaves the pack"},
      {"lut with ./ in the middle", pack_json(R"({"kind":"grade","lut":"luts/./x.cube"})"), "",
       {{"luts/x.cube", cube2()}}},
      {"missing lut", pack_json(R"({"kind":"grade","lut":"x.cube"})"), "x.cube: No such file or directory"},
      {"lut that is not text", pack_json(R"({"kind":"grade","lut":"x.cube"})"), "x.cube: not text",
       {{"x.cube", "LUT_3D_SIZE 2\n\xff\n"}}},
      {"lut rows", pack_json(R"({"kind":"grade","lut":"x.cube"})"), "bad row 0 1", {{"x.cube", cube2("0 1")}}},
      {"unknown grade key", pack_json(R"({"kind":"grade","tone":1})"),
       "unknown field `tone`, expected one of `kind`, `target`, `lut`, `lift`, `gamma`, `gain`, `tint`, `tint_mix`, "
       "`from`, `to`, `fade`"},
      {"two sprites",
       pack_json(R"({"kind":"sprite","anchor":"head","src":"s.png"},{"kind":"sprite","anchor":"head","src":"s.png"})"),
       "more than one sprite", {{"s.png", sprite_png()}}},
      {"sprite anchor hand", pack_json(R"({"kind":"sprite","anchor":"hand","src":"s.png"})"), "sprite anchor hand"},
      {"sprite not a picture", pack_json(R"({"kind":"sprite","anchor":"head","src":"s.png"})"), "s.png: not a picture",
       {{"s.png", "GIF89a"}}},
      {"sprite over the pixel limit", pack_json(R"({"kind":"sprite","anchor":"head","src":"s.png"})"),
       "s.png: picture 1025 x 1024 has more than 1048576 pixels",
       {{"s.png", bytes_text(test_support::png_claiming(1025, 1024))}}},
      {"sprite size", pack_json(R"({"kind":"sprite","anchor":"head","src":"s.png","size":9})"),
       "sprite size or lift out of range", {{"s.png", sprite_png()}}},
      {"17 line ends", pack_json(R"({"kind":"lines","to":[)" + repeat(R"("wrist_r")", 17) + R"(],"from":[[0]]})"),
       "lines need 1..16 ends and 1..64 keys"},
      {"two lines layers of 9",
       pack_json(R"({"kind":"lines","to":[)" + to9 + R"(],"from":)" + from9 + R"(},{"kind":"lines","to":[)" + to9 +
                 R"(],"from":)" + from9 + "}"),
       "more than 16 lines"},
      {"a point with y = 2", pack_json(R"({"kind":"lines","to":["wrist_l"],"from":[[0,[0.5,2]]]})"),
       "bad lines end [0.5,2]"},
      {"an end that is an object", pack_json(R"({"kind":"lines","to":["wrist_l"],"from":[[0,{"x":1}]]})"),
       R"(bad lines end {"x":1})"},
      {"a bad wrist name", pack_json(R"({"kind":"lines","to":["wrist_l"],"from":[[0,"wrist_x"]]})"),
       R"(lines end "wrist_x": only wrist_l and wrist_r)"},
      {"a bad to", pack_json(R"({"kind":"lines","to":["elbow"],"from":[[0,"wrist_r"]]})"),
       R"(lines end "elbow": only wrist_l and wrist_r)"},
      {"a key without ms", pack_json(R"({"kind":"lines","to":["wrist_l"],"from":[["wrist_r"]]})"),
       "lines key without ms"},
      {"keys not rising", pack_json(R"({"kind":"lines","to":["wrist_l"],"from":[[5,[0,0]],[5,[1,1]]]})"),
       "lines keys: one end per `to`, ms rising"},
      {"a key short of ends", pack_json(R"({"kind":"lines","to":["wrist_l","wrist_r"],"from":[[0,[0,0]]]})"),
       "lines keys: one end per `to`, ms rising"},
      {"a wrist that changes", pack_json(R"({"kind":"lines","to":["wrist_l"],"from":[[0,"wrist_l"],[9,"wrist_r"]]})"),
       "lines: a wrist end must be the same in every key"},
      {"lines width", pack_json(R"({"kind":"lines","to":["wrist_l"],"from":[[0,[0,0]]],"width":0.06})"),
       "lines width or glow out of range"},
      {"five-digit colour", pack_json(R"({"kind":"lines","to":["wrist_l"],"from":[[0,[0,0]]],"color":"#12345"})"),
       "lines color 12345"},
      {"clip anchor outside", pack_json(R"({"kind":"clip","src":"a.mp4","anchor":{"x":1.5,"y":0}})"),
       "clip anchor 1.5 0 outside 0..1"},
      {"clip anchor hand left", pack_json(R"({"kind":"clip","src":"a.mp4","anchor":{"x":0,"y":0,"hand":"left"}})"),
       R"(clip anchor hand "left": l or r)"},
      {"clip anchor key refused", pack_json(R"({"kind":"clip","src":"a.mp4","anchor":{"x":0,"y":0,"w":1}})"),
       "unknown field `w`, expected one of `x`, `y`, `hand`, `size`"},
      {"clip z before the path", pack_json(R"({"kind":"clip","src":"/a.mp4","z":"top"})"), "clip z top"},
      {"clip path", pack_json(R"({"kind":"clip","src":"../a.mp4"})"), "path ../a.mp4 leaves the pack"},
      {"three clips", pack_json(repeat(kClip, 3)), "more than 2 videos"},
      {"two clips and a video fill", pack_json(repeat(kClip, 2) + R"(,{"kind":"fill","src":"f.mp4"})"),
       "more than 2 videos"},
      {"two clips and an aura fill", pack_json(repeat(kClip, 2) + "," + kAuraFill), ""},
      {"a fill with neither", pack_json(R"({"kind":"fill"})"), "fill needs a src or an aura"},
      {"fill mix 1.2", pack_json(R"({"kind":"fill","src":"f.mp4","mix":1.2})"), "fill mix out of range"},
      {"aura width 0.2", pack_json(R"({"kind":"fill","aura":{"width":0.2}})"), "aura width out of range"},
      {"aura colour", pack_json(R"({"kind":"fill","aura":{"color":"12345"}})"), "aura color 12345"},
      {"needs null", pack_json("", R"("needs":null,)"), "invalid type: null, expected a sequence at line 1 column 41"},
      {"optional keys as null",
       pack_json(R"({"kind":"grade","lut":null,"lift":null,"fade":null},{"kind":"fill","src":null,"aura":{"color":null}})",
                 R"("camera":null,)"),
       ""},
  };
  for (const Case& c : cases) {
    // Adds the row's name to a failure, which would otherwise point only at the lines shared by
    // all rows.
    SCOPED_TRACE(c.what);
    const auto pack = load_folder(c);
    if (c.message.empty()) {
      // error() may only be called when there is no value, hence the choice.
      EXPECT_TRUE(pack) << (pack ? "" : pack.error());
    } else {
      // Ends the whole test if the pack loads, because error() below needs a failed result; later
      // rows then do not run.
      ASSERT_FALSE(pack);
      EXPECT_EQ(pack.error(), c.message);
    }
  }
}

// The paths in these packs are plain names that pass the textual check, so the refusals come from
// opening the file. What counts is where a link ends: outside is refused, inside is followed.
TEST_F(Packs, AFileLinkedFromInsideThePackToOutsideIsRefused) {
  test::write_file(temp / "outside.cube", cube2());
  test::write_file(temp / "outside.png", sprite_png());
  const auto dir = temp / "p.fxpack";
  std::filesystem::create_directories(dir / "luts");
  std::filesystem::create_symlink(temp / "outside.cube", dir / "luts/x.cube");
  // A relative link starts from the folder that holds it: from luts, one `..` reaches the pack
  // folder and the second the temporary folder with outside.png.
  std::filesystem::create_symlink("../../outside.png", dir / "luts/s.png");
  for (const auto& [layer, message] : std::map<std::string, std::string>{
           {R"({"kind":"grade","lut":"luts/x.cube"})", "path luts/x.cube leaves the pack"},
           {R"({"kind":"sprite","anchor":"head","src":"luts/s.png"})", "path luts/s.png leaves the pack"}}) {
    // Only pack.json is rewritten; the links stay in place for both layers.
    test::write_file(dir / "pack.json", pack_json(layer));
    const auto pack = load(dir);
    ASSERT_FALSE(pack);
    EXPECT_EQ(pack.error(), message);
  }
  // A named pipe where a file belongs is refused at once, with no writer.
  ASSERT_EQ(::mkfifo((dir / "luts/pipe.cube").c_str(), 0600), 0);
  test::write_file(dir / "pack.json", pack_json(R"({"kind":"grade","lut":"luts/pipe.cube"})"));
  // The message starts with the path because the file was read through the pack's FileReader.
  EXPECT_EQ(load(dir).error(), "luts/pipe.cube: not a regular file");
  // A link that stays inside is followed.
  test::write_file(dir / "real.cube", cube2());
  // The old link has to go first, as create_symlink fails on a name that exists.
  std::filesystem::remove(dir / "luts/x.cube");
  // The link's text contains `..`, yet it leads from luts to real.cube in the pack folder. The
  // rule against `..` applies to paths written in pack.json, not to link targets.
  std::filesystem::create_symlink("../real.cube", dir / "luts/x.cube");
  test::write_file(dir / "pack.json", pack_json(R"({"kind":"grade","lut":"luts/x.cube"})"));
  EXPECT_TRUE(load(dir));
}

// Checks both the message and the cost, so a load that read the whole file before refusing it
// would be noticed.
TEST_F(Packs, FilesOverTheirLimitAreRefusedUnread) {
  constexpr std::uintmax_t kGiB = 1ull << 30;
  struct Oversize {
    const char* file;
    std::uintmax_t size;  // made sparse: a hole after the start written
    std::string layer;
    std::string message;
  };
  // pack.json may have 1 << 20 = 1,048,576 bytes and other files 16 << 20 = 16,777,216. Sizes one
  // byte over fix the exact limit, and those of 1 GiB make a full read show in time and memory.
  const std::vector<Oversize> cases{
      {"pack.json", kGiB, "", "pack.json: larger than 1048576 bytes"},
      {"pack.json", (1u << 20) + 1, "", "pack.json: larger than 1048576 bytes"},
      {"big.cube", kGiB, R"({"kind":"grade","lut":"big.cube"})", "big.cube: larger than 16777216 bytes"},
      {"big.cube", (16u << 20) + 1, R"({"kind":"grade","lut":"big.cube"})", "big.cube: larger than 16777216 bytes"},
      {"big.png", kGiB, R"({"kind":"sprite","anchor":"head","src":"big.png"})", "big.png: larger than 16777216 bytes"},
  };
  for (const Oversize& c : cases) {
    const auto dir = temp / "p.fxpack";
    std::filesystem::remove_all(dir);
    test::write_file(dir / "pack.json", pack_json(c.layer));
    // pack.json was written just above and must keep its layer; other files get valid text to
    // start with. The std::string makes this compare characters, not pointers.
    if (c.file != std::string("pack.json")) test::write_file(dir / c.file, cube2());
    std::filesystem::resize_file(dir / c.file, c.size);
    // Starts out holding an empty Pack, so the ASSERT_FALSE below also shows that load ran and
    // replaced it.
    std::expected<Pack, std::string> pack;
    const auto cost = test_support::cost_of([&] { pack = load(dir); });
    ASSERT_FALSE(pack) << c.file;
    EXPECT_EQ(pack.error(), c.message);
    EXPECT_LT(cost.time, std::chrono::seconds(1)) << c.file << " " << c.size;
    // Growth must stay under 8 MiB, half of what holding a 16 MiB file would take.
    EXPECT_LT(cost.peak_growth_bytes, 8u << 20) << c.file << " " << c.size;
  }
}

// One pack with each kind of layer: some entries set their values, others leave them out to show
// the defaults. Unknown keys are accepted at the top level and in a camera key (`note`, `z`) but
// refused in a lines layer.
TEST_F(Packs, ALoadedPackCarriesItsValuesAndTheDefaults) {
  const Case c{"everything",
               pack_json(R"({"kind":"grade","target":"frame","lut":"x.cube","tint_mix":5,"gain":[2,2,2]},
                            {"kind":"grade"},
                            {"kind":"sprite","anchor":"head","src":"s.png"},
                            {"kind":"lines","to":["wrist_l","wrist_r"],"from":[[0,[0.1,0.2],"wrist_l"]],"color":"#ff8000"},
                            {"kind":"lines","to":["wrist_r"],"from":[[0,[0,0]]],"color":"FF8000","extra":1},
                            {"kind":"clip","src":"clips/a.mp4","z":"front","alpha":"packed","blend":"screen",
                             "anchor":{"x":0.5,"y":1,"hand":"l"},"loop":true},
                            {"kind":"fill","src":"f.mp4","aura":{"color":"#000000"}})",
                         R"("needs":["sparkle"],"camera":{"keys":[[0,{"x":0.5,"y":-0.5,"s":2,"z":1}]]},"note":1,)"),
               "",
               {{"x.cube", cube2("0 0.5 1.7")}, {"s.png", sprite_png()}}};
  // An unknown key in a lines record is refused; drop it for the values.
  Case loads = c;
  // The removed text, from its comma to the 1, is ten characters long.
  loads.json.replace(loads.json.find(R"(,"extra":1)"), 10, "");
  auto loaded = load_folder(loads);
  ASSERT_TRUE(loaded) << loaded.error();
  // This rebuilds the folder on disk, but `loaded` already holds its values and the checks below
  // read no files.
  EXPECT_EQ(load_folder(c).error(),
            "unknown field `extra`, expected one of `kind`, `to`, `from`, `color`, `width`, `glow`");
  const Pack& pack = *loaded;
  EXPECT_EQ(pack.id, "glow");
  EXPECT_EQ(pack.ms, 1000u);
  EXPECT_EQ(pack.dir, temp / "p.fxpack");
  // Set by the front clip and by the fill; the unknown need "sparkle" is accepted and has no say
  // in it.
  EXPECT_TRUE(pack.mask);
  ASSERT_EQ(pack.cam.size(), 1u);
  EXPECT_EQ(pack.cam[0].cam, (Cam{0.5f, -0.5f, 2}));
  ASSERT_EQ(pack.layers.size(), 7u);

  const auto& graded = std::get<GradeLayer>(pack.layers[0]);
  EXPECT_EQ(graded.grade.target, Target::Frame);
  // The file says 5: a tint_mix above 1 is brought down to 1, whereas a gamma or lift out of range
  // refuses the pack.
  EXPECT_EQ(graded.grade.tint_mix, 1.0f);
  EXPECT_EQ(graded.grade.gain, (Rgb{2, 2, 2}));
  ASSERT_TRUE(graded.lut);
  EXPECT_EQ(graded.lut->size, 2u);
  // 0.5 x 255 = 127.5 rounds to 128, and 1.7 is cut to 1 and gives 255.
  EXPECT_EQ(std::vector<std::uint8_t>(graded.lut->rgba.begin(), graded.lut->rgba.begin() + 4),
            (std::vector<std::uint8_t>{0, 128, 255, 255}));
  // The entry has only its kind, so these are the defaults. `to` is taken from the pack's ms,
  // which makes the grade last for the whole pack.
  const auto& plain = std::get<GradeLayer>(pack.layers[1]);
  EXPECT_FALSE(plain.lut);
  EXPECT_EQ(plain.from, 0u);
  EXPECT_EQ(plain.to, 1000u);
  EXPECT_EQ(plain.fade, 300u);
  EXPECT_EQ(plain.grade.target, Target::Camera);
  EXPECT_EQ(plain.grade.gamma, (Rgb{1, 1, 1}));
  EXPECT_EQ(plain.grade.strength, 1.0f);

  const auto& sprite = std::get<SpriteLayer>(pack.layers[2]);
  EXPECT_EQ(sprite.width, 2u);
  EXPECT_EQ(sprite.height, 1u);
  // Stored as BGRA: red 255,0,0,255 becomes 0,0,255,255, and the half-transparent blue becomes
  // 255,0,0,128.
  EXPECT_EQ(sprite.bgra, (std::vector<std::uint8_t>{0, 0, 255, 255, 255, 0, 0, 128}));
  EXPECT_EQ(sprite.size, 1.4f);
  EXPECT_EQ(sprite.lift, 0.6f);

  const auto& lines = std::get<LinesLayer>(pack.layers[3]);
  EXPECT_EQ(lines.to, (std::vector<std::uint8_t>{kLeftWrist, kRightWrist}));
  // Ends keep the order of `to`, and one key may mix points and wrists.
  EXPECT_EQ(lines.keys[0].ends, (std::vector<End>{Point{0.1f, 0.2f}, Wrist{kLeftWrist}}));
  // Hex 80 is 128, so green is 128 / 255; the fourth value, alpha, is not in the text and is 1.
  EXPECT_EQ(lines.color, (std::array<float, 4>{1, 128 / 255.0f, 0, 1}));
  EXPECT_EQ(std::get<LinesLayer>(pack.layers[4]).color, lines.color);  // with and without "#"
  EXPECT_EQ(lines.width, 0.004f);
  EXPECT_EQ(lines.glow, 0.012f);

  const auto& clip = std::get<ClipLayer>(pack.layers[5]);
  // Kept as written in pack.json, relative to the pack folder.
  EXPECT_EQ(clip.src, "clips/a.mp4");
  EXPECT_EQ(clip.z, ClipZ::Front);
  EXPECT_EQ(clip.alpha, ClipAlpha::Packed);
  EXPECT_EQ(clip.blend, Blend::Screen);
  ASSERT_TRUE(clip.anchor);
  EXPECT_EQ(clip.anchor->hand, Hand::Left);
  // The anchor gives no size, so this is the default.
  EXPECT_EQ(clip.anchor->size, 2.0f);

  const auto& fill = std::get<FillLayer>(pack.layers[6]);
  EXPECT_EQ(fill.src, "f.mp4");
  EXPECT_EQ(fill.mix, 0.8f);
  ASSERT_TRUE(fill.aura);
  // Black given explicitly is a colour like the others and is not taken as a missing one.
  EXPECT_EQ(fill.aura->color, (Rgb{0, 0, 0}));
  EXPECT_EQ(fill.aura->width, 0.02f);
}

// The check works on text alone, so none of these files need exist. A `.` is refused only as the
// first part, and empty parts after the first are accepted.
TEST(PathRule, AcceptsPlainNamesOnly) {
  for (const char* good : {"a.cube", "luts/a.cube", "luts/./a.cube", "luts//a.cube", "a/"})
    EXPECT_TRUE(inside(good)) << good;
  // "a/../b" would end up inside the pack but is refused all the same, as a `..` in any position
  // is.
  for (const char* bad : {"", "/a", ".", "./a", "..", "a/..", "a/../b", "../a", "//a"}) {
    const auto refused = inside(bad);
    ASSERT_FALSE(refused) << bad;
    // The path is quoted unchanged, so the empty one leaves two spaces in a row after "path".
    EXPECT_EQ(refused.error(), fmt::format("path {} leaves the pack", bad));
  }
}

}  // namespace
}  // namespace player::roomfx
