#include "support/photo_mime.hpp"

#include <algorithm>
#include <array>

namespace support {
namespace {

template <std::size_t N>
bool starts_with(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& prefix, std::size_t at = 0) {
  return bytes.size() >= at + N && std::equal(prefix.begin(), prefix.end(), bytes.begin() + at);
}

constexpr std::array<std::uint8_t, 8> kPng = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::array<std::uint8_t, 3> kJpeg = {0xFF, 0xD8, 0xFF};
constexpr std::array<std::uint8_t, 4> kRiff = {'R', 'I', 'F', 'F'};
constexpr std::array<std::uint8_t, 4> kWebp = {'W', 'E', 'B', 'P'};
constexpr std::array<std::uint8_t, 6> kGif87 = {'G', 'I', 'F', '8', '7', 'a'};
constexpr std::array<std::uint8_t, 6> kGif89 = {'G', 'I', 'F', '8', '9', 'a'};

}  // namespace

std::optional<std::string_view> photo_mime(std::span<const std::uint8_t> bytes) {
  if (starts_with(bytes, kPng)) return "image/png";
  if (starts_with(bytes, kJpeg)) return "image/jpeg";
  if (bytes.size() >= 12 && starts_with(bytes, kRiff) && starts_with(bytes, kWebp, 8)) return "image/webp";
  if (starts_with(bytes, kGif87) || starts_with(bytes, kGif89)) return "image/gif";
  return std::nullopt;
}

}  // namespace support
