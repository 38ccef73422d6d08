#pragma once
// How a scene item reads for the scene show: which item is the host camera,
// its background treatment, the scene's follow settings, a widget's pixel
// size and the key that identifies an item's part across rebuilds.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vision/follow/settings.hpp"
#include "scenes/scene.hpp"

namespace player::scene {

using Follow = vision::follow::Follow;

enum class BgMode : std::uint8_t { Room = 0, Cut = 1, Green = 2 };

struct PixelSize {
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  bool operator==(const PixelSize&) const = default;
};

// Visible parts one show draws at most.
inline constexpr std::size_t kMaxVisibleParts = 24;

bool is_widget_kind(std::string_view kind);
// Kinds whose picture comes from a scene input.
bool is_input_kind(std::string_view kind);

// A visible camera item without a named source whose "host" or "cutout" is true.
bool is_host(const scenes::Item& item);
// "bg" first ("cut", "green", "room"), then "cutout", then a boolean "green".
BgMode bg(const scenes::Item& item);
// A visible camera item with "follow" true: its "followSet" (or the defaults), on and clamped.
std::optional<Follow> item_follow(const scenes::Item& item);
// The first item that gives follow settings.
std::optional<Follow> scene_follow(std::span<const scenes::Item> items);
// w x 1080 by h x 1920 (the output), rounded, within 8..1080 x 8..1920.
PixelSize widget_size(const scenes::Item& item);
// id|kind|compact props: equal for items that show the same thing.
std::string part_key(const scenes::Item& item);

}  // namespace player::scene
