#pragma once
// Layouts, elements and battles for tests of whole overlay frames, with
// fresh per-thread caches for each test.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "stage_overlay/battle.hpp"
#include "stage_overlay/documents.hpp"
#include "stage_overlay/elements/built.hpp"
#include "stage_overlay/layer.hpp"

namespace stage_overlay::testing {

// A present-day wall clock, in ms since the Unix epoch.
inline constexpr std::uint64_t kClock = 1'700'000'000'000;

inline model::Element element(model::Kind kind, float x = 0.1f, float y = 0.1f, float w = 0.8f, float h = 0.2f) {
  model::Element e;
  e.id = std::string(kind.name());
  e.kind = kind;
  e.x = x, e.y = y, e.w = w, e.h = h;
  e.visible = true;
  e.color = "#ffffff";
  return e;
}

inline model::OverlayLayout layout(std::uint32_t w, std::uint32_t h, std::vector<model::Element> elements) {
  model::OverlayLayout l;
  l.v = 1;
  l.canvas.w = w;
  l.canvas.h = h;
  l.elements = std::move(elements);
  return l;
}

// The default camera layout on a small canvas.
model::OverlayLayout camera_layout(std::uint32_t w, std::uint32_t h);

inline model::Gift gift(double diamonds, std::optional<double> at_ms) {
  model::Gift g;
  g.user = "Nova";
  g.gift_name = "Rose";
  g.diamonds = diamonds;
  g.at_ms = at_ms;
  return g;
}

// Empty layer and picture caches, as a new rendering thread has.
inline void clear_caches() {
  layer::CACHE.clear();
  layer::BUSY = false;
  elements::AURA.reset(), elements::PICTURE.reset(), elements::MASK.reset(), elements::CREDIT.reset();
}

class FreshCaches : public ::testing::Test {
 protected:
  void SetUp() override { clear_caches(); }
  void TearDown() override { clear_caches(); }
};

// The test output folder (ZZ_TEST_OUTPUT, else the temporary folder) / name.
std::filesystem::path output_folder(const std::string& name);
// Writes a premultiplied picture as a PNG file, for a person to look at.
void write_png(const std::filesystem::path& file, std::uint32_t w, std::uint32_t h,
               const std::vector<std::uint8_t>& premultiplied);

}  // namespace stage_overlay::testing
