// The face look's writer and value reader: what is written, what is left
// out, and that every written look reads back equal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/face_look.hpp"
#include "roads.hpp"

namespace {

using core::scene::face_look_from_value;
using core::scene::face_look_to_value;
using core::scene::FaceLook;

// Every one of the 106 keys away from its default, every optional record
// present, and the nested records away from theirs.
const std::string kEveryFieldSet = R"({
  "color": 7, "accent": 8, "grid": 1.25, "cells": 2, "skin": 0.5, "center": 0.1, "sway": 0.2,
  "wire": "mesh", "wire_width": 2, "wire_dots": 4, "wire_glow": 2, "wire_color": 3, "wire_depth": false,
  "wire_lift": 0.5, "neck": [0.1, 0.2, 0.3], "neck_band": [1, 2], "neck_side": [3, 4], "neck_tilt": 0.75,
  "head_yaw": 5, "head_pitch": -5, "look": 3, "look_rate": 30, "nod": 0.5, "moves": "up,down+left",
  "move_amount": 7, "move_push": 0.5, "move_accent": 2, "move_attack": 0.25, "move_decay": 0.5,
  "wire_segments": 3, "wire_snap": 0.5, "pulse": 1, "pulse_speed": 0.5, "pulse_width": 0.5, "regions": 1,
  "region_beats": 2, "accent_region": 1, "accent_beats": 8, "inner_light": 1, "inner_radius": 5, "rays": 1,
  "ray_length": 0.5, "ray_share": 0.5, "ray_band": "high", "dissolve": 1, "dissolve_bars": 4, "grow_bars": 1,
  "glitch": 1, "halo": 1, "eye_rings": 1, "sparks": 1, "lasers": 1, "laser_length": 4, "laser_width": 14,
  "laser_hold": 1, "laser_colors": [9, 10, 18446744073709551615], "laser_auto": false, "laser_on_bars": [1, 2],
  "laser_off_bars": [3, 4294967295], "laser_rate": 1, "laser_single": 1, "laser_seed": 18446744073709551615,
  "laser_lead": [1, 2], "cracks": 2, "crack_size": 1, "crack_branches": 0, "crack_glow": 1,
  "crack_heal_bars": 2, "bursts": 1, "burst_band": "lowmid", "burst_life": 2, "burst_speed": 2,
  "burst_count": 4294967295, "nod_amount": 1, "nod_downbeat": 2, "nod_jitter": 1, "nod_on_kicks": true,
  "nod_max_rate": 4, "nod_down_s": 1, "nod_return_s": 1, "nod_roll": 1, "nod_rest": 1, "nod_dir": "up",
  "gaze_range": [-1, 1], "gaze_pitch": 1, "gaze_drift": 1, "pose_jitter": 1, "time_jitter": 1,
  "gaze_targets": [-0.5, 0, 1e-30], "gaze_dwell": [1, 2], "gaze_dwell_beats": [2, 4], "gaze_turn": [1, 2],
  "idle_amount": 1, "idle_rate": 1, "yaw_limit": -3.4028234663852886e38, "fx": [1, 2, -3, 0.5],
  "grid_visible": 0, "deform": {"explode": 2}, "fx_director": {"enabled": true, "moments": ["transition"]},
  "holes": {"keep_zones": ["nose", "nose"]}, "eyes": {"radius": 2, "left": [[1, 2, 3], 0.5, [1, 2], [3, 4], [5, 6], [0.1, 0.2, 0.3]],
           "right": [[-1, 2, 3], 0.5, [1, 2], [3, 4], [5, 6], [0.1, 0.2, 0.3], [0.5, 0.5]]}, "swarm": {"pairs": 2},
  "gear": {"manifest": "g", "behaviours": {"b": [1, -1, 0.5, null]}}, "elements": {"manifests": ["m"]},
  "inner_rays": {"colors": []}, "quiet": {"enabled": true, "rest": {}}
})";

// Goes through the scene text reader, so the writer tests also depend on that road. On failure the
// default look is returned, and the tests that expect all keys then fail as well.
FaceLook every_face_look_field_set() {
  const auto look = core::scene::read_face_look(kEveryFieldSet);
  // The streamed message is evaluated only when the check fails, so `error()` is not called on a
  // successful result.
  EXPECT_TRUE(look) << look.error().message;
  return look ? *look : FaceLook{};
}

// `value` must hold an object, as the pointer is not checked. Use the reference only while `value`
// lives: a temporary is fine within one expression, but not for a stored reference.
const json::Object& object_of(const json::Value& value) { return *value.if_object(); }

// The 13 keys left out are the 11 optional fields, absent by default, and the two empty ones,
// `moves` and `gaze_targets`: 106 - 13 = 93. A new field changes one or both of these counts.
TEST(FaceLookWriter, TheDefaultLookWritesNinetyThreeKeysAndReadsBackEqual) {
  const json::Value written = face_look_to_value(FaceLook{});
  ASSERT_TRUE(written.is_object());
  EXPECT_EQ(object_of(written).size(), 93u);
  std::vector<std::string> left_out;
  // Walks the keys in declaration order, so the expected list has to be in that order too, not
  // sorted.
  for (const std::string_view key : json::shape<FaceLook>.keys)
    if (!object_of(written).contains(key)) left_out.emplace_back(key);
  EXPECT_EQ(left_out, (std::vector<std::string>{"wire", "wire_color", "neck", "moves", "gaze_range", "gaze_targets",
                                                "gaze_dwell_beats", "eyes", "swarm", "gear", "elements",
                                                "inner_rays", "quiet"}));
  const auto back = face_look_from_value(written);
  ASSERT_TRUE(back) << back.error().message;
  // Reading restores the omitted keys from their defaults, which is why leaving them out loses
  // nothing.
  EXPECT_EQ(*back, FaceLook{});
}

// Uses the full look so that all 106 keys and the optional nested records are there to be ordered.
TEST(FaceLookWriter, WritesAValueTreeInTheByteOrderOfItsKeys) {
  const json::Value written = face_look_to_value(every_face_look_field_set());
  const std::vector<std::string> keys = core_test::keys_of(written);
  EXPECT_TRUE(std::ranges::is_sorted(keys));
  EXPECT_EQ(keys.size(), 106u);
  // Beyond the keys being in order, the object itself must be marked as ascending.
  EXPECT_EQ(object_of(written).order(), json::KeyOrder::Ascending);
  // The order has to hold inside nested records as well, not just at the top level.
  for (const char* nested : {"gear", "elements", "deform", "quiet"})
    EXPECT_TRUE(std::ranges::is_sorted(core_test::keys_of(*object_of(written).find(nested)))) << nested;
}

TEST(FaceLookWriter, ALookWithEveryFieldSetReadsBackEqual) {
  const FaceLook look = every_face_look_field_set();
  // Every key is written, and none as the default look writes it.
  const json::Value written = face_look_to_value(look);
  // Serves as the yardstick for the loop: a field that the test text leaves at its default would
  // come back equal even if the reader dropped it, so such a field must not slip in.
  const json::Value defaults = face_look_to_value(FaceLook{});
  for (const std::string_view key : json::shape<FaceLook>.keys) {
    const json::Value* given = object_of(written).find(key);
    // Stops the test before the null pointer could be dereferenced below.
    ASSERT_NE(given, nullptr) << key;
    const json::Value* plain = object_of(defaults).find(key);
    // A null `plain` means that the default look does not write the key, as with `wire`, so any
    // written value differs. Otherwise the values must differ, as 1.25 does from 6 for `grid`. A
    // nested record counts as one value, so a single changed member is enough.
    EXPECT_TRUE(plain == nullptr || !(*plain == *given)) << key << " holds its default";
  }
  const auto back = face_look_from_value(written);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, look);
  // Written as text and read on the scene road, too.
  const auto from_text = core::scene::read_face_look(json::to_text(written));
  ASSERT_TRUE(from_text) << from_text.error().message;
  EXPECT_EQ(*from_text, look);
  core_test::expect_reads_back(look);
}

// For the optional `wire`, empty and absent are two states that must both survive a round trip,
// unlike `moves`, where an empty string is the default and is left out.
TEST(FaceLookWriter, KeepsAPresentEmptyWireAndLeavesAnAbsentOneOut) {
  FaceLook look;
  look.wire = "";
  const json::Value written = face_look_to_value(look);
  ASSERT_NE(object_of(written).find("wire"), nullptr);
  EXPECT_EQ(*object_of(written).find("wire"), json::Value(""));
  const auto back = face_look_from_value(written);
  ASSERT_TRUE(back);
  // Compares with a filled optional, so an absent wire would fail here too.
  EXPECT_EQ(back->wire, std::optional<std::string>(""));
  EXPECT_FALSE(object_of(face_look_to_value(FaceLook{})).contains("wire"));
}

// JSON has no notation for NaN or infinity, so the written form is null, which a plain float field
// does not accept. Such a look can be written but not read back.
TEST(FaceLookWriter, ANonFiniteNumberIsWrittenAsNullAndRefusedOnReadingBack) {
  for (const float odd : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    FaceLook look;
    look.grid = odd;
    // With two bad fields the reader stops at the first. Both are floats and give the same
    // message, so the check on the text holds whichever is met first.
    look.deform.explode = odd;
    const json::Value written = face_look_to_value(look);
    EXPECT_TRUE(object_of(written).find("grid")->is_null());
    const auto back = face_look_from_value(written);
    ASSERT_FALSE(back);
    // "deform" comes first in byte order.
    EXPECT_EQ(back.error().message, "invalid type: null, expected f32");
  }
}

TEST(FaceLookWriter, CopiesHoldTheirOwnGearAndElements) {
  const FaceLook look = every_face_look_field_set();
  FaceLook copy = look;
  // Both boxes must be filled, since the lines below dereference them.
  ASSERT_TRUE(copy.gear && copy.elements);
  // Compares addresses: a copy that shared its gear with the original would pass an equality check
  // but let a change in one show up in the other.
  EXPECT_NE(&*copy.gear, &*look.gear);
  copy.gear->manifest = "other";
  copy.elements->manifests.clear();
  EXPECT_EQ(look.gear->manifest, "g");
  EXPECT_EQ(look.elements->manifests, std::vector<std::string>{"m"});
  // Looks compare by the contents of their boxes, so the changed manifests make them unequal.
  EXPECT_NE(copy, look);
  // Copy assignment onto boxes that already hold other values must replace those values.
  copy = look;
  EXPECT_EQ(copy, look);
  // An empty box differs from a filled one, even with all other fields equal.
  copy.gear = {};
  EXPECT_NE(copy, look);
}

}  // namespace
