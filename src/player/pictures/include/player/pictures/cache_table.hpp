#pragma once
// The table of the picture cache and its size bound. The cache owns the table
// and its lock; `trim` runs with that lock held.
#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <variant>

#include "stage_overlay/draw/image.hpp"

namespace player::pictures {

struct Ready {
  stage_overlay::draw::Image image;  // shares its pixels with every other copy
};
struct Loading {
  std::uint32_t failures = 0;  // of the loads before this one
};
struct Failed {
  std::uint32_t attempts = 0;
  std::chrono::steady_clock::time_point at;
};
using Slot = std::variant<Loading, Ready, Failed>;  // a new entry is loading

struct CacheEntry {
  std::uint64_t last_use = 0;  // the cache's use counter when the entry was last touched
  Slot slot;
};

// Key: a picture address or a file path.
using CacheTable = std::unordered_map<std::string, CacheEntry>;

inline constexpr std::size_t kCacheEntries = 64;

// Removes the least recently used entries that are not loading until at most
// kCacheEntries remain; entries that are loading are never removed, so the
// table stays larger when only they are left.
void trim(CacheTable& table);

}  // namespace player::pictures
