#pragma once
// Built-in sample portraits: a picture link "sample:N" (N from 1 to 12) names
// a head-and-shoulders figure drawn here, so sample people show a face
// without any image file.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace stage_overlay::sample {

inline constexpr unsigned kSamples = 12;
inline constexpr std::int32_t kLargestPhoto = 1024;

// N of "sample:N" with N an unsigned decimal (an optional "+", then digits
// only) from 1 to 12; nothing for any other text.
std::optional<unsigned> sample_number(std::string_view link);

// The portrait of a sample link, size × size opaque RGBA pixels (rows top to
// bottom); nothing for another link or a size outside 1..1024.
std::optional<std::vector<std::uint8_t>> sample_photo(std::string_view link, std::int32_t size);

}  // namespace stage_overlay::sample
