#pragma once
// Stills of the camera output kept as picture files where the user keeps
// pictures, each under a name of its own.
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>

#include "api/api_error.hpp"

namespace player_engine {

// The largest still taken in: a 1080 x 1920 JPEG is a few hundred kilobytes.
inline constexpr std::size_t kStillMaxBytes = 16 * 1024 * 1024;

// "<the user's pictures folder>/Zarnell Zovuzo".
std::filesystem::path stills_folder();

// Writes `jpeg` to a new file in `folder` (made when missing) named by the
// local time `taken` ("still-YYYY-MM-DD-HHMMSS.jpg", with "-2", "-3", ... when
// that name is taken) and gives its path; never writes over a file or through
// a link. "still_failed" when the bytes are no JPEG picture or the file
// cannot be written.
std::expected<std::filesystem::path, api::ApiError> save_still(const std::filesystem::path& folder,
                                                               std::span<const std::uint8_t> jpeg,
                                                               std::chrono::system_clock::time_point taken);

}  // namespace player_engine
