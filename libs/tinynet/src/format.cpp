/*
 * Decodes a binary weights file into float tensors and looks them up by the hash of their name.
 * Parsing checks the header, then takes the table records in order, and each record's bounds and
 * sizes are verified before its data is read. The first failure ends the parse and is returned as
 * an Error, which to_string turns into text. Half-precision data is widened on load, so lookups
 * deal in floats alone.
 */
#include "tinynet/format.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/debug_quoted.hpp"

namespace tinynet::format {
namespace {

// Magic, version and tensor count take the first 12 bytes; the last 4 are not read.
constexpr std::size_t kHeaderBytes = 16;
// Hash at 0, dtype at 8, rank at 12, four 4-byte dimension slots at 16, data offset at 32 and data
// length at 40.
constexpr std::size_t kRecordBytes = 48;
constexpr std::uint32_t kMaxTensors = 4096;

// Little-endian reads from an unaligned place the caller has bounds-checked.
std::uint32_t read_u32(std::span<const std::byte> bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= std::to_integer<std::uint32_t>(bytes[at + i]) << (8 * i);
  return value;
}

std::uint64_t read_u64(std::span<const std::byte> bytes, std::size_t at) {
  return read_u32(bytes, at) | static_cast<std::uint64_t>(read_u32(bytes, at + 4)) << 32;
}

// Subtracting after the first test avoids the overflow that at + length could have. With 100
// bytes, at = 90 and length = 16 fail because only 10 remain.
bool fits(std::span<const std::byte> bytes, std::size_t at, std::size_t length) {
  return at <= bytes.size() && length <= bytes.size() - at;
}

// One table record; fails with the error the record earns, checked in file order.
std::expected<Tensor, Error> parse_record(std::span<const std::byte> bytes, std::size_t i) {
  const std::size_t b = kHeaderBytes + kRecordBytes * i;
  if (!fits(bytes, b, 16)) return std::unexpected(Error::of(Error::Kind::Truncated));
  const std::uint64_t hash = read_u64(bytes, b);
  const std::uint32_t dtype = read_u32(bytes, b + 8);
  const std::uint32_t rank = read_u32(bytes, b + 12);
  // A record has four dimension slots; a fifth would be read from the offset field.
  if (rank > 4) return std::unexpected(Error::bad_entry(i));
  if (!fits(bytes, b + 16, 4 * rank) || !fits(bytes, b + 32, 16)) return std::unexpected(Error::of(Error::Kind::Truncated));
  Shape dims(rank);
  for (std::uint32_t d = 0; d < rank; ++d) dims[d] = read_u32(bytes, b + 16 + 4 * d);
  const std::uint64_t offset = read_u64(bytes, b + 32);
  const std::uint64_t length = read_u64(bytes, b + 40);
  std::uint64_t element_bytes = 0;
  if (dtype == 0)
    element_bytes = 4;
  else if (dtype == 1)
    element_bytes = 2;
  else
    return std::unexpected(Error::bad_entry(i));
  // Rank 0 leaves the count at 1, a single value; a zero dimension makes it 0, and then length
  // must be 0 too.
  std::uint64_t count = 1;
  for (const std::uint64_t dim : dims)
    if (__builtin_mul_overflow(count, dim, &count)) return std::unexpected(Error::bad_entry(i));
  std::uint64_t wanted = 0;
  // The stored length must match the shape exactly: dims 3 x 4 of dtype 1 need 12 * 2 = 24 bytes.
  if (__builtin_mul_overflow(count, element_bytes, &wanted) || wanted != length)
    return std::unexpected(Error::bad_entry(i));
  std::uint64_t end = 0;
  // The offset counts from the start of the file. A sum that overflows is a bad entry, one merely
  // past the end a truncated file.
  if (__builtin_add_overflow(offset, length, &end)) return std::unexpected(Error::bad_entry(i));
  if (end > bytes.size()) return std::unexpected(Error::of(Error::Kind::Truncated));

  // Allocated only after the checks above, so count is bounded by the bytes really present.
  Tensor tensor{std::move(dims), std::vector<float>(count), hash};
  for (std::uint64_t e = 0; e < count; ++e) {
    const std::size_t at = offset + e * element_bytes;
    tensor.data[e] = dtype == 0 ? std::bit_cast<float>(read_u32(bytes, at))
                                : widen_half(static_cast<std::uint16_t>(std::to_integer<unsigned>(bytes[at]) |
                                                                         std::to_integer<unsigned>(bytes[at + 1]) << 8));
  }
  return tensor;
}

}  // namespace

// Moves the sign to bit 31, rebiases the exponent from 15 to 127 and shifts the mantissa up by 13,
// which is exact for every finite half. 0x3c00 has exponent 15, which becomes 127, giving 1.0.
float widen_half(std::uint16_t half) {
  const std::uint32_t sign = static_cast<std::uint32_t>(half & 0x8000u) << 16;
  std::uint32_t exponent = (half >> 10) & 0x1fu;
  std::uint32_t mantissa = half & 0x3ffu;
  if (exponent == 0 && mantissa == 0) return std::bit_cast<float>(sign);
  // Infinity and NaN keep an all-ones exponent, and a NaN keeps its payload bits.
  if (exponent == 31) return std::bit_cast<float>(sign | 0x7f800000u | mantissa << 13);
  if (exponent == 0) {
    // Subnormal: normalise until the leading one reaches bit 10, then drop it.
    exponent = 1;
    // Ends because a zero mantissa has already returned. The exponent may wrap below zero, but
    // adding 112 below brings it back: 0x0001 shifts 10 times to exponent -9, then 103, which is
    // 2^-24.
    while ((mantissa & 0x400u) == 0) {
      mantissa <<= 1;
      --exponent;
    }
    mantissa &= 0x3ffu;
  }
  return std::bit_cast<float>(sign | (exponent + 127 - 15) << 23 | mantissa << 13);
}

std::expected<Weights, Error> Weights::parse(std::span<const std::byte> bytes) {
  if (bytes.size() < kHeaderBytes) return std::unexpected(Error::of(Error::Kind::Truncated));
  if (std::memcmp(bytes.data(), "ZQN1", 4) != 0) return std::unexpected(Error::of(Error::Kind::BadMagic));
  const std::uint32_t version = read_u32(bytes, 4);
  if (version != 1) return std::unexpected(Error::bad_version(version));
  const std::uint32_t count = read_u32(bytes, 8);
  if (count > kMaxTensors) return std::unexpected(Error::of(Error::Kind::Truncated));
  Weights weights;
  for (std::size_t i = 0; i < count; ++i) {
    auto tensor = parse_record(bytes, i);
    if (!tensor) return std::unexpected(std::move(tensor.error()));
    weights.tensors_.push_back(std::move(*tensor));
  }
  return weights;
}

std::expected<std::vector<float>, Error> Weights::get(std::string_view name,
                                                      std::span<const std::uint64_t> shape) const {
  const std::uint64_t hash = name_hash(name);
  // Names are not stored, so only the hash is compared; if two records share one, the first in
  // file order is returned.
  const auto found = std::ranges::find(tensors_, hash, &Tensor::hash);
  if (found == tensors_.end()) return std::unexpected(Error::missing(std::string(name)));
  // Rank counts as well as size: a stored {8} does not satisfy a request for {1, 8}.
  if (!std::ranges::equal(found->dims, shape))
    return std::unexpected(Error::shape(std::string(name), Shape(shape.begin(), shape.end()), found->dims));
  // Returns a copy, so the caller's values do not depend on this object's lifetime.
  return found->data;
}

std::string to_string(const Error& error) {
  switch (error.kind) {
    case Error::Kind::Truncated: return "Truncated";
    case Error::Kind::BadMagic: return "BadMagic";
    case Error::Kind::BadVersion: return fmt::format("BadVersion({})", error.version);
    case Error::Kind::BadEntry: return fmt::format("BadEntry({})", error.index);
    case Error::Kind::Missing: return fmt::format("Missing({})", base::debug_quoted(error.name));
    case Error::Kind::Shape:
      // Doubled braces are fmt's escape for literal ones.
      return fmt::format("Shape {{ name: {}, want: [{}], got: [{}] }}", base::debug_quoted(error.name),
                         fmt::join(error.want, ", "), fmt::join(error.got, ", "));
  }
  return "Truncated";
}

}  // namespace tinynet::format
