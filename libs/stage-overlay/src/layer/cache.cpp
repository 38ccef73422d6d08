// The per-thread layer cache: building, keeping and prewarming layers.
#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"
#include "stage_overlay/layer.hpp"

namespace stage_overlay::layer {

// Searched linearly by key. An entry's last_use holds the TICK of its latest lookup, which decides
// what keep() drops.
thread_local std::vector<Entry> CACHE;
thread_local std::uint64_t TICK = 0;
// Set by build() and Layer::soft(); while it is set, prewarm() returns at once.
thread_local bool BUSY = false;

namespace {

// The pointer goes into the vector, so it must not be used after keep() has changed CACHE.
Entry* cached(std::uint64_t key) {
  const auto it = std::ranges::find(CACHE, key, &Entry::key);
  return it == CACHE.end() ? nullptr : &*it;
}

std::shared_ptr<const Layer> shared(std::optional<Layer> layer) {
  return layer ? std::make_shared<const Layer>(std::move(*layer)) : nullptr;
}

std::uint32_t pixels_across(float fraction, float length, std::uint32_t pad) {
  // A fraction of 0.25, a length of 100 and a pad of 40 make 180.25, so 181 pixels.
  return base::saturate_cast<std::uint32_t>(
      std::ceil(static_cast<double>(fraction) + static_cast<double>(length) + 2.0 * pad));
}

}  // namespace

// Room around the box for paint that spills over: a height of 100 gives 40, a height of 40 gives
// the minimum of 24.
std::uint32_t margin(float h) {
  return base::saturate_cast<std::uint32_t>(std::ceil(std::max(0.4 * static_cast<double>(h), 24.0)));
}

std::optional<Layer> build(const themes::Theme& theme, float unit, draw::Rect box, bool trim, const Painter& painter) {
  BUSY = true;
  // The fraction of the position is painted into the layer, and stamp() adds the whole-pixel part
  // back.
  const float fx = box.x - std::floor(box.x), fy = box.y - std::floor(box.y);
  const std::uint32_t pad = margin(box.h);
  const std::uint32_t width = pixels_across(fx, box.w, pad), height = pixels_across(fy, box.h, pad);
  // Checked before the buffer is allocated, so an oversized box costs no memory.
  if (width == 0 || height == 0 || width > draw::kMaxImageSide || height > draw::kMaxImageSide) return std::nullopt;
  std::vector<std::uint8_t> bytes(std::size_t{width} * height * 4);
  {
    // The surface writes into bytes, so its scope ends before bytes is moved into the image.
    draw::Surface surface(bytes, width, height, theme, 0, unit);
    const float p = static_cast<float>(pad);
    painter(surface, {p + fx, p + fy, box.w, box.h});
  }
  auto image = draw::Image::from_premultiplied(width, height, std::move(bytes));
  if (!image) return std::nullopt;
  // The picture starts one pad left of and above the box, which the negative offset records.
  const float back = -static_cast<float>(pad);
  Layer layer(std::move(*image), {back, back});
  if (trim) return layer.trimmed();
  return layer;
}

// Does not look for the key itself; callers do so first, or the cache would hold duplicates.
void keep(std::uint64_t key, std::shared_ptr<const Layer> layer) {
  if (CACHE.size() >= kCacheEntries) {
    const auto oldest = std::ranges::min_element(CACHE, {}, &Entry::last_use);
    // Order does not matter here, so the last entry fills the gap. The test avoids moving an entry
    // onto itself.
    if (oldest != CACHE.end() - 1) *oldest = std::move(CACHE.back());
    CACHE.pop_back();
  }
  CACHE.push_back({std::move(layer), key, TICK});
}

std::shared_ptr<const Layer> layer_for(const draw::Surface& surface, std::optional<std::uint64_t> key, draw::Rect box,
                                       bool trim, const Painter& painter) {
  // Without a key nothing is remembered and each call paints anew.
  if (!key) return shared(build(surface.theme(), surface.unit(), box, trim, painter));
  ++TICK;
  if (Entry* entry = cached(*key)) {
    entry->last_use = TICK;
    return entry->layer;
  }
  auto layer = shared(build(surface.theme(), surface.unit(), box, trim, painter));
  // A failed build is not kept, so the next call tries again.
  if (layer) keep(*key, layer);
  return layer;
}

void prewarm(const draw::Surface& surface, std::optional<std::uint64_t> key, draw::Rect box, bool trim,
             const Painter& painter) {
  if (!key || BUSY) return;
  ++TICK;
  if (Entry* entry = cached(*key)) {
    entry->last_use = TICK;
    // A hit makes the soft copy ahead of time, so the layer and its soft copy are prepared by
    // separate calls.
    if (!entry->layer->has_soft()) entry->layer->soft();
    return;
  }
  if (auto layer = shared(build(surface.theme(), surface.unit(), box, trim, painter))) keep(*key, std::move(layer));
}

}  // namespace stage_overlay::layer
