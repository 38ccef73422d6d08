// The eye rows of faces with modelled eyes: the head-led saccade, the
// glance and micro-saccade rate limits, the gaze limits, the camera lock,
// the eyeball centre, and the rows' order and parents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "prep_faces.hpp"
#include "prep_music.hpp"
#include "render/detail/cine/prep/cine_prep.hpp"
#include "render/detail/cine/prep/eye_rows.hpp"
#include "small_values.hpp"

namespace {

namespace prep = render::cine::prep;
namespace math = render::frame::math;
using core::eyes::EyesLook;
using prep::Angles;
using prep::Vec3;
using render::cine::ElemU;

using render_test::kDegrees;

// Every source of eye movement is off, so a test that turns one on sees that one alone. The irises
// sit 0.03 to either side of the middle, and several expected values below are built from these
// positions.
EyesLook quiet_eyes() {
  EyesLook eyes;
  eyes.seed = 11;
  eyes.left.iris = {-0.03f, 0.0f, 0.1f};
  eyes.right.iris = {0.03f, 0.0f, 0.1f};
  eyes.left.iris_radius = eyes.right.iris_radius = 0.011f;
  eyes.glance = 0.0f;
  eyes.micro = 0.0f;
  eyes.drift = 0.0f;
  eyes.camera_lock = 0.0f;
  return eyes;
}

// A head path maps a time to yaw and pitch in degrees; this one ignores the time.
prep::HeadPath still_at(Angles a) {
  return [a](float) { return a; };
}

// Still until 10 s, then turning 20° to the side over one second.
Angles turning_head(float u) { return {20.0f * std::clamp(u - 10.0f, 0.0f, 1.0f), 0.0f}; }

// The third column of the row's matrix is the direction the eye looks in, so an eye looking along
// +z has a yaw and pitch of 0. Reading the pitch with asin needs that column to have unit length.
float yaw_of(const ElemU& row) { return std::atan2(row.m.c[2][0], row.m.c[2][2]) * kDegrees; }
float pitch_of(const ElemU& row) { return std::asin(row.m.c[2][1]) * kDegrees; }

struct Face {
  core::scene::FaceLook look;
  EyesLook eyes = quiet_eyes();
  ElemU row;  // identity matrix, no rig
  Face() { row.m = math::kIdentity; }
  // The identity row and the scale of 1 keep the face's space and the model's the same, so angles
  // and positions can be compared directly. The 3 is the index of the face's own row, which the
  // eye rows carry as their parent.
  prep::EyeFace view() const { return {look, eyes, {}, 1.0f, 3, row}; }
};

TEST(EyeRowsTest, AStillHeadLeadsNothingAndAMoveIsLedAndHeld) {
  const EyesLook eyes = quiet_eyes();
  const prep::HeadLead still = prep::head_led(still_at({5.0f, -2.0f}), true, eyes, 20.0f);
  EXPECT_FALSE(still.shift.shifted);
  EXPECT_EQ(still.offset, (Angles{5.0f, -2.0f}));

  // The eyes jump ahead of the head's turn, hold where it is going, and
  // after 3 s ease back onto the head.
  const prep::HeadLead led = prep::head_led(turning_head, true, eyes, 10.5f);
  ASSERT_TRUE(led.shift.shifted);
  // The eyes leave 0.05 s before the head starts at 10 s. The onset is found to within one frame
  // at 60 frames per second, hence the tolerance.
  EXPECT_NEAR(led.shift.time, 10.0f - 0.05f, 1.0f / 60.0f + 1e-4f);
  EXPECT_NEAR(led.shift.size, 20.0f, 1e-3f);
  // At 10.5 s the head is only halfway, at 10 degrees, while the eyes already rest on its final
  // 20.
  EXPECT_NEAR(led.offset[0], 20.0f, 1e-3f);
  EXPECT_NEAR(prep::head_led(turning_head, true, eyes, 9.5f).offset[0], 0.0f, 1e-6f);
  // Without any head movement in the look there is no search.
  const prep::HeadLead unsearched = prep::head_led(turning_head, false, eyes, 10.5f);
  EXPECT_FALSE(unsearched.shift.shifted);
  // Without the search the eyes simply follow the head, which is at 10 degrees by now.
  EXPECT_NEAR(unsearched.offset[0], 10.0f, 1e-4f);
  // Beyond 4 s the onset is out of reach.
  EXPECT_FALSE(prep::head_led(turning_head, true, eyes, 14.5f).shift.shifted);
}

TEST(EyeRowsTest, GlanceAndMicroRatesOutsideTheirRangeActAsItsEnds) {
  struct Case {
    bool glance;
    float rate, acts_as;
  };
  // Glance rates are held within 0.5 to 60 and micro-saccade rates within 0.1 to 10; each case
  // pairs a rate outside with the end it must act as.
  const Case cases[] = {{true, 0.3f, 0.5f}, {true, 100.0f, 60.0f}, {false, 0.05f, 0.1f}, {false, 20.0f, 10.0f}};
  for (const Case& c : cases) {
    EyesLook a = quiet_eyes(), b = quiet_eyes();
    a.glance = b.glance = a.micro = b.micro = 2.0f;
    (c.glance ? a.glance_rate : a.micro_rate) = c.rate;
    (c.glance ? b.glance_rate : b.micro_rate) = c.acts_as;
    // Eyes that never moved would match as well, so the largest offset must show that the rate led
    // to real movement.
    float moved = 0.0f;
    for (float t = 0.0f; t < 300.0f; t += 0.0137f) {
      const Angles x = c.glance ? prep::glance_offset(a, t) : prep::micro_offset(a, t);
      ASSERT_EQ(x, c.glance ? prep::glance_offset(b, t) : prep::micro_offset(b, t)) << c.rate << " at " << t;
      moved = std::max(moved, std::abs(x[0]));
    }
    EXPECT_GT(moved, 0.5f) << c.rate;
  }
}

TEST(EyeRowsTest, TheGazeStaysWithinItsLimits) {
  Face face;
  // The glance size and target are far beyond what the limits allow, so the gaze is pushed against
  // them: 32 degrees to the side and 25 up or down. The extra 0.01 in the checks leaves room for
  // rounding in the angles.
  face.eyes.glance = 400.0f;
  face.eyes.glance_rate = 60.0f;
  face.eyes.target = 1e5f;
  float widest = 0.0f, highest = 0.0f;
  for (float t = 0.0f; t < 120.0f; t += 0.05f) {
    const auto rows = prep::eye_pair_rows(face.view(), still_at({0.0f, 0.0f}), {t, {}, {}});
    for (const ElemU& row : rows) {
      ASSERT_LE(std::abs(yaw_of(row)), 32.01f) << t;
      ASSERT_LE(std::abs(pitch_of(row)), 25.01f) << t;
      widest = std::max(widest, std::abs(yaw_of(row)));
      highest = std::max(highest, std::abs(pitch_of(row)));
    }
  }
  // Lower bounds prove that the limits were reached; eyes that stayed still would pass the loop
  // above.
  EXPECT_GT(widest, 31.5f);
  EXPECT_GT(highest, 24.5f);
}

// A time when the eyes are fully locked onto the camera.
float locked_time(const EyesLook& eyes) {
  // Waits for an amount of exactly 1, because a partial lock would blend the camera's direction
  // with the eyes' own. If none is found in 600 s the failure is recorded and the test goes on
  // with time 0.
  for (float t = 0.0f; t < 600.0f; t += 0.01f)
    if (prep::camera_lock(eyes, t).amount == 1.0f) return t;
  ADD_FAILURE() << "no lock";
  return 0.0f;
}

TEST(EyeRowsTest, TheEyesLockOnlyOntoACameraNearTheirStraightAhead) {
  Face never;
  for (float t = 0.0f; t < 300.0f; t += 0.1f) ASSERT_FALSE(prep::camera_lock(never.eyes, t).locked) << t;

  Face face;
  face.eyes.camera_lock = 1.0f;
  const float t = locked_time(face.eyes);
  // The irises' side offsets cancel, so the point between the eyes has x = 0 and lies one eyeball
  // radius behind the irises.
  const Vec3 mid{0.0f, 0.0f, 0.1f - face.eyes.radius};
  const auto camera_at = [&](float degrees) {
    const float a = degrees / kDegrees;
    return mid + Vec3{std::sin(a), 0.0f, std::cos(a)};
  };
  const auto seen_from = [&](float degrees) {
    return prep::eye_pair_rows(face.view(), still_at({}), {t, {}, camera_at(degrees)});
  };
  const auto alone = prep::eye_pair_rows(face.view(), still_at({}), {t, {}, {}});
  // A camera at 40 degrees is too far aside, and the rows must equal those without a camera
  // exactly, with no partial pull towards it.
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(seen_from(40.0f)[i].m.c, alone[i].m.c);
  // A camera 20° aside catches both eyes, each turned to it on its own.
  const auto caught = seen_from(20.0f);
  // The camera is one unit away and the eyes 0.03 to either side of the middle, so their angles
  // differ: about 21.6 degrees for the left eye and 18.4 for the right. Turning both by the
  // middle's 20 would fail the tolerance.
  for (std::size_t i = 0; i < 2; ++i) {
    const Vec3 to = camera_at(20.0f) - prep::eyeball_centre(face.eyes, i == 0 ? face.eyes.left : face.eyes.right);
    EXPECT_NEAR(yaw_of(caught[i]), std::atan2(to.x, to.z) * kDegrees, 0.05f) << i;
  }
}

TEST(EyeRowsTest, AFlatCorneaPutsTheEyeballItsRadiusBehindTheIris) {
  EyesLook eyes = quiet_eyes();
  eyes.cornea = 0.0f;
  eyes.proud = 0.0f;
  prep_faces::expect_near(prep::eyeball_centre(eyes, eyes.left), {-0.03f, 0.0f, 0.1f - eyes.radius}, 1e-7f);
  eyes.cornea = 1.0f;
  // A raised cornea takes up depth in front of the eyeball, so the centre moves further back from
  // the iris.
  EXPECT_LT(prep::eyeball_centre(eyes, eyes.left).z, 0.1f - eyes.radius);
}

TEST(EyeRowsTest, TheRowsCarryTheFitsInTheFacesNormalisedSpace) {
  Face face;
  EyesLook& e = face.eyes;
  e.cornea = 0.0f;
  e.proud = 0.0f;
  e.radius = 0.04f;
  // Values outside 0 to 1 are held at the ends before the 2.2 power is applied: 1.5 becomes 1, 0.5
  // becomes about 0.218 and -1 becomes 0.
  e.right.color = {1.5f, 0.5f, -1.0f};
  e.right.inner = {0.01f, 0.005f};
  e.right.outer = {0.06f, 0.0f};
  e.right.lids = {0.02f, 0.01f};
  e.right.uv = std::array<float, 2>{0.25f, 0.75f};
  e.right.uv_x = {1.0f, 0.0f};
  e.right.uv_y = {0.0f, -1.0f};
  e.wet_roughness = 0.0f;
  e.limbus = 3.0f;
  e.socket = false;
  e.ao = 2.0f;
  e.depth = -1.0f;
  // An offset centre and a scale of 2 make a missed shift or division visible in every position
  // checked below.
  const prep::EyeFace view{face.look, e, {0.0f, 0.05f, 0.0f}, 2.0f, 3, face.row};
  const ElemU row = prep::eye_pair_rows(view, still_at({}), {1.0f, {}, {}})[1];
  // The eyeball sits r behind the iris at (0.03, 0, 0.1); model space is (point − (0, 0.05, 0)) / 2.
  const float x = 0.03f, z = 0.1f - 0.04f;
  // Worked through, the centre is (0.015, -0.025, 0.03) with a radius of 0.04 / 2 = 0.02. The
  // eye's corners are stored relative to that centre, so the inner one is (0.01 - 0.03) / 2 =
  // -0.01 and the face's shift of 0.05 drops out. The texture axes grow by the scale instead, from
  // 1 to 2, because one normalised unit spans two model units.
  const std::vector<std::pair<render::cine::Vec4, render::cine::Vec4>> fields{
      {row.a, {x / 2.0f, -0.025f, z / 2.0f, 0.02f}},
      {row.c, {1.0f, std::pow(0.5f, 2.2f), 0.0f, 0.0f}},
      {row.d, {(0.01f - x) / 2.0f, 0.0025f, (0.06f - x) / 2.0f, 0.0f}},
      {row.f, {std::pow(0.92f, 2.2f), std::pow(0.89f, 2.2f), std::pow(0.86f, 2.2f), 0.3f}},
      {row.g, {0.01f, 1.0f, 1.0f, 1.0f}},
      {row.h, {0.014f / 2.0f, 0.0f, 0.0f, 1.0f}},
      {row.i, {0.25f, 0.75f, 1.0f, 0.0f}},
      {row.j, {2.0f, 0.0f, 0.0f, -2.0f}},
      {row.k, {}},
  };
  for (std::size_t f = 0; f < fields.size(); ++f)
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(fields[f].first[k], fields[f].second[k], 1e-6f) << f << " " << k;
  EXPECT_NEAR(row.b[0], 0.011f / 2.0f, 1e-7f);
  EXPECT_EQ(row.b[2], 0.0f);
  EXPECT_EQ(row.b[3], 3.0f);
  // The lid heights are lengths too, so 0.02 and 0.01 are halved by the scale.
  EXPECT_NEAR(row.e[0], 0.01f, 1e-7f);
  EXPECT_NEAR(row.e[1], 0.005f, 1e-7f);
  EXPECT_EQ(row.m.c[3][3], 1.0f);
}

TEST(EyeRowsTest, EachFaceAppendsItsLeftThenRightEyeInModelOrder) {
  render::cine::prep::CineScene scene;
  for (float x : {-0.5f, 0.5f}) {
    prep::ModelItem item = prep_faces::face_item();
    item.eyes = quiet_eyes();
    // Moving the irises by half a unit gives all four eyes a different x, so a swapped face or
    // side cannot go unnoticed.
    item.eyes->left.iris[0] += x;
    item.eyes->right.iris[0] += x;
    scene.model_items.push_back(item);
  }
  std::vector<ElemU> rows;
  prep::prep_cine_scene(scene, prep_music::music_at(3.0f, 1.0f), rows);
  const std::size_t first = prep::first_eye_row(scene, 0);
  // Two faces with two eyes each add four rows, and these close the list.
  ASSERT_EQ(rows.size(), first + 4);
  const float xs[] = {-0.53f, -0.47f, 0.47f, 0.53f};
  for (std::size_t i = 0; i < 4; ++i) {
    const ElemU& eye = rows[first + i];
    EXPECT_NEAR(eye.a[0], xs[i], 1e-5f) << i;
    // Integer division maps eyes 0 and 1 to the first face, 2 and 3 to the second.
    EXPECT_EQ(eye.b[3], static_cast<float>(prep::model_row_index(scene, i / 2))) << i;
    // The parent's row must come before the eye's own.
    EXPECT_LT(eye.b[3], static_cast<float>(first + i));
  }
  // The link also runs the other way: a face's row holds the index of its left eye, which for the
  // second face comes after the first face's pair.
  EXPECT_EQ(rows[prep::model_row_index(scene, 1)].l[3], static_cast<float>(first + 2));
}

}  // namespace
