// Mip chains built in linear light: sRGB texels are linearised, averaged and
// re-encoded, so sRGB textures do not darken as they shrink.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "render/detail/models/upload.hpp"

namespace render::models {
namespace {

struct Texel {
  std::array<float, 4> c{};
};

std::array<float, 256> decode_table(bool srgb) {
  std::array<float, 256> table{};
  for (int v = 0; v < 256; ++v) {
    float x = static_cast<float>(v) / 255.0f;
    if (srgb) x = x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
    table[v] = x;
  }
  return table;
}

// std::clamp taken by value: its reference arguments put the bounds on the
// stack, which the address sanitizer guards anew for each of the chain's texels.
float clamped(float x, float lo, float hi) { return x < lo ? lo : hi < x ? hi : x; }

std::uint8_t to_byte(float x) {
  return static_cast<std::uint8_t>(clamped(clamped(x, 0.0f, 1.0f) * 255.0f + 0.5f, 0.0f, 255.0f));
}

float encode_srgb(float x) { return x <= 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f; }

MipLevel encode(std::uint32_t width, std::uint32_t height, const std::vector<Texel>& texels, bool srgb) {
  MipLevel level{width, height, std::vector<std::uint8_t>(texels.size() * 4)};
  std::uint8_t* out = level.rgba.data();
  for (const auto& t : texels) {
    for (int ch = 0; ch < 3; ++ch) *out++ = to_byte(srgb ? encode_srgb(t.c[ch]) : t.c[ch]);
    *out++ = to_byte(t.c[3]);
  }
  return level;
}

// Each texel of the next level averages a 2 x 2 block; odd sizes repeat the
// last column or row.
std::vector<Texel> halve(std::uint32_t w, std::uint32_t h, const std::vector<Texel>& src, std::uint32_t nw,
                         std::uint32_t nh) {
  std::vector<Texel> out(std::size_t{nw} * nh);
  for (std::uint32_t y = 0; y < nh; ++y) {
    const std::uint32_t y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
    for (std::uint32_t x = 0; x < nw; ++x) {
      const std::uint32_t x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
      auto& t = out[std::size_t{y} * nw + x];
      for (int ch = 0; ch < 4; ++ch) {
        t.c[ch] = 0.25f * (src[std::size_t{y0} * w + x0].c[ch] + src[std::size_t{y0} * w + x1].c[ch] +
                           src[std::size_t{y1} * w + x0].c[ch] + src[std::size_t{y1} * w + x1].c[ch]);
      }
    }
  }
  return out;
}

}  // namespace

std::vector<MipLevel> build_mip_chain(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba,
                                      bool srgb) {
  if (width == 0 || height == 0 || rgba.size() != std::size_t{width} * height * 4) return {};
  const auto table = decode_table(srgb);
  std::vector<Texel> texels(std::size_t{width} * height);
  for (std::size_t i = 0; i < texels.size(); ++i) {
    for (int ch = 0; ch < 3; ++ch) texels[i].c[ch] = table[rgba[i * 4 + ch]];
    texels[i].c[3] = static_cast<float>(rgba[i * 4 + 3]) / 255.0f;  // alpha is never linearised
  }
  const auto levels = static_cast<std::uint32_t>(std::bit_width(std::max(width, height)));
  std::vector<MipLevel> chain;
  chain.reserve(levels);
  std::uint32_t w = width, h = height;
  for (std::uint32_t i = 0; i < levels; ++i) {
    chain.push_back(encode(w, h, texels, srgb));
    if (i + 1 == levels) break;
    const std::uint32_t nw = std::max(w / 2, 1u), nh = std::max(h / 2, 1u);
    texels = halve(w, h, texels, nw, nh);
    w = nw;
    h = nh;
  }
  return chain;
}

}  // namespace render::models
