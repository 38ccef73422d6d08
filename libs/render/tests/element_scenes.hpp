#pragma once
// Scene documents for the element build's tests, read by the scene reader
// from small JSON texts, as a world package's scene would be.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/scene.hpp"
#include "json/read.hpp"

namespace element_scenes {

// A scene of `elements` (the JSON list's items, comma-separated) with a
// five-colour palette and `seed`.
inline core::scene::Scene scene_of(std::string_view elements, std::uint64_t seed = 7) {
  const std::string text = R"({"name": "t", "seed": )" + std::to_string(seed) +
                           R"(, "palette": ["#000000", "#ff0000", "#00ff00", "#0000ff", "#ffffff"], "elements": [)" +
                           std::string(elements) + "]}";
  auto scene = core::scene::read_scene(text);
  EXPECT_TRUE(scene) << scene.error().message << "\n" << text;
  return scene ? *scene : core::scene::Scene{};
}

// One record of type `T` read from its JSON text.
template <class T>
T record_of(std::string_view text) {
  auto record = json::read<T>(text);
  EXPECT_TRUE(record) << record.error().message << "\n" << text;
  return record ? *record : T{};
}

// `text` repeated `n` times, comma-separated.
inline std::string repeated(std::string_view text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? ", " : "") + std::string(text);
  return out;
}

}  // namespace element_scenes
