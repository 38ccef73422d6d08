#pragma once
// Fetching one picture link on a picture cache's worker thread: sample
// portraits, local gift pictures and https downloads through curl.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace renderer::battle3d {

// Largest download or local picture file, in bytes.
inline constexpr std::size_t kLargestPictureFile = 4194304;
inline constexpr const char* kCurlProgram = "/usr/bin/curl";

// `size` x `size` x 4 bytes of RGBA for `link`, or nothing.
std::optional<std::vector<std::uint8_t>> fetch_picture(const std::string& link, std::uint32_t size);
inline std::optional<std::vector<std::uint8_t>> fetch_battle_picture(const std::string& link) {
  return fetch_picture(link, 224);
}
inline std::optional<std::vector<std::uint8_t>> fetch_overlay_picture(const std::string& link) {
  return fetch_picture(link, 512);
}

// The body of an https `link` as `curl` (a program path) writes it: https
// only, no redirects, at most 15 s and 4,194,304 bytes. Nothing when the
// program cannot start, fails, or writes more; a program still writing past
// the limit is killed.
std::optional<std::vector<std::uint8_t>> download(const std::string& curl, const std::string& link);

}  // namespace renderer::battle3d
