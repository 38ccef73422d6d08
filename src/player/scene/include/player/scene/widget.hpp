#pragma once
// An on-camera widget's picture: what it shows now (its content signature,
// from the live-event tally and the clock) drawn through the stage overlay's
// renderer at the widget's pixel size, redrawn only when that changes or a
// missing gift picture is due for another try.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "json/value.hpp"
#include "player/scene/feed.hpp"
#include "player/scene/items.hpp"
#include "stage_overlay/draw/image.hpp"

namespace player::scene {

using Instant = std::chrono::steady_clock::time_point;

// Decoded gift pictures by gift id; owned by the scene show.
using GiftPictures = std::map<std::uint64_t, stage_overlay::draw::Image>;

inline constexpr std::chrono::seconds kGiftRetry{2};

// The goal bar of "goal", "likes" and "followers".
struct Bar {
  std::string label;
  std::uint64_t count = 0;
  std::optional<std::uint64_t> target;
};

// The goal a bar shows: its target, or without one (or 0) the next step of
// 1, 2, 5, 10, 20, 50, ... above the count (1 for a count of 0).
std::uint64_t shown_target(const Bar& bar);
// "HH:MM" of the UTC time of day, from ms since the epoch (before it counts as 0).
std::string clock_text(std::int64_t unix_ms);

class Widget {
 public:
  Widget(std::string kind, json::Object props, PixelSize size);

  // Draws the picture again when the content changed or a retry is due.
  // `tally` is locked by the caller. True when `raster` was redrawn.
  bool refresh(const Feed& tally, GiftPictures& pictures, Instant now);
  std::optional<Bar> bar(const Feed& tally) const;
  std::string signature(const Feed& tally) const;

  const std::string& kind() const { return kind_; }
  PixelSize size() const { return size_; }
  // A new size forgets the drawn content.
  void set_size(PixelSize size);
  // The next refresh draws again.
  void forget_drawn() { drawn_.reset(); }
  // size().w x size().h straight-alpha BGRA pixels; empty until first drawn.
  const std::vector<std::uint8_t>& raster() const { return raster_; }

 private:
  std::string kind_;
  json::Object props_;
  std::vector<std::uint8_t> raster_;
  std::optional<std::string> drawn_;
  std::optional<Instant> retry_at_;
  PixelSize size_;
};

}  // namespace player::scene
