// The facial elements' rows: hidden rows, chains, the eyes' look and blink,
// and the orbit round the face.
#include <gtest/gtest.h>

#include <cmath>

#include "element_rig_fixture.hpp"
#include "render/detail/cine/elements/face_rows.hpp"
#include "render/detail/cine/elements/runs.hpp"

namespace {

namespace v = render::cine;
namespace el = render::cine::elements;
namespace math = render::frame::math;
using element_rig_fixture::meta_at;
using element_rig_fixture::part;
using el::Kind;

// A face scene of one model item wearing `rig`.
struct RowFace {
  // With no rows in `elems` the face falls back to the default anchor, which the look test relies
  // on when it measures against a plain FaceAnchor.
  v::prep::CineScene scene;
  el::ElementsRig rig;
  math::Vec3 eye{0.0f, 0.35f, 3.0f};
  std::vector<v::ElemU> elems;

  // Each call starts from an empty vector, so the result holds the rows of this one bar and can be
  // indexed from 0. Being const, it lets a test ask one face for many bars in any order.
  std::vector<v::world::GInst> rows(float bar) const {
    std::vector<v::world::GInst> out;
    el::append_face_element_rows(rig, scene, element_rig_fixture::at_bar(bar, 1.0f), elems, eye, out);
    return out;
  }
};

// Settings and parts are taken by value and moved into the rig, so a test may go on changing its
// own settings after the call without touching a face already built.
RowFace face_of(core::elements::Elements settings, std::vector<el::RigPart> parts) {
  RowFace f;
  f.scene.model_items.resize(1);
  f.rig = element_rig_fixture::rig(std::move(settings), std::move(parts), 0);
  return f;
}

// Every link shares one meta at the origin, so the tests can only tell links apart by their row,
// not by their shape or place.
el::RigPart rig_chain(std::size_t links) {
  std::vector<render::gear::PartMeta> metas(links, meta_at({0, 0, 0}));
  el::RigPart p = part("chain", Kind::Chain, metas);
  p.size = 0.05f;
  return p;
}

// A hidden row is an all-zero matrix, which collapses its mesh to a single point. The row itself
// stays in the list, so the number and order of rows do not depend on what is shown.
bool row_hidden(const v::world::GInst& r) {
  return r.m0 == v::Vec4{} && r.m1 == v::Vec4{} && r.m2 == v::Vec4{} && r.m3 == v::Vec4{};
}

TEST(FaceElementRows, NothingShownStillWritesEveryRowHidden) {
  core::elements::Elements s = element_rig_fixture::steady();
  s.active = "none";
  // Ten links asked of a four-link chain round up to whole copies: 10 / 4 gives three copies,
  // hence 12 rows.
  s.chains.links = 10;
  const RowFace f = face_of(s, {part("pair", Kind::Floating, {meta_at({0, 0, 0}), meta_at({1, 0, 0})}),
                             part("eye", Kind::Eye, {meta_at({0, 0, 0})}), rig_chain(4),
                             part("crown", Kind::Attached, {meta_at({0, 0, 0})})});
  const auto rows = f.rows(6.5f);
  ASSERT_EQ(rows.size(), 2u + 1u + 12u + 1u);  // the chain: three copies of four links
  for (std::size_t k = 0; k < rows.size(); ++k) {
    EXPECT_TRUE(row_hidden(rows[k])) << k;
    // Only the whole part of prm[3] is the flag, so it is floored before comparing. The crown is
    // the one attached part and was listed last, so only the last row has flag 1.
    EXPECT_EQ(std::floor(rows[k].prm[3]), k == rows.size() - 1 ? 1.0f : 2.0f) << k;  // head space or world
    EXPECT_EQ(rows[k].prm[0], 0.0f);
  }
}

TEST(FaceElementRows, AChainDrawsAsManyLinksAsItsRootHasFlownIn) {
  core::elements::Elements s = element_rig_fixture::steady();
  s.chains.links = 10;
  s.clear = 0.0f;
  s.assemble_beats = 1.0f;
  s.flight = 1.0f;  // in over the first beat: share 4 × bar
  s.snap = 0.0f;
  const RowFace f = face_of(s, {rig_chain(4)});
  struct Case {
    float bar;
    std::size_t drawn;
  };
  // At bar 0.1 the share is 0.4, and 0.4 of 12 links is 4.8, so 5 are drawn; at bar 0.2 it is 9.6,
  // so 10. Once flown in all 12 show, not the 10 asked for, because copies are whole.
  for (const Case& c : {Case{0.1f, 5}, Case{0.2f, 10}, Case{3.0f, 12}}) {
    const auto rows = f.rows(c.bar);
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(static_cast<std::size_t>(std::ranges::count_if(rows, [](const auto& r) { return !row_hidden(r); })),
              c.drawn)
        << c.bar;
  }
}

// Settings of one eye that flies in at once and never blinks.
core::elements::Elements eye_settings(float saccade, float blink) {
  core::elements::Elements s = element_rig_fixture::steady();
  s.saccade = saccade;
  s.blink = blink;
  return s;
}

TEST(FaceElementRows, EyesLookAtTheCameraFromWhereTheyWereALittleEarlier) {
  for (const float saccade : {0.0f, 3.0f}) {
    RowFace f = face_of(eye_settings(saccade, 0.0f), {part("eye", Kind::Eye, {meta_at({0, 0, 0})})});
    // The camera stands off the middle axis, so an eye that merely faced straight ahead would
    // fail.
    f.eye = {0.3f, 0.5f, 2.0f};
    float widest = 0.0f;
    for (int bar = 2; bar < 40; ++bar) {
      const float b = static_cast<float>(bar) + 0.4f;  // off the first beat, so no stare
      const auto rows = f.rows(b);
      ASSERT_EQ(rows.size(), 1u);
      const float a = 0.5f * el::FaceAnchor{}.size;
      // The expected place is computed again from the same orbit function, with the beat (four to
      // a bar) set back by look_lag. At bar 2.4 that is beat 9.6 less the lag.
      const math::Vec3 lagged =
          el::element_orbit_pos(f.rig, f.rig.seed, 0, {}, f.eye, 4.0f * b - f.rig.settings.look_lag, a);
      const math::Vec3 want = math::normalize_or(f.eye - lagged, {});
      // m2 is the row's third axis, the way the eye faces. It carries the part's scale, so it is
      // normalized before the angle is taken.
      const math::Vec3 look = math::normalize_or({rows[0].m2[0], rows[0].m2[1], rows[0].m2[2]}, {});
      // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
      // std::max would then keep the old `widest` and the sample would be lost without a sign.
      widest = std::max(widest, std::acos(std::clamp(math::dot(look, want), -1.0f, 1.0f)));
    }
    // Without saccades the look must be exact at every bar. With 3 it must stray on at least one
    // bar, yet stay within 3.5 degrees on all of them.
    if (saccade == 0.0f)
      EXPECT_LT(widest, 1e-3f);
    else
      EXPECT_TRUE(widest > 0.002f && widest < 3.5f * math::kRadiansPerDegree) << widest;
  }
}

TEST(FaceElementRows, EyesBlinkInTheFirstPartOfABeatAsOftenAsBlinkSays) {
  struct Case {
    float blink;
    float squash;  // at 0.15 of every beat
  };
  for (const Case& c : {Case{0.0f, 1.0f}, Case{4.0f, 0.12f}}) {
    const RowFace f = face_of(eye_settings(0.0f, c.blink), {part("eye", Kind::Eye, {meta_at({0, 0, 0})})});
    for (int beat = 4; beat < 40; ++beat)
      for (const float phase : {0.15f, 0.5f}) {
        // Beats become bars by dividing by four: beat 4 at phase 0.15 is bar 1.0375.
        const auto row = f.rows((static_cast<float>(beat) + phase) / 4.0f)[0];
        // Dividing the height axis by the width axis cancels the eye's overall size and leaves
        // only the squash of the lids.
        const float ratio = math::length({row.m1[0], row.m1[1], row.m1[2]}) /
                            math::length({row.m0[0], row.m0[1], row.m0[2]});
        EXPECT_NEAR(ratio, phase == 0.5f ? 1.0f : c.squash, 1e-4f) << c.blink << " beat " << beat;
      }
  }
}

TEST(FaceElementRows, FloatingPartsOrbitTheFaceOfTheFirstFaceRow) {
  core::elements::Elements s = element_rig_fixture::steady();
  // Both ends of the range are equal, so the orbit's radius is fixed at 2, counted in anchor
  // sizes. With depth at 0 the distance to the face's centre stays constant.
  s.radius = {2.0f, 2.0f};
  s.depth = 0.0f;
  s.clear = 0.0f;
  // Row 0 keeps its defaults and the face is row 1, so the anchor has to be searched for and not
  // just taken from the front.
  std::vector<v::ElemU> with_face(2);
  with_face[1].m = math::kIdentity;
  with_face[1].m.c[3] = {1.0f, 2.0f, 0.0f, 1.0f};
  with_face[1].u = {0.0f, 0.0f, 0.1f, 1.0f};
  with_face[1].t = {0, 0, 0, 0.4f};
  for (const auto& elems : {std::vector<v::ElemU>{}, with_face}) {
    RowFace f = face_of(s, {part("orb", Kind::Floating, {meta_at({0, 0, 0})})});
    f.elems = elems;
    const el::FaceAnchor anchor = el::face_anchor(elems);
    f.eye = anchor.centre + math::Vec3{0.0f, 0.0f, 3.0f};
    // Steps of 1.7 beats land on a different phase of the beat each time, so the distance is
    // checked all round the orbit.
    for (float beat = 4.0f; beat < 64.0f; beat += 1.7f) {  // flown in
      const auto row = f.rows(beat / 4.0f)[0];
      const math::Vec3 at{row.m3[0], row.m3[1], row.m3[2]};
      EXPECT_NEAR(math::length(at - anchor.centre), 2.0f * anchor.size, 0.01f) << elems.size() << " beat " << beat;
    }
  }
}

TEST(FaceElementRows, AFloatingPartGrowsWithItsBeatPulse) {
  core::elements::Elements s = element_rig_fixture::steady();
  // Setting both ends of the drift range to one value fixes the pulse, so the width depends on
  // nothing random. The lambda changes the shared `s`, and each call builds a new face from it.
  const auto width = [&](float drift) {
    s.pulse.drift = {drift, drift};
    const RowFace f = face_of(s, {part("orb", Kind::Floating, {meta_at({0, 0, 0})})});
    const auto row = f.rows(3.1f)[0];
    return math::length({row.m0[0], row.m0[1], row.m0[2]});
  };
  // A hidden row has width 0, which would make the ratios below meaningless, so this stops the
  // test first.
  ASSERT_GT(width(1.0f), 0.0f);
  EXPECT_NEAR(width(1.5f) / width(1.0f), 1.5f, 1e-4f);
  EXPECT_NEAR(width(0.01f) / width(1.0f), 0.05f, 1e-4f) << "the pulse never scales below 0.05";
}

// A part the glass lists shows the crystal look (flag 3, half the amount on
// the row index) when it floats; an attached part keeps the head's flag.
TEST(FaceElementRows, GlassPartsFloatInTheCrystalLook) {
  struct Case {
    Kind kind;
    std::vector<std::string> glass;
    float amount;
    float flag;
    float share;
  };
  // The share is half the amount with the amount capped at 1: 0.4 gives 0.2 and 2.5 gives 0.5. An
  // unlisted part or an amount of 0 leaves the floating flag 2.
  const Case cases[] = {
      {Kind::Floating, {"orb"}, 0.4f, 3.0f, 0.2f},  {Kind::Floating, {"orb"}, 2.5f, 3.0f, 0.5f},
      {Kind::Floating, {"other"}, 1.0f, 2.0f, 0.0f}, {Kind::Floating, {"orb"}, 0.0f, 2.0f, 0.0f},
      {Kind::Eye, {"orb"}, 1.0f, 3.0f, 0.5f},        {Kind::Attached, {"orb"}, 1.0f, 1.0f, 0.0f},
  };
  core::elements::Elements plain = element_rig_fixture::steady();
  // prm[0] carries the row index with the glass share added, so the index is measured once without
  // glass and subtracted below. A share of at most 0.5 never reaches the next index.
  const float row = face_of(plain, {part("orb", Kind::Floating, {meta_at({0, 0, 0})})}).rows(3.1f)[0].prm[0];
  for (const Case& c : cases) {
    core::elements::Elements s = plain;
    s.glass.pieces = c.glass;
    s.glass.amount = c.amount;
    const auto r = face_of(s, {part("orb", c.kind, {meta_at({0, 0, 0})})}).rows(3.1f)[0];
    EXPECT_EQ(std::floor(r.prm[3]), c.flag) << c.amount;
    EXPECT_NEAR(r.prm[0] - row, c.share, 1e-6f) << c.amount;
  }
}

}  // namespace
