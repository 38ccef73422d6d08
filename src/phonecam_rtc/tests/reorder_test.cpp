/*
 * Feeds hand-built RTP packets to the reordering stage and the H.264 depacketizer and checks what
 * comes out. Each table row gets a fresh Reorder; units and key requests are compared after each
 * push, the counters, mode and next packet number at the end. The flood tests watch the held
 * packets and bytes against the limits. The last table runs the depacketizer alone, on payloads
 * that must give Annex B bytes or an error. Arrival times are passed into push, so no test has to
 * sleep.
 */
#include "phonecam_rtc/reorder.hpp"

#include <gtest/gtest.h>

#include "h264_payloads.hpp"
#include "phonecam_rtc/h264_depacketizer.hpp"

namespace phonecam_rtc::reorder {
namespace {

using test::annex_b;
using test::Bytes;
using test::fu_a;
using test::key_unit;
using test::kIdr;
using test::kPps;
using test::kSlice;
using test::kSps;
using test::stap_a;
using Mode = Reorder::Mode;

// Sequence numbers have 16 bits but next() counts in 64: the first packet is numbered 2^32 plus
// its own number, so packet 7 alone leaves next() at kBase + 8.
constexpr std::uint64_t kBase = std::uint64_t{1} << 32;

// One packet pushed, with what that push must give.
struct Push {
  std::uint16_t seq;
  bool marker;
  Bytes payload;
  int at_ms = 0;  // arrival, from the start of the case
  std::size_t units = 0;
  // Expected on the push that drops something, not on those that follow: in the row where 41 is
  // missing, 43 asks for a key and 44, still without one, does not.
  bool need_key = false;
};

struct Case {
  const char* name;
  std::vector<Push> pushes;
  // Stays 0 when a unit is dropped for a bad payload: the STAP-B and two-byte rows expect a key
  // request and no loss.
  std::uint64_t lost = 0;
  std::uint64_t late = 0;
  Mode mode = Mode::Running;
  std::optional<std::uint64_t> next;
  // The RTP timestamp of the last unit released (each packet's is 10 × its number).
  std::optional<std::uint32_t> last_timestamp;
};

Push key(std::uint16_t seq) { return {seq, true, key_unit(), 0, 1, false}; }
Push slice(std::uint16_t seq, int at_ms = 0, std::size_t units = 1, bool need_key = false) {
  return {seq, true, Bytes(kSlice), at_ms, units, need_key};
}

// After packet 100, kMaxPending packets fill the stage exactly and one more has to tip it over.
// They all arrive at 0 ms, so the number held ends the wait, not the 100 ms.
std::vector<Push> many_held_back() {
  std::vector<Push> pushes{key(100)};
  // 101 never comes; packets without a marker pile up behind it.
  for (std::uint16_t seq = 102; seq < 102 + kMaxPending; ++seq) pushes.push_back({seq, false, Bytes(kSlice)});
  pushes.push_back({static_cast<std::uint16_t>(102 + kMaxPending), false, Bytes(kSlice), 0, 0, true});
  return pushes;
}

// Two rows traced. With 31 missing, 32 is held from 0 ms; 33 at 99 ms still waits, and 34 at 100
// ms gives up the gap and asks for a key, which leaves next() at kBase + 35. In the wrap row, 0
// and 1 count on as 65536 and 65537, so next() is kBase + 65538, while the last timestamp is 10
// because it comes from the 16-bit number.
const Case kCases[] = {
    {"WrapsFrom65535To0WithoutAGap",
     {key(65534), slice(65535), slice(0), slice(1)},
     0, 0, Mode::Running, kBase + 65534 + 4, 10},
    {"CountsAPacketTenBehindAsLate",
     {key(100), slice(101), slice(102), slice(103), slice(104), slice(105), slice(106), slice(107), slice(108),
      slice(109), slice(110), {101, true, Bytes(kSlice)}},
     0, 1, Mode::Running, kBase + 111},
    {"FirstPacketIsNumberedFrom2To32", {key(7)}, 0, 0, Mode::Running, kBase + 8, 70},
    {"StartInsideAFragmentWaitsForTheMarkerThenForAKeyUnit",
     {{10, false, fu_a(false, false, {1, 2})},
      {11, true, fu_a(false, true, {3})},
      slice(12, 0, 0, true),
      key(13)},
     0, 0, Mode::Running, kBase + 14, 130},
    {"TwoPacketsInReverseOrderMakeOneUnitStampedByTheMarker",
     {key(19), {21, true, Bytes(kSlice), 10}, {20, false, Bytes(kSlice), 20, 1}},
     0, 0, Mode::Running, kBase + 22, 210},
    {"AMissingPacketIsGivenUpAtTheFirstPushAfter100ms",
     {key(30), slice(32, 0, 0), slice(33, 99, 0), slice(34, 100, 0, true)},
     1, 0, Mode::Running, kBase + 35},
    {"AGapWithNoMarkerAfterItWaitsForTheNextMarker",
     {key(40), {42, false, Bytes(kSlice), 0}, {43, false, Bytes(kSlice), 150, 0, true}, {44, true, Bytes(kSlice), 160},
      slice(46, 170, 0)},
     1, 0, Mode::Running, kBase + 45},
    {"AStapBPacketDropsItsUnit", {key(50), {51, true, Bytes{0x19, 0, 2, 0x41, 0x9A}, 0, 0, true}}, 0, 0,
     Mode::Running, kBase + 52},
    {"ATwoBytePayloadDropsItsUnit", {key(50), {51, true, Bytes{0x41, 0x9A}, 0, 0, true}}, 0, 0, Mode::Running,
     kBase + 52},
    {"EmptyPayloadsAreSkipped",
     {{60, false, stap_a({kSps, kPps})}, {61, false, Bytes{}}, {62, true, Bytes(kIdr), 0, 1}},
     0, 0, Mode::Running, kBase + 63, 620},
    {"The4097thHeldPacketGivesUpAtOnce", many_held_back(), 1, 0, Mode::Resynchronising},
    {"AMarkedCopyOfAWalkedPacketEndsTheUnitThere",
     {{70, false, stap_a({kSps, kPps})}, {71, false, Bytes(kIdr)}, {72, false, Bytes(kSlice)},
      {71, true, Bytes(kIdr), 0, 1}},
     0, 0, Mode::Running, kBase + 72, 710},
};

class ReorderCases : public ::testing::TestWithParam<Case> {};

TEST_P(ReorderCases, ReleasesWhatThePacketsMake) {
  const Case& c = GetParam();
  Reorder reorder;
  const auto start = std::chrono::steady_clock::now();
  std::optional<std::uint32_t> last_timestamp;
  for (const Push& push : c.pushes) {
    auto released = reorder.push(push.seq, push.seq * 10u, push.marker, push.payload,
                                 start + std::chrono::milliseconds(push.at_ms));
    EXPECT_EQ(released.units.size(), push.units) << "packet " << push.seq;
    EXPECT_EQ(released.need_key, push.need_key) << "packet " << push.seq;
    if (!released.units.empty()) last_timestamp = released.units.back().timestamp;
  }
  EXPECT_EQ(reorder.lost, c.lost);
  EXPECT_EQ(reorder.late, c.late);
  EXPECT_EQ(reorder.mode(), c.mode);
  if (c.next) {
    EXPECT_EQ(reorder.next(), *c.next);
  }
  if (c.last_timestamp) {
    EXPECT_EQ(last_timestamp, c.last_timestamp);
  }
}

INSTANTIATE_TEST_SUITE_P(Reorder, ReorderCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A flood of packets that never end a unit, in order or behind a gap: the
// stage holds no more than its limits after every push, drops the unit once,
// and starts again from the next marker and key unit.
struct Flood {
  const char* name;
  bool behind_a_gap;
  Bytes first;         // the packet that opens the unit
  Bytes rest;          // every packet after it
  std::uint16_t count;  // packets in all
};

Bytes large(std::size_t size) {
  Bytes payload(size, 0x9A);
  payload[0] = 0x41;  // a slice
  return payload;
}

// The 40,000 small packets run into the packet limit. The 1,000 large ones stay below it but add
// up to 60,000,000 bytes, so there the byte limit has to act.
const Flood kFloods[] = {
    {"FortyThousandUnmarkedPackets", false, Bytes(kSlice), Bytes(kSlice), 40'000},
    {"AFragmentWhoseEndNeverComes", false, fu_a(true, false, {0x88}), fu_a(false, false, {0x84}), 40'000},
    {"PacketsOf60KbInOrder", false, large(60'000), large(60'000), 1'000},
    {"PacketsOf60KbBehindAGap", true, large(60'000), large(60'000), 1'000},
};

class ReorderFloods : public ::testing::TestWithParam<Flood> {};

TEST_P(ReorderFloods, HoldNoMoreThanTheLimits) {
  const Flood& f = GetParam();
  Reorder reorder;
  // One arrival time serves every push, so the 100 ms wait cannot end a gap here and only the
  // limits can.
  const auto now = std::chrono::steady_clock::now();
  std::uint16_t seq = 1000;
  (void)reorder.push(seq++, 0, true, key_unit(), now);
  if (f.behind_a_gap) ++seq;
  std::size_t most_packets = 0, most_bytes = 0;
  for (std::uint16_t i = 0; i < f.count; ++i) {
    (void)reorder.push(seq++, 0, false, i == 0 ? f.first : f.rest, now);
    most_packets = std::max(most_packets, reorder.pending());
    most_bytes = std::max(most_bytes, reorder.pending_bytes());
  }
  EXPECT_LE(most_packets, kMaxPending);
  EXPECT_LE(most_bytes, kMaxPendingBytes);
  EXPECT_EQ(reorder.lost, 1u) << "the held unit is dropped once; the rest waits for a marker";

  (void)reorder.push(seq++, 0, true, Bytes(kSlice), now);
  // The marked slice just before closes the dropped stretch; without that marker this key unit
  // would still count as part of it.
  const auto released = reorder.push(seq++, 0, true, key_unit(), now);
  EXPECT_EQ(released.units.size(), 1u) << "a key unit after the next marker";
  EXPECT_EQ(reorder.pending(), 0u);
  EXPECT_EQ(reorder.pending_bytes(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Reorder, ReorderFloods, ::testing::ValuesIn(kFloods),
                         [](const auto& info) { return std::string(info.param.name); });

// Packet 2 has no marker, so it stays held while its copies arrive. Were all 200 counted, the
// total would be 12,000,000 bytes instead of 60,000.
TEST(Reorder, ACopyOfAHeldPacketReplacesItsBytes) {
  Reorder reorder;
  const auto now = std::chrono::steady_clock::now();
  (void)reorder.push(1, 0, true, key_unit(), now);
  for (int copy = 0; copy < 200; ++copy) (void)reorder.push(2, 0, false, large(60'000), now);
  EXPECT_EQ(reorder.pending(), 1u);
  EXPECT_EQ(reorder.pending_bytes(), 60'000u);
  EXPECT_EQ(reorder.lost, 0u);
}

TEST(Reorder, ReleasesAnnexBWithFourByteStartCodesInPacketOrder) {
  Reorder reorder;
  const auto now = std::chrono::steady_clock::now();
  (void)reorder.push(1, 10, false, stap_a({kSps, kPps}), now);
  (void)reorder.push(2, 10, false, fu_a(true, false, {0x88, 0x84}), now);
  const auto released = reorder.push(3, 10, true, fu_a(false, true, {0x21}), now);
  ASSERT_EQ(released.units.size(), 1u);
  // The fragments carry 0x88 0x84 and 0x21 without the NAL header byte; kIdr is expected whole, so
  // that byte must be rebuilt from the fragment's own headers.
  EXPECT_EQ(released.units[0].bytes, annex_b({kSps, kPps, kIdr}));
}

struct DepacketizeCase {
  const char* name;
  std::vector<Bytes> payloads;
  std::optional<Bytes> out;  // none: an error
};

// In the first STAP-A error row the length field says 5 but 2 bytes follow; in the second, a unit
// of 2 bytes fits and a single byte is left where a two-byte length must stand. The low five bits
// of 0x19 are 25, the type of a STAP-B.
const DepacketizeCase kDepacketizeCases[] = {
    {"SingleNalUnit", {Bytes(kSlice)}, annex_b({kSlice})},
    {"StapAOfTwoUnits", {stap_a({kSps, kPps})}, annex_b({kSps, kPps})},
    {"FuAStartMiddleEnd",
     {fu_a(true, false, {0x88}), fu_a(false, false, {0x84}), fu_a(false, true, {0x21})},
     annex_b({kIdr})},
    {"StapALengthRunningPastThePayload", {Bytes{0x78, 0x00, 0x05, 0x67, 0x42}}, std::nullopt},
    {"StapALengthFieldCutShort", {Bytes{0x78, 0x00, 0x02, 0x67, 0x42, 0x00}}, std::nullopt},
    {"FuAEndWithoutAStart", {fu_a(false, true, {0x21})}, std::nullopt},
    {"TwoBytePayload", {Bytes{0x41, 0x9A}}, std::nullopt},
    {"StapB", {Bytes{0x19, 0x00, 0x01, 0x00, 0x02, 0x41, 0x9A}}, std::nullopt},
    {"TypeZero", {Bytes{0x00, 0x01, 0x02}}, std::nullopt},
};

class DepacketizeCases : public ::testing::TestWithParam<DepacketizeCase> {};

TEST_P(DepacketizeCases, GivesAnnexBOrAnError) {
  const auto& c = GetParam();
  H264Depacketizer depacketizer;
  Bytes out;
  bool ok = true;
  for (const auto& payload : c.payloads) {
    // Copied into a buffer of exactly its size, so the sanitizer sees any read past the end.
    const auto exact = std::make_unique<std::uint8_t[]>(payload.size());
    std::copy(payload.begin(), payload.end(), exact.get());
    // The first error stops further pushes, and out is compared only where success is expected, so
    // these rows do not pin down what it holds after an error.
    ok = ok && depacketizer.push({exact.get(), payload.size()}, out).has_value();
  }
  EXPECT_EQ(ok, c.out.has_value());
  if (c.out) {
    EXPECT_EQ(out, *c.out);
  }
}

INSTANTIATE_TEST_SUITE_P(H264Depacketizer, DepacketizeCases, ::testing::ValuesIn(kDepacketizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace phonecam_rtc::reorder
