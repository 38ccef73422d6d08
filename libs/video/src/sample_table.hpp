#pragma once
// The sample table of a video track's `stbl`: every sample in decode order
// (chunk by chunk) with its offset, size, presentation time, duration and
// sync flag. Any failure is "malformed sample table".
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "boxes.hpp"
#include "ticks.hpp"
#include "video/mp4.hpp"

namespace video::mp4 {

struct TableTimes {
  std::uint32_t media_timescale = 1;  // not 0
  Int128 shift = 0;                   // edit-list shift in 100 ns units
};

// `file_length` bounds the samples a constant sample size can claim, and no
// track's samples take more memory than a `moov` of `kMaxMoovBytes`.
std::expected<std::vector<Sample>, std::string> read_sample_table(Bytes stbl, TableTimes times,
                                                                  std::uint64_t file_length);

}  // namespace video::mp4
