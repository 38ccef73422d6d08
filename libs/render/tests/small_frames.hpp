#pragma once
// What the small frame tests draw: a ball model painted one colour, and a
// song at 120 bpm (a beat every half second) that each test makes as loud as
// it needs.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/music_frame.hpp"
#include "test_support/gltf_ball.hpp"
#include "test_support/png_file.hpp"

namespace small_frames {

// A 16 x 16 picture of one colour.
inline std::vector<std::uint8_t> solid_png(std::array<std::uint8_t, 3> rgb) {
  std::vector<std::uint8_t> rows;
  for (int i = 0; i < 16 * 16; ++i) rows.insert(rows.end(), rgb.begin(), rgb.end());
  return test_support::encode_png({16, 16, PNG_COLOR_TYPE_RGB, 8, std::move(rows)});
}

// A ball of 24 rings and 32 segments in that colour.
inline void write_ball(const std::filesystem::path& path, std::array<std::uint8_t, 3> rgb) {
  test_support::gltf::Document doc;
  doc.image(solid_png(rgb));
  const std::string members = test_support::gltf::ball(doc, 24, 32);
  test_support::gltf::write(path, doc.glb(members));
}

// Silence at 120 bpm, `t` seconds in.
inline core::features::MusicFrame quiet_song_at(float t) {
  core::features::MusicFrame m;
  m.time_s = t;
  m.tempo_bpm = 120.0f;
  m.beat = 2.0f * t;
  m.bar = m.beat / 4.0f;
  return m;
}

}  // namespace small_frames
