/*
 * Each round scans the whole table for the lowest last_use among entries that are not loading and
 * erases that one, so the caller's iterators to it become invalid.
 */
#include "player/pictures/cache_table.hpp"

namespace player::pictures {

void trim(CacheTable& table) {
  while (table.size() > kCacheEntries) {
    auto oldest = table.end();
    for (auto it = table.begin(); it != table.end(); ++it) {
      if (std::holds_alternative<Loading>(it->second.slot)) continue;
      if (oldest == table.end() || it->second.last_use < oldest->second.last_use) oldest = it;
    }
    if (oldest == table.end()) return;  // only running fetches are left
    table.erase(oldest);
  }
}

}  // namespace player::pictures
