// The stage sound's datagrams: sealing, the inbox's window and reassembly, and
// the audio block format.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "show_link/media/audio_block.hpp"
#include "show_link/media/datagram.hpp"
#include "show_link/media/inbox.hpp"
#include "show_link/testing/sound_sender.hpp"

namespace show_link::media {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// Counters and not in the unnamed one below. Without it a failed comparison would not show the
// counters by name.
void PrintTo(const Counters& c, std::ostream* out) {
  *out << "{delivered " << c.delivered << ", lost " << c.lost << ", late " << c.late << ", duplicate " << c.duplicate
       << ", bad " << c.bad << ", abandoned " << c.abandoned << "}";
}

namespace {

using testing::Bytes;
using testing::sealed;

// Every byte has the same value; another fill gives a key that must not open what the default one
// sealed.
MediaKey test_key(std::uint8_t fill = 7) {
  MediaKey::Bytes bytes{};
  bytes.fill(fill);
  return MediaKey(bytes);
}

// Counts up from first and wraps after 255, so the bytes show their own position.
Bytes payload(std::size_t size, std::uint8_t first = 0) {
  Bytes out(size);
  std::iota(out.begin(), out.end(), first);
  return out;
}

// One single-fragment sound message.
Bytes single(std::uint32_t seq) {
  // Being fragment 0 of 1, it is complete on arrival, which lets a case test the window of
  // sequence numbers without reassembly.
  return sealed(test_key(), {.kind = 1, .seq = seq, .stamp = seq, .index = 0, .count = 1}, payload(10));
}

// One fragment of a sound message; full-size unless `size` says otherwise.
Bytes fragment(std::uint32_t seq, std::uint16_t index, std::uint16_t count, std::size_t size = kFragmentMax) {
  // The payload begins with the fragment's index, so the fragments of one message differ from each
  // other. A fragment before the last must be full-size; the last may be shorter.
  return sealed(test_key(), {.kind = 1, .seq = seq, .stamp = seq, .index = index, .count = count},
                payload(size, static_cast<std::uint8_t>(index)));
}

// Sealed with the right key even when index and count make no sense, so that the refusal comes
// from the header's values and not from a failed tag.
Bytes with_header(std::uint16_t index, std::uint16_t count) {
  return sealed(test_key(), {.kind = 1, .seq = 1, .stamp = 0, .index = index, .count = count}, payload(10));
}

struct Step {
  Bytes datagram;
  // Empty both when a datagram is refused and when its message is still incomplete; the counters
  // tell the two apart.
  std::optional<std::uint32_t> delivers;  // the seq of the message handed out, if any
  // The totals since the start of the case, not the change made by this step. Fields left out are
  // zero.
  Counters after;                         // of the sound track, unless `track` says otherwise
  // Track 0 is checked where the datagram is too long or too short to be charged to a kind.
  std::uint8_t track = 1;
};

struct InboxCase {
  std::string name;
  std::vector<Step> steps;
};

class InboxSequences : public ::testing::TestWithParam<InboxCase> {};

// One inbox lives through all steps of a case, so each step depends on those before it. The
// counters are compared after every datagram, which shows the exact step at which a count went
// wrong.
TEST_P(InboxSequences, HandOutAndCountAsTheWindowSays) {
  Inbox inbox(test_key());
  for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
    const Step& step = GetParam().steps[i];
    const auto message = inbox.push(step.datagram);
    EXPECT_EQ(message ? std::optional(message->seq) : std::nullopt, step.delivers) << "step " << i;
    EXPECT_EQ(inbox.track(step.track).counters, step.after) << "step " << i;
  }
}

Bytes truncated(Bytes datagram, std::size_t size) {
  datagram.resize(size);
  return datagram;
}

// From 10 to 80 the numbers 11 to 79 are missing, so 69 are lost; 16 is then 64 behind, outside
// the window, and counts as a duplicate. A late arrival takes its loss back. After 0xFFFFFFFF
// comes 0, so a jump to 1 loses one. A refused fragment does not use up its index: the full-size
// copy is still accepted, and only the next copy is a duplicate. Four partial messages fit, and a
// fifth pushes out the oldest. Completing message 7 abandons the unfinished 6.
INSTANTIATE_TEST_SUITE_P(
    Inbox, InboxSequences,
    ::testing::Values(
        InboxCase{"oversized", {{Bytes(1239, 0), std::nullopt, {.bad = 1}, 0}}},
        InboxCase{"short_after_a_valid_header", {{truncated(single(1), 37), std::nullopt, {.bad = 1}}}},
        InboxCase{"shorter_than_a_kind", {{Bytes{'S', 'L', 'M'}, std::nullopt, {.bad = 1}, 0}}},
        InboxCase{"count_0", {{with_header(0, 0), std::nullopt, {.bad = 1}}}},
        InboxCase{"count_1025", {{with_header(0, 1025), std::nullopt, {.bad = 1}}}},
        InboxCase{"index_equal_to_count", {{with_header(2, 2), std::nullopt, {.bad = 1}}}},
        InboxCase{"duplicate", {{single(5), 5, {.delivered = 1}}, {single(5), std::nullopt, {.delivered = 1, .duplicate = 1}}}},
        InboxCase{"far_jump_then_too_old",
                  {{single(10), 10, {.delivered = 1}},
                   {single(80), 80, {.delivered = 2, .lost = 69}},
                   {single(16), std::nullopt, {.delivered = 2, .lost = 69, .duplicate = 1}}}},
        InboxCase{"late_fills_the_gap",
                  {{single(10), 10, {.delivered = 1}},
                   {single(12), 12, {.delivered = 2, .lost = 1}},
                   {single(11), 11, {.delivered = 3, .late = 1}}}},
        InboxCase{"wrapping_seq",
                  {{single(0xFFFFFFFF), 0xFFFFFFFF, {.delivered = 1}}, {single(1), 1, {.delivered = 2, .lost = 1}}}},
        InboxCase{"short_middle_fragment_then_its_copy",
                  {{fragment(3, 0, 3), std::nullopt, {}},
                   {fragment(3, 1, 3, 1199), std::nullopt, {.bad = 1}},
                   {fragment(3, 1, 3), std::nullopt, {.bad = 1}},
                   {fragment(3, 1, 3), std::nullopt, {.duplicate = 1, .bad = 1}},
                   {fragment(3, 2, 3, 500), 3, {.delivered = 1, .duplicate = 1, .bad = 1}}}},
        InboxCase{"fifth_partial_drops_the_oldest",
                  {{fragment(1, 0, 2), std::nullopt, {}},
                   {fragment(2, 0, 2), std::nullopt, {}},
                   {fragment(3, 0, 2), std::nullopt, {}},
                   {fragment(4, 0, 2), std::nullopt, {}},
                   {fragment(5, 0, 2), std::nullopt, {.abandoned = 1}},
                   {fragment(2, 1, 2, 5), 2, {.delivered = 1, .abandoned = 1}}}},
        InboxCase{"newer_message_gives_up_an_older_one",
                  {{fragment(6, 0, 2), std::nullopt, {}},
                   {fragment(7, 0, 2), std::nullopt, {}},
                   {fragment(7, 1, 2, 1), 7, {.delivered = 1, .abandoned = 1}},
                   // Its number was seen and no partial holds it any more.
                   {fragment(6, 1, 2, 1), std::nullopt, {.delivered = 1, .duplicate = 1, .abandoned = 1}}}},
        InboxCase{"count_changes_within_a_message",
                  {{fragment(9, 0, 3), std::nullopt, {}}, {fragment(9, 1, 2, 5), std::nullopt, {.bad = 1}}}}),
    [](const auto& info) { return info.param.name; });

TEST(Inbox, ReassemblesFragmentsInIndexOrderWhateverTheirArrival) {
  // Two full fragments and one of 321 bytes, hence three datagrams.
  const Bytes message = payload(2 * kFragmentMax + 321, 3);
  auto datagrams = testing::fragments(test_key(), 1, 42, message);
  ASSERT_EQ(datagrams.size(), 3u);
  // The short last fragment now comes first, so neither its size nor the order of arrival may
  // decide where the bytes go.
  std::swap(datagrams[0], datagrams[2]);
  Inbox inbox(test_key());
  std::optional<Message> out;
  // Each push overwrites out, so what remains is the answer to the last datagram, the one that
  // completes the message.
  for (const Bytes& datagram : datagrams) out = inbox.push(datagram);
  ASSERT_TRUE(out);
  EXPECT_EQ(Bytes(out->bytes.begin(), out->bytes.end()), message);
  EXPECT_EQ(out->kind, 1);
  EXPECT_EQ(out->stamp, 42u) << "the stamp of the fragment that opened it";
}

TEST(Seal, RefusesAnyChangeAndSealsEachKindApart) {
  const Bytes plain = payload(100);
  const Bytes good = sealed(test_key(), {.kind = 1, .seq = 9, .stamp = 5, .index = 0, .count = 1}, plain);
  ASSERT_EQ(good.size(), kDatagramMin + plain.size());
  const Seal seal(test_key());
  std::array<std::uint8_t, kFragmentMax> buffer{};
  const auto opened = seal.open(good, buffer);
  ASSERT_TRUE(opened);
  EXPECT_EQ(Bytes(opened->plaintext.begin(), opened->plaintext.end()), plain);
  EXPECT_EQ(opened->header.stamp, 5u);

  // Bytes 5 and 12 lie in the header, which is sent in the clear but must be covered by the tag
  // too; 30 and the last byte lie in the sealed part.
  for (const std::size_t at : {std::size_t{5}, std::size_t{12}, good.size() - 1, std::size_t{30}}) {
    Bytes changed = good;
    // Flips a single bit in a fresh copy, so each round tests one change by itself.
    changed[at] ^= 0x01;
    EXPECT_FALSE(seal.open(changed, buffer)) << "byte " << at;
  }
  EXPECT_FALSE(Seal(test_key(8)).open(good, buffer)) << "another key";

  const Bytes kind0 = sealed(test_key(), {.kind = 0, .seq = 9, .stamp = 5, .index = 0, .count = 1}, plain);
  // The headers differ by their kind in any case, so the comparison starts after them.
  EXPECT_FALSE(std::equal(kind0.begin() + kHeaderSize, kind0.end(), good.begin() + kHeaderSize))
      << "kinds 0 and 1 with the same seq and index use different nonces";
}

TEST(Outbox, SendsEmptySealedHellosWithAGrowingSeq) {
  Outbox outbox(test_key(), 0);
  const Seal seal(test_key());
  std::array<std::uint8_t, kFragmentMax> buffer{};
  std::uint64_t stamp = 0;
  for (std::uint32_t seq = 0; seq < 3; ++seq) {
    const auto hello = outbox.next();
    ASSERT_TRUE(hello);
    // The size of a datagram with no payload, the same minimum the inbox accepts.
    EXPECT_EQ(hello->size(), 38u);
    const auto opened = seal.open(*hello, buffer);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->header.kind, 0);
    EXPECT_EQ(opened->header.seq, seq);
    // Two hellos in quick succession may carry the same stamp, so it must not go back but need not
    // grow.
    EXPECT_GE(opened->header.stamp, stamp);
    stamp = opened->header.stamp;
  }
}

struct BlockCase {
  std::string name;
  Bytes message;
  bool valid;
};

// Changes one field of an otherwise valid block, so a refusal can only be due to that field.
Bytes changed_at(Bytes bytes, std::size_t at, std::uint8_t value) {
  bytes[at] = value;
  return bytes;
}

class AudioBlockValidity : public ::testing::TestWithParam<BlockCase> {};

TEST_P(AudioBlockValidity, NeedsFloatsAChannelAndTheExactLength) {
  EXPECT_EQ(AudioBlock::read(GetParam().message).has_value(), GetParam().valid);
}

// Two stereo frames. All four values are exact in binary, so they can be compared for equality
// after the copy.
const std::vector<float> kFourSamples{0.5F, -0.25F, 1.0F, -1.0F};

// Takes a signed number, so one helper both lengthens and shortens; the sum is formed in signed
// arithmetic before it becomes a size again.
Bytes grown(Bytes bytes, std::ptrdiff_t by) {
  bytes.resize(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(bytes.size()) + by));
  return bytes;
}

// A block with no frames is valid, since its length still matches its header. Four bytes are one
// float, half a stereo frame, and the length must match exactly: extra bytes at the end are
// refused just like missing ones. Byte 4 holds the channel count.
INSTANTIATE_TEST_SUITE_P(
    AudioBlock, AudioBlockValidity,
    ::testing::Values(BlockCase{"stereo", testing::audio_block(48000, 2, kFourSamples), true},
                      BlockCase{"no_frames", testing::audio_block(48000, 2, {}), true},
                      BlockCase{"seven_bytes", Bytes(7, 0), false},
                      BlockCase{"format_2", testing::audio_block(48000, 2, kFourSamples, 2), false},
                      BlockCase{"no_channels", changed_at(testing::audio_block(48000, 2, kFourSamples), 4, 0), false},
                      BlockCase{"four_bytes_more", grown(testing::audio_block(48000, 2, kFourSamples), 4), false},
                      BlockCase{"four_bytes_less", grown(testing::audio_block(48000, 2, kFourSamples), -4), false}),
    [](const auto& info) { return info.param.name; });

TEST(AudioBlock, ReadsItsFieldsAndCopiesAsManySamplesAsFit) {
  const Bytes message = testing::audio_block(44100, 2, kFourSamples);
  const auto block = AudioBlock::read(message);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->rate, 44100u);
  EXPECT_EQ(block->channels, 2);
  // Four samples over two channels make two frames; samples() below counts single values, not
  // frames.
  EXPECT_EQ(block->frames, 2);
  // Larger than the block and filled with a value that none of the samples has, so a write past
  // the fourth would be visible.
  std::vector<float> all(8, 9.0F);
  EXPECT_EQ(block->samples(all), 4u);
  EXPECT_EQ(std::vector<float>(all.begin(), all.begin() + 4), kFourSamples);
  EXPECT_EQ(all[4], 9.0F) << "nothing past the block";
  std::vector<float> three(3);
  // A smaller buffer limits the copy to its own size, even where that cuts a stereo frame in half,
  // and the result tells how many values were written.
  EXPECT_EQ(block->samples(three), 3u);
}

}  // namespace
}  // namespace show_link::media
