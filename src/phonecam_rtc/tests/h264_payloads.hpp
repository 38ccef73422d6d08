#pragma once
// Small H.264 RTP payloads for the reorder stage's and the readers' tests:
// NAL units of a few bytes, and the aggregates and fragments that carry them.
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace phonecam_rtc::test {

using Bytes = std::vector<std::uint8_t>;

inline const Bytes kSps{0x67, 0x42, 0xC0, 0x1E};
inline const Bytes kPps{0x68, 0xCE, 0x3C, 0x80};
inline const Bytes kIdr{0x65, 0x88, 0x84, 0x21};
inline const Bytes kSlice{0x41, 0x9A, 0x02, 0x03};

// A STAP-A aggregate of `units`.
inline Bytes stap_a(std::initializer_list<Bytes> units) {
  Bytes out{0x78};
  for (const auto& unit : units) {
    out.push_back(static_cast<std::uint8_t>(unit.size() >> 8));
    out.push_back(static_cast<std::uint8_t>(unit.size()));
    out.insert(out.end(), unit.begin(), unit.end());
  }
  return out;
}

// A FU-A fragment of an IDR with the given piece of its body.
inline Bytes fu_a(bool start, bool end, Bytes body) {
  Bytes out{0x7C, static_cast<std::uint8_t>((start ? 0x80 : 0) | (end ? 0x40 : 0) | 5)};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A key access unit in one packet: SPS, PPS and IDR.
inline Bytes key_unit() { return stap_a({kSps, kPps, kIdr}); }

// Annex B of `units`, as the stage releases them.
inline Bytes annex_b(std::initializer_list<Bytes> units) {
  Bytes out;
  for (const auto& unit : units) {
    out.insert(out.end(), {0, 0, 0, 1});
    out.insert(out.end(), unit.begin(), unit.end());
  }
  return out;
}

}  // namespace phonecam_rtc::test
