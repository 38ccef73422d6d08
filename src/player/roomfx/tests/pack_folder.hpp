#pragma once
// Pack folders written at test time.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "test_support/temp_dir.hpp"

namespace player::roomfx::test {

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// pack.json of a one-second pack with these layers (JSON array items) and
// any further top-level keys.
inline std::string pack_json(std::string_view layers, std::string_view more = "") {
  return std::string(R"({"v":1,"id":"glow","ms":1000,)") + std::string(more) + R"("layers":[)" + std::string(layers) +
         "]}";
}

// A Cube LUT of size 2 whose rows all hold `row`.
inline std::string cube2(std::string_view row = "0 0.5 1") {
  std::string text = "LUT_3D_SIZE 2\n";
  for (int i = 0; i < 8; ++i) text += std::string(row) + "\n";
  return text;
}

}  // namespace player::roomfx::test
