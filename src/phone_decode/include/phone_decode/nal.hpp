#pragma once
// Splitting an Annex B byte stream into its NAL units.
#include <cstdint>
#include <span>
#include <vector>

namespace phone_decode {

// Every NAL unit after a 00 00 01 start code (a 4-byte start code is found by
// its last three bytes), up to the next start code or the end, trailing zero
// bytes removed; units that are all zero are left out.
std::vector<std::span<const std::uint8_t>> split_nal(std::span<const std::uint8_t> data);

inline std::uint8_t nal_type(std::span<const std::uint8_t> nal) { return nal.front() & 0x1F; }

}  // namespace phone_decode
