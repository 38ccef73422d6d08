/*
 * Serialises named tensors into one ZQN1 byte buffer: a 16-byte header, one 48-byte record per
 * tensor, then the data regions on 64-byte boundaries. write_zqn1 goes over the tensors twice,
 * first to check them and fix each region's offset, then to fill a buffer of the final size
 * through put_u32 and put_u64. Numbers go out low byte first whatever the host's order, and F16
 * data passes through narrow_half.
 */
#include "tinynet/zqn1_writer.hpp"

#include <fmt/format.h>

#include <bit>
#include <cstring>
#include <functional>
#include <numeric>

#include "base/panic.hpp"

namespace tinynet::format {
namespace {

constexpr std::size_t kAlign = 64;

std::size_t round_up(std::size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }

void put_u32(std::vector<std::byte>& file, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) file[at + i] = static_cast<std::byte>(value >> (8 * i));
}

void put_u64(std::vector<std::byte>& file, std::size_t at, std::uint64_t value) {
  put_u32(file, at, static_cast<std::uint32_t>(value));
  put_u32(file, at + 4, static_cast<std::uint32_t>(value >> 32));
}

// A record has room for four dims. No dims at all multiply to 1, so a scalar must hold one value.
std::size_t element_count(const NamedTensor& tensor) {
  if (tensor.dims.size() > 4) base::panic(fmt::format("tensor {} has {} dims", tensor.name, tensor.dims.size()));
  const std::uint64_t count = std::accumulate(tensor.dims.begin(), tensor.dims.end(), std::uint64_t{1},
                                              std::multiplies<>());
  if (count != tensor.data.size())
    base::panic(fmt::format("tensor {} holds {} values for {} elements", tensor.name, tensor.data.size(), count));
  return count;
}

}  // namespace

// Rounds to the nearest half, ties to even, by shifting the 24-bit significand and looking at the
// bits dropped. For 1 + 3 * 2^-11, full is 0x803000 and shift is 13: kept is 0x401, rest is
// exactly half_way, and the odd kept rises to 0x402, which gives 0x3C02.
std::uint16_t narrow_half(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const auto sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000u);
  const std::uint32_t exponent = (bits >> 23) & 0xffu;
  const std::uint32_t mantissa = bits & 0x7fffffu;
  // The 0x200 bit keeps a NaN whose top ten mantissa bits are zero from turning into infinity.
  if (exponent == 0xff) return sign | 0x7c00u | (mantissa != 0 ? 0x200u | (mantissa >> 13) : 0u);
  const int rebased = static_cast<int>(exponent) - 127 + 15;
  if (rebased >= 31) return sign | 0x7c00u;
  // Keep the implicit one and shift it into place; subnormal results shift further.
  const std::uint32_t full = mantissa | (exponent != 0 ? 0x800000u : 0u);
  const int shift = rebased >= 1 ? 13 : 13 + 1 - rebased;
  // Values below 2^-25, half the smallest subnormal, round to a signed zero; returning here also
  // keeps the shift counts below 32.
  if (shift > 24) return sign;
  std::uint32_t kept = full >> shift;
  const std::uint32_t rest = full & ((1u << shift) - 1);
  const std::uint32_t half_way = 1u << (shift - 1);
  if (rest > half_way || (rest == half_way && (kept & 1u) != 0)) ++kept;  // may carry into the exponent
  // A normal value's implicit one (bit 10) is replaced by its exponent; a
  // carry out of the mantissa raises the exponent, up to infinity.
  if (rebased >= 1) return static_cast<std::uint16_t>(sign | ((static_cast<std::uint32_t>(rebased) << 10) + kept - 0x400u));
  return static_cast<std::uint16_t>(sign | kept);
}

std::vector<std::byte> write_zqn1(std::span<const NamedTensor> tensors, Dtype dtype) {
  const std::size_t element_bytes = dtype == Dtype::F32 ? 4 : 2;
  std::size_t end = round_up(16 + 48 * tensors.size());
  std::vector<std::size_t> offsets;
  for (const NamedTensor& tensor : tensors) {
    offsets.push_back(end);
    end = round_up(end + element_count(tensor) * element_bytes);
  }
  // Zero-filled, so the header's last four bytes and the gaps between regions need no write.
  std::vector<std::byte> file(end);
  std::memcpy(file.data(), "ZQN1", 4);
  put_u32(file, 4, 1);
  put_u32(file, 8, static_cast<std::uint32_t>(tensors.size()));
  for (std::size_t i = 0; i < tensors.size(); ++i) {
    const NamedTensor& tensor = tensors[i];
    const std::size_t record = 16 + 48 * i;
    put_u64(file, record, name_hash(tensor.name));
    put_u32(file, record + 8, static_cast<std::uint32_t>(dtype));
    put_u32(file, record + 12, static_cast<std::uint32_t>(tensor.dims.size()));
    for (std::size_t d = 0; d < 4; ++d)
      put_u32(file, record + 16 + 4 * d, d < tensor.dims.size() ? static_cast<std::uint32_t>(tensor.dims[d]) : 1);
    put_u64(file, record + 32, offsets[i]);
    // The length is the region's own size, without the padding up to the next boundary.
    put_u64(file, record + 40, tensor.data.size() * element_bytes);
    for (std::size_t e = 0; e < tensor.data.size(); ++e) {
      const std::size_t at = offsets[i] + e * element_bytes;
      if (dtype == Dtype::F32)
        put_u32(file, at, std::bit_cast<std::uint32_t>(tensor.data[e]));
      else {
        const std::uint16_t half = narrow_half(tensor.data[e]);
        file[at] = static_cast<std::byte>(half);
        file[at + 1] = static_cast<std::byte>(half >> 8);
      }
    }
  }
  return file;
}

}  // namespace tinynet::format
