// The writers of the runway, shot, animation, reaction, text and flyers
// records: which keys each writes, in which order, and that what is written
// reads back to an equal record, as a value tree and as text.
#include <gtest/gtest.h>

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bones.hpp"
#include "core/camera.hpp"
#include "core/flyers.hpp"
#include "core/react.hpp"
#include "core/runway.hpp"
#include "core/text.hpp"
#include "json/json.hpp"
#include "json/path.hpp"
#include "roads.hpp"

namespace {

using Written = std::expected<json::Value, std::string>;
using Writer = std::function<Written(std::string_view)>;

// Reads the record from `text`, writes it with `write` and reads the written
// tree and its text back: the written tree, or what went wrong.
template <typename T>
Writer through(json::Value (*write)(const T&)) {
  // The lambda captures only the function pointer, by value, so the returned writer stays usable
  // after `through` has returned. T comes from the writer's parameter type, which is also the type
  // read back.
  return [write](std::string_view text) -> Written {
    const auto record = json::read<T>(text, json::kTextRoad);
    // Each failure text starts with the stage that failed, so a broken row shows whether reading,
    // reading back or comparing went wrong.
    if (!record) return std::unexpected("read: " + record.error().message);
    json::Value written = write(*record);
    // The tree is read first, without going through text. A fault in the writer then shows up
    // apart from one that arises only when the tree is turned into text and parsed again.
    const auto back = json::read<T>(written);
    if (!back) return std::unexpected("read back: " + back.error().message);
    if (!(*back == *record)) return std::unexpected("read back unequal: " + json::to_text(written));
    // The second trip covers what only text can lose, such as the digits of a large integer. A
    // failed parse and an unequal record share one message, which carries the text itself.
    const auto from_text = json::read<T>(json::to_text(written), json::kTextRoad);
    if (!from_text || !(*from_text == *record)) return std::unexpected("unequal from text: " + json::to_text(written));
    // The tree handed back is the one the writer produced, not one that was read back, so its key
    // order is the writer's own.
    return written;
  };
}

// The member at `path` (keys, or places in arrays written as digits).
const json::Value* at_path(const json::Value& root, const std::vector<std::string>& path) {
  // The walk starts at the root, so an empty path returns the root itself. The result points into
  // `root` and is valid only as long as that tree lives.
  const json::Value* at = &root;
  for (const std::string& step : path) {
    if (const json::Array* array = at->if_array()) {
      // A step into an array must be digits, because `std::stoul` throws on anything else. With
      // the path {"pieces", "0"} the first step is looked up as a key and the second becomes place
      // 0.
      const std::size_t place = std::stoul(step);
      // A place past the end becomes null instead of an out-of-range access, so the caller can
      // report the whole written tree.
      at = place < array->size() ? &(*array)[place] : nullptr;
    } else {
      at = json::find(*at, {step});
    }
    // Stopping here keeps the next round from dereferencing a null pointer when a step in the
    // middle of the path is absent.
    if (at == nullptr) return nullptr;
  }
  return at;
}

// One case: `text` is read and written by `write`, then the keys of the object at `path` must
// equal `keys` in both content and order.
struct Row {
  std::string what;
  Writer write;
  std::string text;
  std::vector<std::string> path;  // the object whose keys are compared; empty: the record's own
  std::vector<std::string> keys;  // in written order
};

// These name lists follow the order in which the writer emits the keys, which is not alphabetical.
// Reordering an entry here changes what the test demands.
const std::vector<std::string> kRunwayKeyNames{"materials", "pieces", "palettes", "transform", "repeat",
                                           "behind", "react", "snap", "deconstruct", "skies",
                                           "sky_intensity", "grid", "prism", "director", "hero"};
const std::vector<std::string> kPieceKeyNames{"src", "mat", "transform", "alt", "mirror",
                                          "cable", "follow", "snap", "deconstruct", "debris"};
const std::vector<std::string> kMatKeyNames{"base", "roughness", "metallic", "grooves", "normal",   "emissive",
                                        "emissive_palette", "intensity", "strip", "wear", "rim"};
const std::vector<std::string> kShotKeyNames{"lens", "zoom", "distance", "dolly", "yaw", "arc",
                                         "angle", "roll", "frame", "bars", "look"};
// The five keys that close every driver row. What comes before them varies, since `target`, `aim`
// and `band` are written only in some cases.
const std::vector<std::string> kDriverEnds{"max_deg", "axis", "amp_deg", "rate_beats", "smooth"};

// `head` is taken by value, so appending to it leaves the shared constants untouched. Three driver
// keys joined with the five of `kDriverEnds` give the eight keys of the `look_at` row.
std::vector<std::string> joined(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST(SceneWriters, WriteTheirKeysInOrderAndReadBackEqual) {
  const auto runway = through(&core::runway::write_runway);
  const auto shot = through(&core::scene::write_shot);
  const auto anim = through(&core::bones::write_anim);
  const auto react = through(&core::scene::write_react);
  const auto text = through(&core::text::write_text);
  const auto flyers = through(&core::flyers::write_flyers);
  const std::string a_piece = R"({"pieces": [{"src": "a.glb"}]})";
  // The seed is 2^64 − 1, the largest unsigned 64-bit value. A trip through a double would round
  // it to 2^64, so equality after reading back shows that it is carried as an integer.
  const std::string a_full_piece =
      R"({"materials": {"m": {"emissive_palette": 3, "strip": {"pattern": "chase"}}}, "pieces": [{"src": "a.glb",)"
      R"( "mat": "m", "alt": {"position": [1, 2, 3]}, "cable": {"count": 2, "seed": 18446744073709551615}}],)"
      R"( "skies": ["aurora", "black"], "hero": true})";
  // The rows show two habits for unset options. A runway piece writes `alt` and `cable` even when
  // they are null, while an animation leaves unset keys out, so "{}" yields just `speed_gain`. A
  // driver's `target` is compared by exact case: the `look_at` row names none and none is written,
  // but "Camera" is kept. Text and flyers keys come in byte order, so `color` precedes `color2`.
  const std::vector<Row> rows{
      {"a runway at its defaults", runway, "{}", {}, kRunwayKeyNames},
      {"a piece without alt or cable writes both as null", runway, a_piece, {"pieces", "0"}, kPieceKeyNames},
      {"a piece with alt and cable", runway, a_full_piece, {"pieces", "0"}, kPieceKeyNames},
      {"a material with a palette colour", runway, a_full_piece, {"materials", "m"}, kMatKeyNames},
      {"a strip", runway, a_full_piece, {"materials", "m", "strip"}, {"pattern", "speed", "length", "segments", "beat"}},
      {"a cable", runway, a_full_piece, {"pieces", "0", "cable"},
       {"count", "links", "spacing", "area", "speed", "amplitude", "twist", "seed"}},
      {"a transformer", runway, "{}", {"transform"},
       {"enabled", "phrase", "first", "bars", "cooldown", "ease_beats", "seed"}},
      {"the runway's reactions", runway, "{}", {"react"},
       {"kick_chase", "kick_line", "bass_breathe", "bass_fog", "highs_sparkle", "snare_fins", "downbeat_push",
        "transient_debris"}},
      {"snaps", runway, "{}", {"snap"}, {"slide", "rotate", "lift", "beats", "overshoot"}},
      {"the deconstruct burst", runway, "{}", {"deconstruct"}, {"distance", "spin", "sweep"}},
      {"the world grid", runway, "{}", {"grid"}, {"cells", "intensity", "width", "colors", "meter"}},
      {"a shot at exposure 1 leaves exposure out", shot, R"({"yaw": 30, "look": 2})", {}, kShotKeyNames},
      {"a shot at exposure 1.5 writes it last", shot, R"({"exposure": 1.5})", {}, joined(kShotKeyNames, {"exposure"})},
      {"an animation at its defaults", anim, "{}", {}, {"speed_gain"}},
      {"an animation with everything set", anim,
       R"({"fade": 0.5, "speed_band": "bass", "speed_gain": 2, "mix": {"clip": "c", "band": "kick"},)"
       R"( "bones": [{"bone": "b", "drive": "sway"}]})",
       {}, {"fade", "speed_band", "speed_gain", "mix", "bones"}},
      {"a mixed clip with a band", anim, R"({"mix": {"clip": "c", "weight": 1, "band": "kick"}})", {"mix"},
       {"clip", "weight", "band"}},
      {"a mixed clip without one", anim, R"({"mix": {"clip": "c"}})", {"mix"}, {"clip", "weight"}},
      {"a driver aimed at the camera", anim, R"({"bones": [{"bone": "b", "drive": "look_at"}]})", {"bones", "0"},
       joined({"bone", "drive", "amount"}, kDriverEnds)},
      {"a driver at \"Camera\", which is another name", anim,
       R"({"bones": [{"bone": "b", "drive": "reach", "target": "Camera", "aim": [0, 1, 0], "band": "high"}]})",
       {"bones", "0"}, joined({"bone", "drive", "target", "aim", "amount", "band"}, kDriverEnds)},
      {"a reaction", react, R"({"to": "glow", "from": "bass", "amount": -0.5})", {}, {"to", "from", "amount"}},
      {"a text, keys in byte order", text, R"({"text": "hi", "melody": true, "kick": 0.5})", {},
       {"anim", "bevel", "color", "color2", "depth", "font", "from", "glow", "height", "kick", "material", "melody",
        "particles", "size", "text"}},
      {"a text's animation", text, R"({"text": "hi"})", {"anim"},
       {"enter", "enter_bars", "exit", "exit_bars", "hold", "hold_bars"}},
      {"a text's font", text, R"({"text": "hi"})", {"font"}, {"family", "weight"}},
      {"flyers, keys in byte order", flyers, R"({"elements": {"manifests": ["e.json"]}, "slots": [], "near": 2})", {},
       {"above", "approach", "aspect", "clear", "density", "depths", "drive", "elements", "lanes", "light", "motions",
        "near", "size", "slots", "snaps", "swoop_near"}},
      {"the flyers' snaps", flyers, R"({"elements": {"manifests": []}})", {"snaps"}, {"overshoot", "share", "split"}},
      {"the flyers' light", flyers, R"({"elements": {"manifests": []}})", {"light"},
       {"base", "decay", "kick", "sparkle", "sparkle_share"}},
      {"the flyers' density", flyers, R"({"elements": {"manifests": []}})", {"density"}, {"hi", "lo", "phrase"}},
  };
  for (const Row& row : rows) {
    const Written written = row.write(row.text);
    // An assertion ends the whole test at the first row that fails to write, because `*written`
    // below must hold a value.
    ASSERT_TRUE(written) << row.what << ": " << written.error();
    const json::Value* object = at_path(*written, row.path);
    // Both conditions are checked before `keys_of` gets the object: a wrong path gives null, and a
    // key written as null gives a value that is not an object.
    ASSERT_TRUE(object != nullptr && object->is_object()) << row.what << ": " << json::to_text(*written);
    // An expectation, unlike the assertions above, lets the remaining rows run, so one run reports
    // every row whose keys differ.
    EXPECT_EQ(core_test::keys_of(*object), row.keys) << row.what;
  }
}

// Key lists alone cannot tell a null from any other value, so this test looks at the values
// written for options the input leaves out.
TEST(SceneWriters, WriteMissingRunwayOptionsAsNull) {
  const auto runway =
      json::read<core::runway::Runway>(R"({"materials": {"m": {}}, "pieces": [{"src": "a.glb"}]})");
  ASSERT_TRUE(runway) << runway.error().message;
  const json::Value written = core::runway::write_runway(*runway);
  // `at_path` tells an absent key from a null one: absent gives a null pointer, while a key
  // written as null gives a pointer to a JSON null. The dereference therefore relies on the key
  // having been written.
  EXPECT_EQ(json::to_text(*at_path(written, {"pieces", "0", "alt"})), "null");
  EXPECT_EQ(json::to_text(*at_path(written, {"pieces", "0", "cable"})), "null");
  EXPECT_EQ(json::to_text(*at_path(written, {"materials", "m", "emissive_palette"})), "null");
  // An unset list is written as an empty array, not as null like the single options above.
  EXPECT_EQ(json::to_text(*at_path(written, {"skies"})), "[]");
}

}  // namespace
