// The dance pack reader: every check of the header, take, beat and edge
// tables with its text, and the decoding of the channels.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>

#include "character/dance/pack.hpp"
#include "pack_writer.hpp"
#include "test_support/float_specials.hpp"

namespace {

using namespace character_test;
using character::dance::Library;
using character::math::Quat;
namespace pack = character::dance::pack;

using test_support::kNaN;

// Two takes (12 frames, 10 beats; 8 frames, 11 beats) on three bones, two
// edges per node, bones 0 and 2 animated.
PackFile two_takes() { return pack_file(3, {{12, 10}, {8, 11}}, 2, {0, 2}); }

// Gives "read" for an accepted pack, so that one string comparison covers both success and
// refusal.
std::string pack_error_text(const Bytes& bytes) {
  const auto library = pack::read(bytes);
  return library ? "read" : library.error();
}

std::string error_of(const std::function<void(PackFile&)>& change) {
  // A fresh pack for each call keeps one row's damage out of the next. The change is made to the
  // fields before bytes() writes them, and the totals are fields of their own, so a row can make
  // them disagree with the takes.
  PackFile file = two_takes();
  change(file);
  return pack_error_text(file.bytes());
}

// Each row puts a single header field outside its range. They share one text, so the row's name is
// what tells them apart when one fails.
TEST(DancePack, HeaderRangesAreTestedTogether) {
  const std::string out_of_range = "gkdl header out of range";
  const std::vector<std::pair<std::string, std::function<void(PackFile&)>>> bad = {
      {"J = 0", [](PackFile& p) { p.bones = 0; }},
      {"J = 256", [](PackFile& p) { p.bones = 256; }},
      {"B = 32768", [](PackFile& p) { p.beat_count = 32768; }},
      {"F = 50,000,001", [](PackFile& p) { p.frame_count = 50'000'001; }},
      {"rate 0.5", [](PackFile& p) { p.rate = 0.5f; }},
      {"rate 1000.5", [](PackFile& p) { p.rate = 1000.5f; }},
      {"rate NaN", [](PackFile& p) { p.rate = kNaN; }},
      {"hip height 5.5", [](PackFile& p) { p.hip_height = 5.5f; }},
      {"hip height 0.05", [](PackFile& p) { p.hip_height = 0.05f; }},
      {"hip height NaN", [](PackFile& p) { p.hip_height = kNaN; }},
      {"e = 7", [](PackFile& p) { p.exponent = 7; }},
  };
  for (const auto& [name, change] : bad) EXPECT_EQ(error_of(change), out_of_range) << name;

  // The passing limits: each alone reads past the header (a forged count then
  // fails where its table does not add up, not at the header).
  const std::vector<std::pair<std::string, std::function<void(PackFile&)>>> limits = {
      {"J = 255", [](PackFile& p) { p.bones = 255; }},
      {"B = 32767", [](PackFile& p) { p.beat_count = 32767; }},
      {"F = 50,000,000", [](PackFile& p) { p.frame_count = 50'000'000; }},
      {"rate 1.0", [](PackFile& p) { p.rate = 1.0f; }},
      {"rate 1000.0", [](PackFile& p) { p.rate = 1000.0f; }},
      {"hip height 0.1", [](PackFile& p) { p.hip_height = 0.1f; }},
      {"hip height 5.0", [](PackFile& p) { p.hip_height = 5.0f; }},
      {"e = 6", [](PackFile& p) { p.exponent = 6; }},
  };
  // Only the header's text is ruled out here, because a forged count is still refused further on.
  for (const auto& [name, change] : limits) EXPECT_NE(error_of(change), out_of_range) << name;
  // 32767 beats pass the header, but the two takes hold 10 + 11 = 21.
  EXPECT_EQ(error_of([](PackFile& p) { p.beat_count = 32767; }), "gkdl take table does not add up");
  // The rate and the hip height size no table, so at their limits the rest of the file still fits
  // and reads whole.
  EXPECT_EQ(error_of([](PackFile& p) { p.rate = 1000.0f; }), "read");
  EXPECT_EQ(error_of([](PackFile& p) { p.hip_height = 0.1f; }), "read");
}

TEST(DancePack, EveryMalformedTableGivesItsText) {
  const Bytes header = two_takes().header();
  const std::vector<std::tuple<std::string, std::function<Bytes()>, std::string>> rows = {
      {"3 bytes", [] { return bytes_of("GKD"); }, "gkdl truncated"},
      {"wrong magic", [] { return bytes_of("GKCH"); }, "not an gkdl file"},
      {"magic and one byte", [] { return bytes_of("GKDL\x01"); }, "gkdl truncated"},
      {"version 2", [] {
         PackFile p = two_takes();
         p.version = 2;
         return p.bytes();
       }, "gkdl version 2, expected 1"},
      {"header cut at 28 bytes", [&] { return Bytes(header.begin(), header.begin() + 28); }, "gkdl truncated"},
      {"header alone", [&] { return header; }, "gkdl truncated"},
      {"take table cut", [] {
         PackFile p = two_takes();
         Bytes bytes = p.through_beats();
         // Drops the 21 beats of 13 bytes each and one byte more, 274 in all, so the file ends one
         // byte short of a full take table.
         bytes.resize(bytes.size() - 21 * 13 - 1);
         return bytes;
       }, "gkdl truncated"},
  };
  for (const auto& [name, bytes, text] : rows) EXPECT_EQ(pack_error_text(bytes()), text) << name;

  // Where a row changes a take and a total together, the sums still agree (10 + 9 = 19 beats, 12 +
  // 0 = 12 frames), so it is the take itself that is refused. The overflow rows need a sum wider
  // than 32 bits: 0xFFFFFFF8 + 8 frames is exactly 2^32 and would wrap to 0. The rows that cut a
  // table also empty the tables after it, as their bytes would otherwise fill the gap.
  const std::vector<std::tuple<std::string, std::function<void(PackFile&)>, std::string>> changes = {
      {"animated bone J", [](PackFile& p) { p.animated = {0, 3}; }, "gkdl animated bone out of range"},
      {"a take of 9 beats", [](PackFile& p) { p.takes[1].beats = 9; p.beat_count = 19; },
       "gkdl take table does not add up"},
      {"a take of 0 frames", [](PackFile& p) { p.takes[1].frames = 0; p.frame_count = 12; },
       "gkdl take table does not add up"},
      {"B one above the sum", [](PackFile& p) { p.beat_count = 22; }, "gkdl take table does not add up"},
      {"F one below the sum", [](PackFile& p) { p.frame_count = 19; }, "gkdl take table does not add up"},
      {"T = 0", [](PackFile& p) { p.take_count = 0; }, "gkdl take table does not add up"},
      {"frames overflowing 32 bits", [](PackFile& p) { p.takes[0].frames = 0xFFFFFFF8u; },
       "gkdl frame count overflow"},
      {"beats overflowing 32 bits", [](PackFile& p) { p.takes[1].beats = 0xFFFFFFFFu; },
       "gkdl beat count overflow"},
      {"beat frame NaN", [](PackFile& p) { p.beat_frame[3] = kNaN; }, "gkdl beat frame out of range"},
      {"beat frame negative subnormal", [](PackFile& p) { p.beat_frame[0] = -std::numeric_limits<float>::denorm_min(); },
       "gkdl beat frame out of range"},
      {"beat frame past its take", [](PackFile& p) { p.beat_frame[10] = 7.5f; }, "gkdl beat frame out of range"},
      {"beat frame infinite", [](PackFile& p) { p.beat_frame[20] = INFINITY; }, "gkdl beat frame out of range"},
      {"beat table cut", [](PackFile& p) { p.facing.pop_back(); p.targets.clear(); p.weights.clear(); p.contacts.clear(); p.root = {}; p.rotations.clear(); },
       "gkdl truncated"},
      {"edge target 2B", [](PackFile& p) { p.targets[5] = 42; }, "gkdl edge out of range"},
      {"edge weights cut", [](PackFile& p) { p.weights.resize(3); p.contacts.clear(); p.root = {}; p.rotations.clear(); },
       "gkdl truncated"},
      {"contacts cut", [](PackFile& p) { p.contacts.resize(5); p.root = {}; p.rotations.clear(); }, "gkdl truncated"},
      {"root track cut", [](PackFile& p) { p.root[2].pop_back(); p.rotations.clear(); }, "gkdl truncated"},
      {"last rotation channel cut", [](PackFile& p) { p.rotations[1][2].pop_back(); }, "gkdl truncated"},
  };
  for (const auto& [name, change, text] : changes) EXPECT_EQ(error_of(change), text) << name;
}

TEST(DancePack, BeatFramesPassAtTheirLimits) {
  PackFile file = two_takes();
  // Negative zero does not compare below zero, so it passes where the smallest negative subnormal
  // is refused.
  file.beat_frame[0] = -0.0f;
  file.beat_frame[9] = 11;   // frames - 1 of the first take
  file.beat_frame[20] = 7;   // and of the second
  const auto library = pack::read(file.bytes());
  ASSERT_TRUE(library) << library.error();
  // The sign bit is tested because -0.0f == 0.0f would hold even if the sign had been lost.
  EXPECT_TRUE(std::signbit(library->beats[0].frame));
  // Beats 0 to 9 belong to the first take and 10 to 20 to the second, so these three are the last
  // beat of one take and both ends of the other.
  EXPECT_EQ(library->beats[9].take, 0);
  EXPECT_EQ(library->beats[10].take, 1);
  EXPECT_EQ(library->beats[20].take, 1);
}

TEST(DancePack, AWrittenPackReadsBackFieldForField) {
  PackFile file = two_takes();
  // The byte FF cannot occur in UTF-8; the reader puts U+FFFD in its place, which is EF BF BD when
  // encoded.
  file.takes[0].name = "caf\xFF";
  // Bytes after the last channel do not make the pack fail.
  file.trailing = bytes_of("ignored");
  const auto library = pack::read(file.bytes());
  ASSERT_TRUE(library) << library.error();
  EXPECT_EQ(library->bones, 3u);
  EXPECT_EQ(library->edges_per_node, 2u);
  EXPECT_EQ(library->rate, 30.0f);
  EXPECT_EQ(library->ref_hip_height, 1.0f);
  ASSERT_EQ(library->takes.size(), 2u);
  EXPECT_EQ(library->takes[0].name, "caf\xEF\xBF\xBD");
  EXPECT_EQ(library->takes[1].name, "take 1");
  // Starts are running sums over the earlier takes: 12 frames and 10 beats come before the second
  // take.
  EXPECT_EQ(library->takes[1].frame_start, 12u);
  EXPECT_EQ(library->takes[1].frames, 8u);
  EXPECT_EQ(library->takes[1].beat_start, 10u);
  EXPECT_EQ(library->takes[1].beats, 11u);
  EXPECT_EQ(library->takes[1].beat_ms, 480);
  EXPECT_EQ(library->takes[1].tempo_class, 1);
  ASSERT_EQ(library->beats.size(), 21u);
  // Beat 13 is the fourth of the second take, so a reader that began its index again at each take
  // would fail here.
  const auto& beat = library->beats[13];
  EXPECT_EQ(beat.frame, file.beat_frame[13]);
  EXPECT_EQ(beat.energy, file.energy[13]);
  EXPECT_EQ(beat.side, file.side[13]);
  EXPECT_EQ(beat.forward, file.forward[13]);
  EXPECT_EQ(beat.turn, file.turn[13]);
  EXPECT_EQ(beat.facing, file.facing[13]);
  // Edges run over two nodes for each beat: 2 x 21 nodes with two edges each make 84. This is also
  // why a target of 42 is the first one out of range.
  ASSERT_EQ(library->edges.size(), 84u);
  for (std::size_t k = 0; k < 84; ++k) {
    EXPECT_EQ(library->edges[k].target, file.targets[k]);
    EXPECT_EQ(library->edges[k].weight, file.weights[k]);
  }
  EXPECT_EQ(library->sine, file.sine);
  EXPECT_EQ(library->contacts, file.contacts);
  ASSERT_EQ(library->frames(), 20u);
  // Root samples are millimetres, kept in metres.
  EXPECT_EQ(library->roots[13], (character::math::Vec3{13 * 0.001f, 900 * 0.001f, -13 * 0.001f}));
  // Bone 1 is not animated: its default pose, not normalised, in every frame.
  for (std::size_t f = 0; f < 20; ++f) EXPECT_EQ(library->rotation(f, 1), (Quat{100 / 32767.0f, 0, 0, 32000 / 32767.0f}));
  // Bone 2 turns about y by (f * 97 + 1000) steps of pi / 32767 radians.
  const float angle = (5 * 97 + 1000) / std::bit_cast<float>(0x4622F83Du);
  // Frame 5 gives 485 + 1000 = 1485 steps, about 0.142 radians. The comparison is exact, so the
  // reader has to reach the angle and its half by float arithmetic that rounds the same way.
  EXPECT_EQ(library->rotation(5, 2), (Quat{0, std::sin(angle / 2), 0, std::cos(angle / 2)}));
}

// A stored value is a correction to the straight line through the two samples before it: sample =
// stored + 2 * previous - the one before that, with zeros ahead of a take's first frame. Stored
// 10, 0, 0 thus reads as 10, 20, 30.
TEST(DancePack, ChannelPredictionRestartsAtEveryTake) {
  const std::vector<std::int16_t> raw = {10, 0, 0};
  // One bone and no animated bones leave the root as the only track to predict.
  PackFile one = pack_file(1, {{3, 10}}, 1, {});
  one.root = {raw, raw, raw};
  const auto whole = pack::read(one.bytes());
  ASSERT_TRUE(whole) << whole.error();
  EXPECT_EQ(whole->roots[1].x, 20 * 0.001f);
  EXPECT_EQ(whole->roots[2].x, 30 * 0.001f);

  // The same stored values, now with a take boundary after the first frame.
  PackFile split = pack_file(1, {{1, 10}, {2, 10}}, 1, {});
  split.root = {raw, raw, raw};
  const auto parts = pack::read(split.bytes());
  ASSERT_TRUE(parts) << parts.error();
  EXPECT_EQ(parts->roots[0].x, 10 * 0.001f);
  // The second take predicts from zeros again. Had the line run on across the boundary, these
  // would be 20 and 30 millimetres.
  EXPECT_EQ(parts->roots[1].x, 0.0f);
  EXPECT_EQ(parts->roots[2].x, 0.0f);

  // Predictions wrap modulo 2^16.
  PackFile wrap = pack_file(1, {{3, 10}}, 1, {});
  wrap.root[0] = {32767, 0, 0};
  const auto wrapped = pack::read(wrap.bytes());
  ASSERT_TRUE(wrapped) << wrapped.error();
  // 2 * 32767 = 65534 wraps to -2 in 16 bits.
  EXPECT_EQ(wrapped->roots[1].x, -2 * 0.001f);
  // 2 * -2 - 32767 = -32771 wraps to 32765, so the wrapped sample is what the next prediction
  // starts from.
  EXPECT_EQ(wrapped->roots[2].x, static_cast<std::int16_t>(-32771) * 0.001f);
}

TEST(DancePack, RotationTracksFollowTheAnimatedList) {
  // Bone 1 is listed twice and bones 0 and 2 not at all; the two tracks below belong to the two
  // entries in order.
  PackFile file = pack_file(3, {{4, 10}}, 1, {1, 1});
  const std::vector<std::int16_t> zero(4);
  file.rotations[0] = {zero, zero, zero};
  // The wanted samples are coded as corrections for a single take of 4 frames. Only the third
  // channel moves, which makes the turn one about z.
  file.rotations[1] = {zero, zero, delta_code({0, 100, 200, 300}, {4})};
  // The exponent scales the step by a power of two: 2 makes each step four times as large.
  file.exponent = 2;
  const auto library = pack::read(file.bytes());
  ASSERT_TRUE(library) << library.error();
  // All-zero samples are the identity; a bone listed twice keeps its later track.
  EXPECT_EQ(library->rotation(0, 1), Quat::identity());
  // 300 steps at four times the size are 1200 steps of pi / 32767, about 0.115 radians.
  const float angle = 300 / (std::bit_cast<float>(0x4622F83Du) / 4);
  const Quat expected{0, 0, std::sin(angle / 2), std::cos(angle / 2)};
  // Frame 3 is what tells the tracks apart: the first track would give the identity here, while at
  // frame 0 both do.
  EXPECT_EQ(library->rotation(3, 1), expected);
  EXPECT_NEAR(angle, 300 * 4 * M_PI / 32767, 1e-6);
  for (std::size_t f = 0; f < 4; ++f) {
    // Bones without a track keep their own default pose in each frame, unchanged by the tracks of
    // bone 1.
    EXPECT_EQ(library->rotation(f, 0), (Quat{0, 0, 0, 32000 / 32767.0f}));
    EXPECT_EQ(library->rotation(f, 2), (Quat{200 / 32767.0f, 0, 0, 32000 / 32767.0f}));
  }
}

}  // namespace
