#pragma once
// The stage cast's files as the tests write them: heroes and dance packs
// written to disk, and a character assets folder laid out as the stage
// finds it.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "character/testing/stage_cast.hpp"

namespace character::testing {

inline void write_file_bytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A cast member of 64 bones; `points` points spread over a grid inside its bounds.
inline CharacterSource hero_source(float height, std::size_t points) {
  CharacterSource source = cast_member(height, 0.1f);
  if (points == 0) return source;
  source.points.clear();
  for (std::size_t i = 0; i < points; ++i) {
    source.points.push_back({.q = {static_cast<std::uint16_t>(i * 7919 % 65536),
                                   static_cast<std::uint16_t>(i * 104729 % 65536),
                                   static_cast<std::uint16_t>(i * 1299709 % 65536)},
                             .joints = {static_cast<std::uint8_t>(i % 64), 0, 0, 0}});
  }
  source.min = {-0.4f, 0.0f, -0.2f};
  source.max = {0.4f, height, 0.2f};
  return source;
}

// A pack on the cast's 64 bones: `takes` takes of `frames` frames.
inline PackFile stage_dance_pack(std::size_t takes, std::uint32_t frames) {
  std::vector<std::uint8_t> animated(stage_bones);
  for (std::uint8_t b = 0; b < stage_bones; ++b) animated[b] = b;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> table;
  for (std::size_t t = 0; t < takes; ++t) table.emplace_back(frames, frames / 25);
  PackFile file = pack_file(stage_bones, table, 2, animated);
  file.hip_height = 0.9f;
  return file;
}

// "assets/characters" under `root` with the three heroes and the dance pack.
inline std::filesystem::path write_character_assets(const std::filesystem::path& root, std::size_t points,
                                                    const PackFile& dance) {
  const std::filesystem::path assets = root / "assets/characters";
  const float heights[] = {1.7f, 1.85f, 1.6f};
  const char* names[] = {"dancer-f1", "dancer-m1", "dancer-f2"};
  for (std::size_t i = 0; i < 3; ++i) {
    write_file_bytes(assets / (std::string("heroes/") + names[i] + ".gkch"),
                character_file(hero_source(heights[i], points)).bytes());
  }
  write_file_bytes(assets / "dance/dance-app.gkdl", dance.bytes());
  return assets;
}

}  // namespace character::testing
