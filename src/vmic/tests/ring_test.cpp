/*
 * Checks Ring by the bytes it leaves in the file: a test picks a header through RingFixture,
 * writes samples and reads the file back through an ordinary stream. This works while the ring is
 * still mapped because the mapping is shared. Expected indexes are byte offsets into the data
 * area, not sample counts.
 */
#include "vmic/ring.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ring_file.hpp"
#include "test_support/temp_dir.hpp"

namespace vmic {
namespace {

// A ring whose header the test chose, on a file in a private folder.
struct RingFixture {
  // Declared before ring, so that the ring is unmapped before the folder object is destroyed.
  test_support::TempDir dir;
  // Holds a ring for any constructor arguments, since magic and capacity are always good and the
  // other fields only fall back.
  std::optional<Ring> ring;

  explicit RingFixture(std::uint32_t channels = 2, std::uint32_t bits = 32, std::uint32_t index = 0) {
    Mapping mapping = test::map_file(dir / "vmic.ring");
    mapping.store(header::capacity, kDataBytes);
    mapping.store(header::channels, channels);
    mapping.store(header::bits, bits);
    mapping.store(header::write_index, index);
    mapping.store(header::magic, kMagic);
    ring = Ring::adopt(std::move(mapping));
  }
  std::vector<unsigned char> bytes() const { return test::file_bytes(dir / "vmic.ring"); }
  // The index as another reader of the file sees it, not the ring's own position.
  std::uint32_t index() const { return test::u32_at(bytes(), header::write_index); }
  std::vector<unsigned char> data() const {
    const auto all = bytes();
    return {all.begin() + kHeaderBytes, all.end()};
  }
  template <typename T>
  T value_at(std::size_t data_offset) const {
    T value{};
    // Each call reads the whole file again; the temporary vector lives until this statement ends.
    // The offset plus sizeof(T) must stay within the data.
    std::memcpy(&value, data().data() + data_offset, sizeof(T));
    return value;
  }
};

TEST(RingAdopt, ReadsTheHeaderBackWithFallbacks) {
  EXPECT_EQ(RingFixture(0, 32).ring->channels(), 2u);
  EXPECT_EQ(RingFixture(9, 32).ring->channels(), 2u);
  EXPECT_EQ(RingFixture(8, 32).ring->channels(), 8u);
  EXPECT_EQ(RingFixture(2, 20).ring->bits(), 16u);
  EXPECT_EQ(RingFixture(2, 24).ring->bits(), 24u);
  // An index of kDataBytes is one past the last byte and so becomes 0; four bytes earlier it is
  // kept.
  EXPECT_EQ(RingFixture(2, 32, kDataBytes).ring->position(), 0u);
  EXPECT_EQ(RingFixture(2, 32, kDataBytes - 4).ring->position(), kDataBytes - 4);

  RingFixture bad_magic;
  // A second mapping of the same file, so the header can be spoilt after the fixture has adopted
  // it.
  Mapping mapping = test::map_file(bad_magic.dir / "vmic.ring");
  mapping.store(header::magic, 0);
  EXPECT_FALSE(Ring::adopt(std::move(mapping)));
  RingFixture no_capacity;
  Mapping empty = test::map_file(no_capacity.dir / "vmic.ring");
  empty.store(header::capacity, 0);
  EXPECT_FALSE(Ring::adopt(std::move(empty)));
}

TEST(RingWrite, AdvancesTheIndexBySamplesWritten) {
  RingFixture f;
  f.ring->write(std::vector<float>(480, 0.25f));
  // 240 stereo frames of 2 x 4 bytes make 1,920; below, 5,760 samples make 23,040, with the last
  // one at 23,036.
  EXPECT_EQ(f.index(), 1'920u);
  RingFixture g;
  g.ring->write(std::vector<float>(5'760, 0.25f));
  EXPECT_EQ(g.index(), 23'040u);
  EXPECT_EQ(g.value_at<float>(23'036), 0.25f);
}

TEST(RingWrite, SplitsBytesAcrossTheWrapPoint) {
  // This leaves 8 bytes before the end, room for one frame; the second frame lands at 0.
  RingFixture f(2, 32, 262'136);
  const std::vector<float> frames{0.1f, 0.2f, 0.3f, 0.4f};
  f.ring->write(frames);
  EXPECT_EQ(f.index(), 8u);
  EXPECT_EQ(f.value_at<float>(262'136), 0.1f);
  EXPECT_EQ(f.value_at<float>(262'140), 0.2f);
  EXPECT_EQ(f.value_at<float>(0), 0.3f);
  EXPECT_EQ(f.value_at<float>(4), 0.4f);

  // A sample split in the middle: 16-bit at an odd byte before the end.
  RingFixture split(1, 16, kDataBytes - 1);
  split.ring->write(std::vector<float>{1.0f, 1.0f});
  const auto data = split.data();
  EXPECT_EQ(data[kDataBytes - 1], 0xFF);  // 32,767 = 0x7FFF, low byte first
  EXPECT_EQ(data[0], 0x7F);
  EXPECT_EQ(split.index(), 1u);
}

TEST(RingWrite, NoWholeFrameChangesNoDataByte) {
  for (const auto& samples : {std::vector<float>{}, std::vector<float>{0.5f}}) {
    RingFixture f(2, 32, 64);
    f.ring->write(samples);
    EXPECT_EQ(f.data(), std::vector<unsigned char>(kDataBytes, 0));
    // The index is stored even when nothing was encoded, with its old value.
    EXPECT_EQ(f.index(), 64u);
  }
}

TEST(RingWrite, EncodesEachFormatWithClamping) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> in{1.5f, -1.5f, 1.0f, -1.0f, 0.5f, nan};
  RingFixture f32;
  f32.ring->write(in);
  const std::vector<float> want32{1.0f, -1.0f, 1.0f, -1.0f, 0.5f, 0.0f};
  for (std::size_t i = 0; i < want32.size(); ++i) EXPECT_EQ(f32.value_at<float>(4 * i), want32[i]) << i;

  RingFixture f16(2, 16);
  f16.ring->write(in);
  // Scaling by 32,767 keeps -1.0 at -32,767, and 0.5 gives 16,383.5, which is cut to 16,383.
  const std::vector<std::int16_t> want16{32'767, -32'767, 32'767, -32'767, 16'383, 0};
  for (std::size_t i = 0; i < want16.size(); ++i) EXPECT_EQ(f16.value_at<std::int16_t>(2 * i), want16[i]) << i;

  RingFixture f24(2, 24);
  f24.ring->write(in);
  const std::vector<std::int32_t> want24{8'388'607, -8'388'607, 8'388'607, -8'388'607, 4'194'303, 0};
  for (std::size_t i = 0; i < want24.size(); ++i) {
    // Four bytes are read at a three-byte step, so the mask drops the next sample's low byte.
    const auto raw = f24.value_at<std::uint32_t>(3 * i) & 0xFFFFFF;
    // For -8,388,607 the bytes are 0x800001; shifted up they are 0x80000100, and shifting back
    // down copies the sign.
    const auto value = static_cast<std::int32_t>(raw << 8) >> 8;  // sign-extend the three bytes
    EXPECT_EQ(value, want24[i]) << i;
  }
  EXPECT_EQ(f24.index(), 18u);
}

TEST(RingWrite, LaysFramesOutForTheChannelCount) {
  RingFixture mono(1);
  mono.ring->write(std::vector<float>{0.2f, 0.6f, -1.0f, 0.0f});
  // Mono takes the mean of each pair: (0.2 + 0.6) / 2 = 0.4.
  EXPECT_FLOAT_EQ(mono.value_at<float>(0), 0.4f);
  EXPECT_FLOAT_EQ(mono.value_at<float>(4), -0.5f);
  EXPECT_EQ(mono.index(), 8u);

  RingFixture quad(4);
  const std::vector<float> stereo{0.1f, 0.2f, 0.3f, 0.4f};
  quad.ring->write(stereo);
  const std::vector<float> want{0.1f, 0.2f, 0.0f, 0.0f, 0.3f, 0.4f, 0.0f, 0.0f};
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(quad.value_at<float>(4 * i), want[i]) << i;
  // Two frames of four channels at 4 bytes each, the silent extra channels included.
  EXPECT_EQ(quad.index(), 32u);
}

TEST(RingSilence, ZeroesTheDataAreaOnly) {
  RingFixture f;
  f.ring->write(std::vector<float>(480, 0.5f));
  f.ring->silence();
  EXPECT_EQ(f.data(), std::vector<unsigned char>(kDataBytes, 0));
  EXPECT_EQ(f.index(), 1'920u);
}

}  // namespace
}  // namespace vmic
