// The rim light's settings: reading by the records' rules, the ranges they
// are held to, and "rim.json" as written and read.
#include "rim/settings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "base/files.hpp"
#include "json/json.hpp"
#include "test_support/temp_dir.hpp"

namespace rim {
namespace {

namespace fs = std::filesystem;

Settings with_on() {
  Settings s;
  s.on = true;
  return s;
}

// Each row pairs a text with the settings it must give, or with none and a fragment of the error.
// The rows fix four rules: a field that is not known is skipped, a repeated struct field fails, a
// value of the wrong type (null included) fails, and an absent field keeps its default.
TEST(SettingsReading, FollowsTheRecordRules) {
  Look warm;
  warm.kelvin = 3000;
  Settings kelvin_only;
  kelvin_only.shared.kelvin = 3000;
  // Screen names are map keys, not struct fields, so a repeated "A" is accepted and the later
  // entry replaces the earlier one.
  Settings later_entry;
  later_entry.screens["A"] = Screen{.on = true};
  // An array fills the fields by position and may stop early: `[true,false]` sets `on` and `same`
  // and leaves the rest at their defaults.
  Settings by_array;
  by_array.on = true;
  by_array.same = false;
  // Here the fifth element is `shared`, itself given as an array whose first two places are kelvin
  // and brightness. Reordering the fields of either struct would change what such arrays mean.
  Settings nested_array;
  nested_array.shared.kelvin = 4000;
  nested_array.shared.brightness = 50;
  struct Case {
    std::string text;
    std::optional<Settings> want;  // none: the read fails
    std::string error = {};        // part of the failure's message
  };
  const Case cases[] = {
      {"{}", Settings{}},
      {R"({"on":true})", with_on()},
      {R"({"shared":{"kelvin":3000,"tint":7}})", kelvin_only},
      {R"({"shared":{"kelvin":3000.0}})", kelvin_only},
      {R"({"x":[1,2],"shared":{"kelvin":3000}})", kelvin_only},
      {R"({"shared":{"kelvin":3000,"kelvin":4000}})", std::nullopt, "duplicate field `kelvin`"},
      {R"({"on":true,"on":false})", std::nullopt, "duplicate field `on`"},
      {R"({"on":1})", std::nullopt, "invalid type"},
      {R"({"on":null})", std::nullopt, "invalid type"},
      {R"({"shared":{"kelvin":"6500"}})", std::nullopt, "invalid type"},
      {R"({"shared":null})", std::nullopt, "invalid type"},
      {R"({"screens":{"A":{"on":false},"A":{"on":true}}})", later_entry},
      {"[true,false]", by_array},
      {"[false,true,false,true,[4000,50]]", nested_array},
  };
  for (const Case& c : cases) {
    const auto read = json::read<Settings>(c.text);
    // The ASSERT lines guard the dereference or the `error()` call after them; a failure there
    // ends the whole test, so later rows are not tried.
    if (c.want) {
      ASSERT_TRUE(read) << c.text << ": " << read.error().message;
      EXPECT_EQ(*read, *c.want) << c.text;
    } else {
      ASSERT_FALSE(read) << c.text;
      EXPECT_NE(read.error().message.find(c.error), std::string::npos) << c.text << ": " << read.error().message;
    }
  }
}

// The parse keeps both `kelvin` members and succeeds, so the refusal has to come from reading the
// tree. The message must match the one that reading straight from text contains.
TEST(SettingsReading, FromAValueTreeThatKeepsRepeatedKeys) {
  const auto tree = json::parse(R"({"shared":{"kelvin":3000,"kelvin":4000}})",
                                {json::KeyOrder::Document, json::DuplicateKeys::Keep});
  ASSERT_TRUE(tree);
  const auto read = json::read<Settings>(*tree);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message, "duplicate field `kelvin`");
}

TEST(Sanitizing, HoldsEveryNumberToItsRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double Look::*field;
    double given, want;
  };
  // Finite values go to the nearest limit, so kelvin 100 becomes 2700 and 12000 becomes 9000. NaN
  // and infinities take the field's default instead: kelvin at -inf gives 6500, not 2700.
  // Brightness at inf gives 100, which is both its default and its upper limit.
  for (const Case& c : {Case{&Look::kelvin, 100, 2700}, Case{&Look::kelvin, 12000, 9000}, Case{&Look::kelvin, nan, 6500},
                        Case{&Look::kelvin, -inf, 6500}, Case{&Look::kelvin, 5000, 5000},
                        Case{&Look::brightness, 0, 10}, Case{&Look::brightness, inf, 100},
                        Case{&Look::thickness, 150, 100}, Case{&Look::thickness, nan, 40},
                        Case{&Look::thickness, -1, 0}, Case{&Look::feather, -5, 0}, Case{&Look::feather, nan, 0},
                        Case{&Look::feather, 101, 100}}) {
    Look look;
    // `.` binds tighter than `.*`, so this reads as `look.*(c.field)`: the member that the row
    // points to.
    look.*c.field = c.given;
    EXPECT_EQ(look.sanitized().*c.field, c.want) << c.given;
  }
}

// A side's bad numbers fall back to the fixed defaults, not to the look's own values: the left
// side gets thickness 40 and brightness 100 although the look holds 70 and 20. Finite ones are
// clamped as usual, and the flags pass through unchanged.
TEST(Sanitizing, SidesTakeTheirOwnFallbacks) {
  Look look;
  look.thickness = 70;
  look.brightness = 20;
  look.separate = true;
  look.left.thickness = std::numeric_limits<double>::quiet_NaN();
  look.left.brightness = std::numeric_limits<double>::infinity();
  look.top.thickness = 300;
  look.top.brightness = 1;
  look.top.on = false;
  const Look done = look.sanitized();
  EXPECT_EQ(done.left.thickness, 40);
  EXPECT_EQ(done.left.brightness, 100);
  EXPECT_EQ(done.top.thickness, 100);
  EXPECT_EQ(done.top.brightness, 10);
  EXPECT_FALSE(done.top.on);
  EXPECT_TRUE(done.separate);
}

TEST(Sanitizing, SettingsSanitizeSharedAndEveryEntry) {
  Settings s;
  s.on = true;
  s.shared.kelvin = 1;
  s.screens["x"].look.brightness = 0;
  s.screens["x"].on = true;
  // Sanitizing a copy leaves `s` as it was set up. The result is const, so its entries are read
  // with `at`, as `operator[]` could insert.
  const Settings done = Settings(s).sanitized();
  EXPECT_EQ(done.shared.kelvin, 2700);
  EXPECT_EQ(done.screens.at("x").look.brightness, 10);
  EXPECT_TRUE(done.on);
  EXPECT_TRUE(done.screens.at("x").on);
}

// Pins the file's layout to the byte: two-space indent, fields in a fixed order, whole doubles
// written with ".0" and no newline at the end. "B" comes before "b" although it was added later,
// because screens are written in key order, capitals first.
TEST(SettingsFile, ExactBytes) {
  test_support::TempDir dir;
  Settings s;
  s.on = true;
  s.screens["b"].on = true;
  s.screens["B"].look.kelvin = 3200.5;
  ASSERT_TRUE(save(dir / "rim.json", s));
  // Builds the text expected for one look. `indent` is that of the line its closing brace stands
  // on; the opening brace gets none because it follows the key. Kelvin is passed as text so that
  // the expected digits are spelled out.
  const auto look = [&](std::string kelvin, std::string indent) {
    std::string text = "{\n" + indent + "  \"kelvin\": " + kelvin + ",\n" + indent + "  \"brightness\": 100.0,\n" +
                       indent + "  \"thickness\": 40.0,\n" + indent + "  \"feather\": 0.0,\n" + indent +
                       "  \"separate\": false";
    for (const char* name : {"top", "right", "bottom", "left"}) {
      // The comma leads each side, so the last one is not followed by a stray comma.
      text += ",\n" + indent + "  \"" + name + "\": {\n";
      text += indent + "    \"on\": true,\n" + indent + "    \"thickness\": 40.0,\n" + indent +
              "    \"brightness\": 100.0\n" + indent + "  }";
    }
    return text + "\n" + indent + "}";
  };
  const std::string want = "{\n  \"on\": true,\n  \"same\": true,\n  \"capture\": false,\n  \"hud\": true,\n"
                           "  \"shared\": " + look("6500.0", "  ") + ",\n  \"screens\": {\n"
                           "    \"B\": {\n      \"on\": false,\n      \"look\": " + look("3200.5", "      ") +
                           "\n    },\n    \"b\": {\n      \"on\": true,\n      \"look\": " + look("6500.0", "      ") +
                           "\n    }\n  }\n}";
  EXPECT_EQ(base::read_file(dir / "rim.json"), want);
  EXPECT_EQ(load(dir / "rim.json"), s);
}

TEST(SettingsFile, LoadingFallsBackToDefaults) {
  test_support::TempDir dir;
  EXPECT_EQ(load(dir / "missing.json"), Settings{});
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before `load` opens it.
  std::ofstream(dir / "rim.json") << R"({"on":true,"shared":{"kelvin":1}})";
  Settings want = with_on();
  // Loading also sanitizes: the file's kelvin of 1 comes back as 2700, while `on` is kept.
  want.shared.kelvin = 2700;
  EXPECT_EQ(load(dir / "rim.json"), want);
  // One bad part discards everything, so `{"on":true,"on":true}` gives plain defaults and not `on`
  // set. "[1]" is valid JSON but puts a number where `on` needs a bool. Each failed load must also
  // take the file away from its name.
  for (const char* bad : {"not json", R"({"on":"yes"})", R"({"on":true,"on":true})", "[1]"}) {
    std::ofstream(dir / "rim.json", std::ios::trunc) << bad;
    EXPECT_EQ(load(dir / "rim.json"), Settings{}) << bad;
    EXPECT_FALSE(fs::exists(dir / "rim.json")) << bad << ": moved aside";
  }
  // Four bad files were loaded above, so the upper limit of three is really put to the test.
  int kept = 0;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    if (entry.path().filename().string().starts_with("rim.json.bad")) ++kept;
  EXPECT_GE(kept, 1);
  EXPECT_LE(kept, 3) << "at most three copies are kept";
}

TEST(SettingsFile, FailedSaveReportsAndLeavesNothing) {
  test_support::TempDir dir;
  // A regular file stands where the parent folder is needed, so the save cannot succeed whatever
  // the user's rights. It must return a message and leave that file's content alone.
  std::ofstream(dir / "data") << "a file where the folder should be";
  const auto saved = save(dir / "data" / "rim.json", with_on());
  ASSERT_FALSE(saved);
  EXPECT_FALSE(saved.error().empty());
  EXPECT_EQ(base::read_file(dir / "data"), "a file where the folder should be");
}

TEST(SettingsFile, FolderIsCreatedPrivate) {
  test_support::TempDir dir;
  ASSERT_TRUE(save(dir / "deep" / "er" / "rim.json", Settings{}));
  // The mask drops the set-id and sticky bits, leaving the nine access bits: the owner has all
  // three, group and others none.
  EXPECT_EQ(fs::status(dir / "deep").permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(fs::exists(dir / "deep" / "er" / "rim.json"));
}

TEST(SettingsFile, CompactForm) {
  Settings s;
  s.screens["k"].on = true;
  const std::string text = json::write(s);
  EXPECT_TRUE(text.starts_with(R"({"on":false,"same":true,"capture":false,"hud":true,"shared":{"kelvin":6500.0,)"))
      << text;
  EXPECT_NE(text.find(R"("screens":{"k":{"on":true,"look":{)"), std::string::npos) << text;
  // No key or value here contains a space, so any space found would be formatting.
  EXPECT_EQ(text.find(' '), std::string::npos);
}

}  // namespace
}  // namespace rim
