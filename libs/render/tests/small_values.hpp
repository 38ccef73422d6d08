#pragma once
// Small values and helpers that several render tests build their cases from.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "render/detail/cine/worlds/pass.hpp"

namespace render_test {

// A world palette whose slot s is (s, 0.5, 0.25), so that a colour tells its slot.
inline const render::cine::worlds::Palette kSlotPalette = [](std::size_t slot) {
  return std::array<float, 3>{static_cast<float>(slot), 0.5f, 0.25f};
};

// Degrees in a radian.
inline constexpr float kDegrees = 57.29578f;

// The ring and spark instances that lead every wire instance list.
inline constexpr std::size_t kRingsAndSparks = 192 + 96;

// The three corners of a right triangle in the z = 0 plane, as a glTF position list.
inline const std::vector<float> kTriangle{0, 0, 0, 1, 0, 0, 0, 1, 0};

// Writes `bytes` as the whole file at `path`.
inline void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace render_test
