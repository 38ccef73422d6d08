#pragma once
// The photographs of tests/data as RGB bytes, for the tests of the trained
// nets here and of the studio's person cut-out.
#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "picture_decode/png.hpp"

namespace tinynet_weights::testing {

struct Photo {
  std::size_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // rows top to bottom, no gaps
};

inline Photo photo(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::uint8_t> rgba;
  const auto layout = picture_decode::png::decode(
      png, {.steps = picture_decode::png::Steps::ExpandRgba},
      [&](const picture_decode::png::Layout& l) -> std::expected<std::span<std::uint8_t>, std::string> {
        rgba.resize(l.row_bytes * l.height);
        return std::span(rgba);
      });
  EXPECT_TRUE(layout.has_value()) << file << ": " << (layout ? "" : layout.error());
  Photo out;
  if (!layout) return out;
  out.width = layout->width;
  out.height = layout->height;
  for (std::size_t i = 0; i < rgba.size(); i += 4) out.rgb.insert(out.rgb.end(), &rgba[i], &rgba[i + 3]);
  return out;
}

}  // namespace tinynet_weights::testing
