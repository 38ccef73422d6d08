#pragma once
// A cache of blurred backdrop images: at most four small images, keyed by the
// picture's identity and the small size, under one lock. A hit moves the
// entry to the newest place; a new entry drops the oldest. The painter that
// draws the classic screen keeps one; each test makes its own.
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <vector>

#include "stage_overlay/draw/image.hpp"

namespace stage_overlay::classic {

struct BlurKey {
  std::uint64_t picture = 0;  // draw::Image::id
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const BlurKey&, const BlurKey&) = default;
};

class BlurCache {
 public:
  static constexpr std::size_t kCapacity = 4;

  // The cached image for `key`, else the one `make` gives, which is then
  // cached. `make` runs outside the lock, so two threads may both make an
  // image for the same key; the first one stored is kept.
  draw::Image get(const BlurKey& key, const std::function<draw::Image()>& make);
  // The keys held, oldest first.
  std::vector<BlurKey> keys() const;

 private:
  struct Entry {
    BlurKey key;
    draw::Image image;
  };
  mutable std::mutex mutex_;
  std::list<Entry> entries_;  // oldest first
};

}  // namespace stage_overlay::classic
