/*
 * Checks the ZQN1 reader, the half-precision conversions and the writer against each other and
 * against bytes laid down by hand. RawFile builds files that write_zqn1 would not produce, so that
 * parse can be shown broken headers, records and regions as well as the extremes it must accept.
 * Files from write_zqn1 serve where a well-formed one is enough, and reading them back through
 * parse and get closes the loop. The conversions are compared by bit pattern, apart from NaNs on
 * the round trip.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "tinynet/format.hpp"
#include "tinynet/zqn1_writer.hpp"

namespace tinynet::format {
namespace {

using Kind = Error::Kind;

// A file written field by field, so that each case breaks exactly one thing.
struct RawFile {
  std::vector<std::byte> bytes;

  // Low byte first, whatever the host's order. The builders return the file itself, so a chain of
  // calls reads in file order.
  RawFile& u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::byte>(v >> (8 * i)));
    return *this;
  }
  RawFile& u64(std::uint64_t v) { return u32(static_cast<std::uint32_t>(v)).u32(static_cast<std::uint32_t>(v >> 32)); }
  RawFile& u16(std::uint16_t v) {
    bytes.push_back(static_cast<std::byte>(v));
    bytes.push_back(static_cast<std::byte>(v >> 8));
    return *this;
  }
  // Sixteen bytes: magic, version, record count and a zero word. Just the first four characters of
  // magic are used.
  RawFile& header(std::uint32_t count, const char* magic = "ZQN1", std::uint32_t version = 1) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::byte>(magic[i]));
    return u32(version).u32(count).u32(0);
  }
  // One whole 48-byte record.
  RawFile& record(std::uint64_t hash, std::uint32_t dtype, std::vector<std::uint32_t> dims, std::uint64_t offset,
                  std::uint64_t length) {
    // The dim count is written as given, but four slots follow in any case, the spare ones holding
    // 1: 8 + 4 + 4 + 16 + 8 + 8 = 48 bytes.
    u64(hash).u32(dtype).u32(static_cast<std::uint32_t>(dims.size()));
    for (std::size_t d = 0; d < 4; ++d) u32(d < dims.size() ? dims[d] : 1);
    return u64(offset).u64(length);
  }
  // The size counts from the start of the file: 16 + 44 leaves the header and 44 bytes of the
  // first record.
  RawFile& cut(std::size_t size) {
    bytes.resize(size);
    return *this;
  }
};

std::expected<Weights, Error> parse(const RawFile& file) { return Weights::parse(file.bytes); }

// Offset of the data right after a one-record table.
constexpr std::uint64_t kAfterOne = 16 + 48;

// The file is held by value because the chained calls return a reference to a temporary, which is
// gone once the case list is built.
struct ParseCase {
  const char* name;
  RawFile file;
  Error error;
};

// Some files break two rules, which pins the order of the checks: a bad magic is reported before a
// bad version, and five dims give BadEntry even though the file ends before the dims themselves.
TEST(WeightsParse, EachBrokenFileGetsTheErrorOfItsFirstFailingCheck) {
  // Sizes behind the less obvious cases: three dims of 0xffffffff multiply to nearly 2^96, past 64
  // bits. An offset of 2^64 - 4 plus 8 would wrap to 4 and seem to lie inside the file. The region
  // one byte past the end runs from 65 to 69 in a file of 68 bytes.
  const std::vector<ParseCase> cases = {
      {"15 bytes", RawFile().header(0).cut(15), Error::of(Kind::Truncated)},
      {"bad magic and version", RawFile().header(0, "ZQN2", 2), Error::of(Kind::BadMagic)},
      {"version 2", RawFile().header(0, "ZQN1", 2), Error::bad_version(2)},
      {"count 4097", RawFile().header(4097), Error::of(Kind::Truncated)},
      {"record cut inside its first 16 bytes", RawFile().header(1).u64(1).u32(0), Error::of(Kind::Truncated)},
      {"five dims, cut after 16 bytes", RawFile().header(1).u64(1).u32(0).u32(5), Error::bad_entry(0)},
      {"dims cut off", RawFile().header(1).u64(1).u32(0).u32(3).u32(2).u32(2), Error::of(Kind::Truncated)},
      {"length field cut off", RawFile().header(1).record(1, 0, {2}, kAfterOne, 8).cut(16 + 44),
       Error::of(Kind::Truncated)},
      {"dtype 2", RawFile().header(1).record(1, 2, {2}, kAfterOne, 8).u64(0), Error::bad_entry(0)},
      {"dtype 1 with 4 bytes an element", RawFile().header(1).record(1, 1, {2}, kAfterOne, 8).u64(0),
       Error::bad_entry(0)},
      {"element count overflows", RawFile().header(1).record(1, 0, {0xffffffff, 0xffffffff, 0xffffffff}, kAfterOne, 0),
       Error::bad_entry(0)},
      {"offset + length overflows",
       RawFile().header(1).record(1, 0, {2}, std::numeric_limits<std::uint64_t>::max() - 3, 8), Error::bad_entry(0)},
      {"region one byte past the end", RawFile().header(1).record(1, 1, {2}, kAfterOne + 1, 4).u32(0),
       Error::of(Kind::Truncated)},
      {"second record broken", RawFile().header(2).record(1, 0, {}, 0, 4).record(2, 0, {}, 0, 4).cut(16 + 48 + 10),
       Error::of(Kind::Truncated)},
  };
  for (const auto& c : cases) {
    const auto result = parse(c.file);
    // Has to be an ASSERT: error() may be called only on a result that holds no value.
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error(), c.error) << c.name << ": " << result.error();
  }
}

TEST(WeightsParse, AcceptsTheEdgesOfTheFormat) {
  EXPECT_TRUE(parse(RawFile().header(0))->tensors().empty()) << "16 bytes, no tensors";

  RawFile full;
  full.header(4096);
  // A dim of 0 means no elements, so all the records can share the empty region at offset 0 and
  // the file needs no data.
  for (std::uint32_t i = 0; i < 4096; ++i) full.record(i, 0, {0}, 0, 0);
  ASSERT_TRUE(parse(full).has_value()) << "4096 records that all fit";
  EXPECT_EQ(parse(full)->tensors().size(), 4096u);

  // A region ending exactly at the end; a scalar; an empty tensor; bytes after the last region.
  RawFile edges;
  // The table ends at 16 + 3 * 48 = 160. The scalar takes bytes 160 to 162, the pair 162 to 166,
  // and the file stops right there. Dims {4, 0} multiply to 0 elements, so that record needs no
  // bytes.
  edges.header(3).record(7, 1, {}, 16 + 3 * 48, 2).record(8, 0, {4, 0}, 0, 0).record(9, 1, {2}, 16 + 3 * 48 + 2, 4);
  edges.u16(0x3C00).u16(0x4000).u16(0xC000);
  const auto weights = parse(edges);
  ASSERT_TRUE(weights.has_value()) << weights.error();
  ASSERT_EQ(weights->tensors().size(), 3u);
  EXPECT_TRUE(weights->tensors()[0].dims.empty());
  EXPECT_EQ(weights->tensors()[0].data, std::vector<float>{1.0f});
  EXPECT_EQ(weights->tensors()[1].dims, (Shape{4, 0}));
  EXPECT_TRUE(weights->tensors()[1].data.empty());
  EXPECT_EQ(weights->tensors()[2].data, (std::vector<float>{2.0f, -2.0f}));
  EXPECT_EQ(weights->tensors()[2].hash, 9u);
  edges.u32(0xdeadbeef);
  EXPECT_TRUE(parse(edges).has_value()) << "bytes after the last region are ignored";
}

TEST(WeightsParse, ParsesTheSameFromAnOddAddress) {
  const std::vector<std::byte> file = write_zqn1(
      std::vector<NamedTensor>{{"a", {2, 3}, {1, 2, 3, 4, 5, 6}}, {"b", {}, {0.5f}}}, Dtype::F32);
  // One spare byte in front moves every field off its natural alignment, so the parser cannot rely
  // on the buffer's address.
  std::vector<std::byte> shifted(file.size() + 1);
  std::memcpy(shifted.data() + 1, file.data(), file.size());
  const auto aligned = Weights::parse(file);
  const auto odd = Weights::parse(std::span(shifted).subspan(1));
  ASSERT_TRUE(aligned && odd);
  EXPECT_EQ(odd->get("a", Shape{2, 3}), aligned->get("a", Shape{2, 3}));
  EXPECT_EQ(odd->get("b", Shape{}), (std::vector<float>{0.5f}));
}

TEST(HalfPrecision, WidensExactlyAndKeepsNanPayloads) {
  const std::vector<std::pair<std::uint16_t, float>> values = {
      {0x3C00, 1.0f}, {0x0001, std::ldexp(1.0f, -24)}, {0x8000, -0.0f}, {0x7C00, INFINITY}, {0xFC00, -INFINITY},
      {0x03FF, std::ldexp(1023.0f, -24)}, {0x7BFF, 65504.0f}, {0x3555, 0.333251953125f},
  };
  // Compared as bits because -0.0f == 0.0f as floats, which would hide a lost sign.
  for (const auto& [half, want] : values)
    EXPECT_EQ(std::bit_cast<std::uint32_t>(widen_half(half)), std::bit_cast<std::uint32_t>(want)) << std::hex << half;
  EXPECT_EQ(std::bit_cast<std::uint32_t>(widen_half(0x7E01)), 0x7FC02000u) << "payload moves to the top";
  // The mantissa 0x155 shifted up by 13 is 0x2AA000; the quiet bit stays clear, so widening must
  // not turn the NaN into a quiet one.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(widen_half(0xFD55)), 0xFFAAA000u) << "signalling NaN, sign kept";
}

TEST(HalfPrecision, NarrowsToNearestEvenAndRoundTrips) {
  // The counter is wider than 16 bits because a 16-bit one would wrap to 0 and never pass 0xffff.
  for (std::uint32_t half = 0; half <= 0xffff; ++half) {
    const float wide = widen_half(static_cast<std::uint16_t>(half));
    // narrow_half sets the quiet bit, so a signalling pattern comes back changed, 0x7D55 as
    // 0x7F55. Only being a NaN is required here.
    if (std::isnan(wide)) {
      EXPECT_TRUE(std::isnan(widen_half(narrow_half(wide))));
      continue;
    }
    ASSERT_EQ(narrow_half(wide), half) << std::hex << half;
  }
  // At 1 the step between floats is about 1.19e-7, so adding 1e-7 to the tie moves it to the next
  // float and no further. For 1023.5 * 2^-24 the kept bits are 1023, odd, and the tie lifts them
  // to 1024, which is 0x0400.
  const std::vector<std::pair<float, std::uint16_t>> rounded = {
      {1.0f + std::ldexp(1.0f, -11), 0x3C00},             // tie: down to even
      {1.0f + 3 * std::ldexp(1.0f, -11), 0x3C02},         // tie: up to even
      {1.0f + std::ldexp(1.0f, -11) + 1e-7f, 0x3C01},     // past the tie
      {65520.0f, 0x7C00},                                 // rounds to infinity
      {std::ldexp(1.0f, -25), 0x0000},                    // tie to even zero
      {std::ldexp(1.5f, -25), 0x0001},                    // above half the smallest
      {std::ldexp(1023.5f, -24), 0x0400},                 // subnormal carries into the smallest normal
      {1e-30f, 0x0000},
      {-1e9f, 0xFC00},
  };
  for (const auto& [value, half] : rounded) EXPECT_EQ(narrow_half(value), half) << value;
}

TEST(WeightsGet, ChecksTheShapeExactlyAndTakesTheFirstMatchingHash) {
  RawFile file;
  const std::uint64_t hash = name_hash("stem.w");
  // Two records with the same hash but separate regions, at 112 and 114, holding 1.0 and 2.0, so
  // the value returned tells which record was used.
  file.header(2).record(hash, 1, {1}, 16 + 96, 2).record(hash, 1, {1}, 16 + 96 + 2, 2).u16(0x3C00).u16(0x4000);
  const auto weights = parse(file);
  ASSERT_TRUE(weights.has_value());
  EXPECT_EQ(weights->get("stem.w", Shape{1}), std::vector<float>{1.0f}) << "the earlier record wins";
  EXPECT_EQ(weights->get("stem.w", Shape{1}), std::vector<float>{1.0f}) << "get changes nothing";
  EXPECT_EQ(weights->get("stem.b", Shape{1}).error(), Error::missing("stem.b"));
  EXPECT_EQ(weights->get("stem.w", Shape{2}).error(), Error::shape("stem.w", {2}, {1}));
  // {1, 1} has as many elements as {1}, yet the number of dims must match too.
  EXPECT_EQ(weights->get("stem.w", Shape{1, 1}).error(), Error::shape("stem.w", {1, 1}, {1}));
}

TEST(WeightsError, TextForms) {
  EXPECT_EQ(to_string(Error::missing("stem.b")), R"(Missing("stem.b"))");
  EXPECT_EQ(to_string(Error::shape("stem.w", {3, 3, 3, 32}, {3, 3, 3, 16})),
            R"(Shape { name: "stem.w", want: [3, 3, 3, 32], got: [3, 3, 3, 16] })");
  EXPECT_EQ(to_string(Error::shape("x", {}, {5})), R"(Shape { name: "x", want: [], got: [5] })");
  EXPECT_EQ(to_string(Error::missing("a\"b\\")), R"(Missing("a\"b\\"))");
  EXPECT_EQ(to_string(Error::of(Kind::Truncated)), "Truncated");
  EXPECT_EQ(to_string(Error::of(Kind::BadMagic)), "BadMagic");
  EXPECT_EQ(to_string(Error::bad_version(2)), "BadVersion(2)");
  EXPECT_EQ(to_string(Error::bad_entry(17)), "BadEntry(17)");
}

TEST(Zqn1Writer, LaysRegionsOnSixtyFourByteBoundaries) {
  const std::vector<NamedTensor> tensors = {{"a", {3}, {1.5f, -2, 0.25f}}, {"b", {2, 2}, {1, 2, 3, 4}}};
  // These values are all exact in half precision, so they can be compared for equality after the
  // round trip.
  const std::vector<std::byte> file = write_zqn1(tensors, Dtype::F16);
  EXPECT_EQ(file.size(), 256u) << "table padded to 128, a at 128, b at 192, the end padded to 256";
  const auto weights = Weights::parse(file);
  ASSERT_TRUE(weights.has_value());
  EXPECT_EQ(weights->get("a", Shape{3}), (std::vector<float>{1.5f, -2, 0.25f}));
  EXPECT_EQ(weights->get("b", Shape{2, 2}), (std::vector<float>{1, 2, 3, 4}));
  // An offset sits 32 bytes into its record, low byte first; 128 and 192 each fit in that one
  // byte.
  EXPECT_EQ(file[16 + 32], std::byte{128}) << "a's offset";
  EXPECT_EQ(file[16 + 48 + 32], std::byte{192}) << "b's offset";
  EXPECT_EQ(file[16 + 16 + 4], std::byte{1}) << "unread dims hold 1";
  // Region a holds 3 * 2 = 6 bytes from 128, so its padding runs from 134 up to b at 192.
  for (std::size_t i = 134; i < 192; ++i) ASSERT_EQ(file[i], std::byte{0}) << "gaps are zero";
}

}  // namespace
}  // namespace tinynet::format
