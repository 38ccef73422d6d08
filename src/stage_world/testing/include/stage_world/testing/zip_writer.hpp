#pragma once
// Zip files made in test code: each entry's fields can be bent to build the
// damaged and hostile packages the installer has to refuse.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace stage_world::testing {

struct ZipEntry {
  std::string name;
  std::string data;  // uncompressed
  bool deflate = true;
  std::uint16_t flags = 0;
  std::optional<std::uint16_t> method;           // replaces 8 / 0
  std::optional<std::uint32_t> unix_mode;        // the upper half of the external attributes
  std::optional<std::uint32_t> crc;              // replaces the real CRC-32
  std::optional<std::uint32_t> size;             // replaces the real uncompressed size
  std::optional<std::string> stored;             // replaces the compressed data
};

struct Zip {
  std::vector<ZipEntry> entries;
  std::string comment;
};

std::string zip(const Zip& zip);
// A package of `entries` beside a small top-level scene.json.
std::string with_scene(std::vector<ZipEntry> entries);
std::string deflated(const std::string& data);

}  // namespace stage_world::testing
