#pragma once
// A layer entry read as its record, failing with the JSON reader's message.
#include <cstddef>
#include <expected>
#include <string>

#include "json/read.hpp"
#include "player/roomfx/raw.hpp"

namespace player::roomfx {

template <typename Raw>
std::expected<Raw, std::string> read_entry(const json::Value& entry) {
  auto record = json::read<Raw>(entry);
  if (!record) return std::unexpected(std::move(record.error().message));
  return std::move(*record);
}

// The most lines a look draws, in one layer and in all of them together.
inline constexpr std::size_t kMaxLines = 16;

// Inclusive range check; NaN and infinities out of any finite range fail it.
inline bool within(float v, float low, float high) { return v >= low && v <= high; }

}  // namespace player::roomfx
