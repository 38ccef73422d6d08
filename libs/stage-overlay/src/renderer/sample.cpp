// Sample portraits: a few soft-edged circles and ellipses over a background
// that brightens downwards, coloured by the sample's number so that twelve
// sample people look different. Drawn per pixel straight into the result.
#include "stage_overlay/sample.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace stage_overlay::sample {
namespace {

using Colour = std::array<float, 3>;

constexpr std::array<Colour, 6> kBackgrounds{
    {{40, 60, 150}, {150, 40, 60}, {30, 120, 90}, {120, 90, 30}, {90, 30, 120}, {20, 100, 130}}};
constexpr std::array<Colour, 4> kFaces{{{240, 215, 190}, {210, 170, 130}, {160, 115, 80}, {110, 75, 50}}};
constexpr std::array<Colour, 3> kHair{{{40, 28, 20}, {200, 160, 90}, {20, 20, 24}}};
constexpr std::array<Colour, 4> kBodies{{{230, 230, 235}, {240, 120, 60}, {60, 70, 90}, {200, 60, 120}}};
constexpr Colour kEye{30, 25, 25};

constexpr std::string_view kPrefix = "sample:";

// How much of a shape of `radius` covers a point `distance` from its centre:
// an edge about one design unit soft.
float coverage(float radius, float distance) { return std::clamp(radius - distance + 0.5f, 0.0f, 1.0f); }

}  // namespace

std::optional<unsigned> sample_number(std::string_view link) {
  if (!link.starts_with(kPrefix)) return std::nullopt;
  std::string_view digits = link.substr(kPrefix.size());
  if (digits.starts_with('+')) digits.remove_prefix(1);
  // from_chars alone would take a sign or stop early; only digits to the end count.
  std::uint64_t n = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  if (n < 1 || n > kSamples) return std::nullopt;
  return static_cast<unsigned>(n);
}

std::optional<std::vector<std::uint8_t>> sample_photo(std::string_view link, std::int32_t size) {
  const auto number = sample_number(link);
  if (!number || size < 1 || size > kLargestPhoto) return std::nullopt;
  const unsigned i = *number - 1;
  const Colour& background = kBackgrounds[i % 6];
  const Colour& face = kFaces[i % 4];
  const Colour& hair = kHair[i % 3];
  const Colour& body = kBodies[(i / 2) % 4];

  const auto side = static_cast<std::size_t>(size);
  std::vector<std::uint8_t> rgba(side * side * 4);
  const float k = 100.0f / static_cast<float>(size);  // design units per pixel
  std::uint8_t* out = rgba.data();
  for (std::size_t py = 0; py < side; ++py) {
    const float y = (static_cast<float>(py) + 0.5f) * k;
    for (std::size_t px = 0; px < side; ++px) {
      const float x = (static_cast<float>(px) + 0.5f) * k;
      const float on_body = coverage(34, std::hypot(x - 50, (y - 108) * 1.1f));
      const float on_head = coverage(22, std::hypot(x - 50, y - 36));
      const float on_face = coverage(18, std::hypot(x - 50, (y - 42) * 0.85f));
      const float on_eye = coverage(1.8f, std::min(std::hypot(x - 43, y - 42), std::hypot(x - 57, y - 42)));
      for (std::size_t c = 0; c < 3; ++c) {
        float v = background[c] + y / 2;
        v += (body[c] - v) * on_body;
        v += (hair[c] - v) * on_head;
        v += (face[c] - v) * on_face;
        v += (kEye[c] - v) * on_eye;
        *out++ = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
      }
      *out++ = 255;
    }
  }
  return rgba;
}

}  // namespace stage_overlay::sample
