// The camera, lens and shot records on the three roads, and the lens optics.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/camera.hpp"
#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::scene::Camera;
using core::scene::CameraMode;
using core::scene::Ease;
using core::scene::Lens;
using core::scene::Shot;

// Twenty-one keys in array order. The same number is passed with `kFullCamera` in the refusals, so
// a new key changes this list, the full text and that count together.
const std::string kCameraKeys =
    "one of `mode`, `distance`, `height`, `speed`, `fov`, `shake`, `target`, `pitch`, `move_beats`, `ease`, "
    "`travel`, `aperture`, `focus`, `focus_track`, `focus_smooth`, `focus_band`, `lens`, `forward`, `push`, "
    "`shots`, `shot_bars`";
// `lens` here is a plain number, while the camera's `lens` is a whole `Lens` record.
const std::string kShotKeys =
    "one of `lens`, `zoom`, `distance`, `dolly`, `yaw`, `arc`, `angle`, `roll`, `frame`, `bars`, `look`, `exposure`";
const std::string kLensKeys = "one of `mm`, `f`, `sensor`, `keep_framing`";
// Messages list the modes in this order, and the match is by case: `Orbit` is refused.
const std::string kModes = "one of `orbit`, `fly`, `static`, `crane`, `dolly`, `handheld`";

// Every value set, so the array forms reach the last key.
const std::string kFullCamera =
    R"(["fly", 1, 2, 3, 4, 5, [6, 7, 8], 9, 10, "expo", 11, 12, 13, "face", 14, 15, [24, 4, "s35", false], 16, 17, )"
    R"([[35]], 0.5])";
// All twelve values differ from the shot's defaults, and nearly all from one another, so two
// positions that were swapped would be noticed.
const std::string kFullShot = "[24, 2, 3, 4, 5, 6, 7, 8, [1, 2, 3], 9, 10, 0.5]";
// No value equals its default, `keep_framing` included, which is true unless it is given.
const std::string kFullLens = R"([85, 1.4, "m43", false])";

TEST(CameraRecords, EmptyObjectsGiveTheTablesDefaults) {
  // The expected camera starts out as a default one and each field is then assigned. A field
  // without a line here would be compared with the struct's own default and not with a number
  // written down in the test, so a new key needs its own assignment.
  Camera camera;
  camera.mode = CameraMode::Orbit;
  camera.distance = 10.0f;
  camera.height = 2.0f;
  camera.speed = 0.15f;
  camera.fov = 60.0f;
  camera.shake = 0.05f;
  camera.target = {0.0f, 0.0f, 0.0f};
  camera.pitch = 0.0f;
  camera.move_beats = 0.0f;
  camera.ease = Ease::Smooth;  // the second keyword, not the first
  camera.travel = 4.0f;
  camera.aperture = 0.0f;
  camera.focus = 0.0f;
  camera.focus_track = "";
  camera.focus_smooth = 0.12f;
  camera.focus_band = 0.025f;
  // No lens at all, which differs from a lens with default values; the rows for `{"lens": null}`
  // and `{"lens": {}}` keep the two apart.
  camera.lens = std::nullopt;
  camera.forward = 0.0f;
  camera.push = 0.0f;
  camera.shots = {};
  camera.shot_bars = 2.0f;
  core_test::expect_defaults(camera);

  // The defaults describe a 50 mm lens at f/2.8 on a full-frame sensor, which the optics tests
  // below use as their reference.
  core_test::expect_defaults(Lens{.mm = 50.0f, .f = 2.8f, .sensor = "ff", .keep_framing = true});

  // `zoom`, `dolly` and `exposure` default to 1 and not to 0 like most of the other numbers, so a
  // shot that leaves them out must not end up with zeros there.
  core_test::expect_defaults(Shot{.lens = 50.0f,
                                  .zoom = 1.0f,
                                  .distance = 0.0f,
                                  .dolly = 1.0f,
                                  .yaw = 0.0f,
                                  .arc = 0.0f,
                                  .angle = 0.0f,
                                  .roll = 0.0f,
                                  .frame = {0.0f, 0.0f, 0.0f},
                                  .bars = 0.0f,
                                  .look = 0,
                                  .exposure = 1.0f});
}

TEST(CameraRecords, ReadTheSameOnEveryRoad) {
  // Records nest in either form: in the full text the lens is an array of four and the only shot
  // an array of one, `[35]`, whose other eleven values are defaults. The last row mixes `{}` and
  // `[85]` within one list.
  core_test::expect_values<Camera>({
      {kFullCamera,
       [](Camera& c) {
         c = Camera{CameraMode::Fly, 1, 2, 3, 4, 5, {6, 7, 8}, 9, 10, Ease::Expo, 11, 12, 13, "face", 14, 15,
                    Lens{24, 4, "s35", false}, 16, 17, {Shot{.lens = 35}}, 0.5f};
       }},
      {R"(["static", 3, 1])",
       [](Camera& c) {
         // Three values fill the first three keys; the remaining eighteen keep their defaults.
         c.mode = CameraMode::Static;
         c.distance = 3.0f;
         c.height = 1.0f;
       }},
      {R"({"lens": null})", [](Camera&) {}},
      {R"({"lens": {}})", [](Camera& c) { c.lens = Lens{}; }},
      {R"({"lens": {"sensor": "m43"}})", [](Camera& c) { c.lens = Lens{.sensor = "m43"}; }},
      {R"({"mode": {"handheld": null}, "ease": "linear"})",
       [](Camera& c) {
         c.mode = CameraMode::Handheld;
         c.ease = Ease::Linear;
       }},
      {R"({"shots": [{}, [85]]})", [](Camera& c) { c.shots = {Shot{}, Shot{.lens = 85}}; }},
  });
  // 4294967295 is the largest value `look` can hold. The refusals below take the next integer,
  // 4294967296, and expect an error instead of a wrap to 0.
  core_test::expect_values<Shot>({
      {kFullShot, [](Shot& s) { s = Shot{24, 2, 3, 4, 5, 6, 7, 8, {1, 2, 3}, 9, 10, 0.5f}; }},
      {R"({"look": 4294967295})", [](Shot& s) { s.look = 4294967295u; }},
  });
  core_test::expect_values<Lens>({
      {kFullLens, [](Lens& l) { l = Lens{85, 1.4f, "m43", false}; }},
      // Free text, not a keyword: any sensor name reads.
      {R"({"sensor": "S35"})", [](Lens& l) { l.sensor = "S35"; }},
  });
}

TEST(CameraRecords, RefuseWhatTheyCannotHold) {
  const auto camera = read_as<Camera>;
  const auto shot = read_as<Shot>;
  const auto lens = read_as<Lens>;
  // An integer key looks at how the number is written, so `2.0` is refused for `look` although its
  // value is whole. An unknown key in a nested record is answered with the list of that inner
  // record: `Lens` inside a shot quotes the shot keys, directly in the camera the camera keys.
  core_test::expect_outcomes({
      {camera, R"({"Lens": {}})", "unknown field `Lens`, expected " + kCameraKeys + at(7),
       "unknown field `Lens`, expected " + kCameraKeys},
      {shot, R"({"Lens": 50})", "unknown field `Lens`, expected " + kShotKeys + at(7),
       "unknown field `Lens`, expected " + kShotKeys},
      {camera, R"({"shots": [{"Lens": 50}]})", "unknown field `Lens`, expected " + kShotKeys + at(18),
       "unknown field `Lens`, expected " + kShotKeys},
      {lens, R"({"focal": 50})", "unknown field `focal`, expected " + kLensKeys + at(8),
       "unknown field `focal`, expected " + kLensKeys},
      core_test::one_value_too_many(camera, kFullCamera, 21),
      core_test::one_value_too_many(shot, kFullShot, 12),
      core_test::one_value_too_many(lens, kFullLens, 4),
      {shot, R"({"look": 2.0})", "invalid type: floating point `2.0`, expected u32" + at(12),
       "invalid type: floating point `2.0`, expected u32"},
      {shot, R"({"look": -1})", "invalid value: integer `-1`, expected u32" + at(11),
       "invalid value: integer `-1`, expected u32"},
      {shot, R"({"look": 4294967296})", "invalid value: integer `4294967296`, expected u32" + at(19),
       "invalid value: integer `4294967296`, expected u32"},
      {shot, R"({"frame": [1, 2]})", "invalid length 2, expected an array of length 3" + at(16),
       "invalid length 2, expected an array of length 3"},
      {camera, R"({"focus_track": null})", "invalid type: null, expected a string" + at(20),
       "invalid type: null, expected a string"},
      {lens, R"({"sensor": 35})", "invalid type: integer `35`, expected a string" + at(13),
       "invalid type: integer `35`, expected a string"},
      {lens, R"({"keep_framing": 1})", "invalid type: integer `1`, expected a boolean" + at(18),
       "invalid type: integer `1`, expected a boolean"},
      {camera, R"({"mode": "Orbit"})", "unknown variant `Orbit`, expected " + kModes + at(16),
       "unknown variant `Orbit`, expected " + kModes},
      {camera, R"({"shots": {}})", "invalid type: map, expected a sequence" + at(10),
       "invalid type: map, expected a sequence"},
      {camera, R"({"lens": 50})", "invalid type: integer `50`, expected struct Lens" + at(11),
       "invalid type: integer `50`, expected struct Lens"},
  });
}

// The vertical angle is twice the arctangent of half the sensor side over the focal length. For
// the default lens a wide frame gives 2·atan(12/50), about 26.99 degrees, and a tall one
// 2·atan(18/50), about 39.60.
TEST(LensOptics, FieldOfViewTurnsTheSensorForTallOutputs) {
  const Lens lens;
  // The reference is worked out in double, so the tolerance of 1e-4 only has to cover the float
  // arithmetic of `fov`.
  constexpr double kDegrees = 180.0 / 3.14159265358979323846;
  // The short side (24 mm) spans a wide frame, the long side (36 mm) a tall one.
  EXPECT_NEAR(lens.fov(16.0f / 9.0f), 2.0 * std::atan(12.0 / 50.0) * kDegrees, 1e-4);
  // A plain literal beside the formula, so that a slip in the conversion factor above cannot hide.
  EXPECT_NEAR(lens.fov(16.0f / 9.0f), 26.99f, 0.005f);
  EXPECT_NEAR(lens.fov(9.0f / 16.0f), 2.0 * std::atan(18.0 / 50.0) * kDegrees, 1e-4);
  EXPECT_NEAR(lens.fov(9.0f / 16.0f), 39.60f, 0.005f);
  // A square output counts as wide.
  EXPECT_EQ(lens.fov(1.0f), lens.fov(16.0f / 9.0f));
  // The float just below 1 already counts as tall and gives exactly the 9:16 angle: the aspect
  // only picks the sensor side and does not enter the angle otherwise.
  EXPECT_EQ(lens.fov(std::nextafter(1.0f, 0.0f)), lens.fov(9.0f / 16.0f));

  // The halves used here are 7 mm for the short side of `s35` and 8.65 mm for the long side of
  // `m43`, picked by the aspects 2 and 0.5.
  EXPECT_NEAR(Lens{.sensor = "s35"}.fov(2.0f), 2.0 * std::atan(7.0 / 50.0) * kDegrees, 1e-4);
  EXPECT_NEAR(Lens{.sensor = "m43"}.fov(0.5f), 2.0 * std::atan(8.65 / 50.0) * kDegrees, 1e-4);
  EXPECT_EQ(Lens{.sensor = "S35"}.fov(2.0f), lens.fov(2.0f));  // full frame: the names are exact
}

// The limits apply inside the calculations, not to the stored value, so a lens can carry 2 or 5000
// mm. Both aspects are tried because each uses another sensor side.
TEST(LensOptics, FocalLengthIsHeldToSixThroughEightHundredMillimetres) {
  for (const float aspect : {16.0f / 9.0f, 9.0f / 16.0f}) {
    EXPECT_EQ(Lens{.mm = 2}.fov(aspect), Lens{.mm = 6}.fov(aspect));
    EXPECT_EQ(Lens{.mm = 5000}.fov(aspect), Lens{.mm = 800}.fov(aspect));
    // 6 and 7 mm must still differ; if the lower limit sat at 7 or above, the two would give the
    // same angle.
    EXPECT_NE(Lens{.mm = 6}.fov(aspect), Lens{.mm = 7}.fov(aspect));
    // The blur has to use the same held focal length as the angle, or an extreme lens would frame
    // like one lens and blur like another.
    EXPECT_EQ(Lens{.mm = 2}.coc_scale(3, aspect), Lens{.mm = 6}.coc_scale(3, aspect));
    EXPECT_EQ(Lens{.mm = 5000}.coc_scale(3, aspect), Lens{.mm = 800}.coc_scale(3, aspect));
  }
}

// The focal length enters in metres, 0.05 for 50 mm, as does the focus distance. For a focus at 2
// m the blur is 0.0025 / 5.46 m, about 0.458 mm, which makes about 0.0191 of the 24 mm side and
// 0.0127 of the 36 mm side.
TEST(LensOptics, BlurCircleScaleIsTheThinLensBlurOverTheSensorSide) {
  const Lens lens;
  // 0.05² / ((2 − 0.05) · 2.8) m, in millimetres, over 24 mm (wide) or 36 mm (tall).
  EXPECT_NEAR(lens.coc_scale(2.0f, 16.0f / 9.0f), 0.0025 / (1.95 * 2.8) * 1000.0 / 24.0, 1e-6);
  EXPECT_NEAR(lens.coc_scale(2.0f, 9.0f / 16.0f), 0.0025 / (1.95 * 2.8) * 1000.0 / 36.0, 1e-6);
  // The focus never comes nearer than 1 cm beyond the focal length.
  EXPECT_EQ(lens.coc_scale(0.0f, 1.0f), lens.coc_scale(0.05f + 0.01f, 1.0f));
  // A focus behind the camera is held to the same nearest distance, 0.06 m for this lens. Without
  // that limit the difference of focus and focal length would reach zero or turn negative.
  EXPECT_EQ(lens.coc_scale(-3.0f, 1.0f), lens.coc_scale(0.05f + 0.01f, 1.0f));
  // At the limit the scale is about 3.72. The tolerance is wider here because subtracting 0.05
  // from 0.06 in float leaves few exact digits, and the result divides by that difference.
  EXPECT_NEAR(lens.coc_scale(0.0f, 1.0f), 0.0025 / (0.01 * 2.8) * 1000.0 / 24.0, 1e-3);
  // A NaN fails every comparison, so the lower limit has to be taken in a way that does not let it
  // through to the result.
  EXPECT_TRUE(std::isfinite(lens.coc_scale(std::numeric_limits<float>::quiet_NaN(), 1.0f)));
  // An f-number not above 0.5 counts as 0.5.
  EXPECT_EQ(Lens{.f = 0}.coc_scale(2.0f, 1.0f), Lens{.f = 0.5f}.coc_scale(2.0f, 1.0f));
  EXPECT_EQ(Lens{.f = -4}.coc_scale(2.0f, 1.0f), Lens{.f = 0.5f}.coc_scale(2.0f, 1.0f));
  // 0.6 lies above the limit and must keep its own blur, which shows that the limit is not set
  // higher than that.
  EXPECT_NE(Lens{.f = 0.6f}.coc_scale(2.0f, 1.0f), Lens{.f = 0.5f}.coc_scale(2.0f, 1.0f));
}

}  // namespace
