#pragma once
// Drawing a large picture in horizontal bands on several threads. Each band
// thread draws on a surface of its own over its own rows, in the whole
// picture's coordinates, so one painter serves every band.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/fork_join.hpp"
#include "stage_overlay/draw/surface.hpp"
#include "stage_overlay/themes.hpp"

namespace stage_overlay::elements {

// Draws on one band; called once per band, possibly on several threads.
using BandPainter = std::function<void(draw::Surface& band)>;

struct Band {
  std::uint32_t first_row = 0;
  std::uint32_t rows = 0;
  friend bool operator==(const Band&, const Band&) = default;
};

// Pictures of this many pixels or more are drawn in several bands.
inline constexpr std::uint64_t kBandedPixels = 200000;

// The machine's parallelism, at most 8; 1 when it cannot be learned.
std::size_t band_threads();
// 1 for a small picture, else `threads`.
std::size_t band_count(std::uint32_t width, std::uint32_t height, std::size_t threads);
// ceil(height / count) rows a band; the last band may be shorter, and there
// are fewer bands when the rows run out first.
std::vector<Band> bands(std::uint32_t height, std::size_t count);

// Runs `painter` over the bands of `surface` and returns once every band is
// drawn: on the calling thread for one band (or inside a band), else shared
// between the calling thread and the band threads of this drawing thread
// (like the layer cache, each drawing thread has its own: started with its
// first large picture, joined as the thread ends). Band threads that cannot
// start leave their bands to the others. A band's panic is passed on once
// every band has ended.
void banded(draw::Surface& surface, const themes::Theme& theme, const BandPainter& painter);
// The same with `threads` bands for a large picture, shared on `pool`.
void banded(draw::Surface& surface, const themes::Theme& theme, const BandPainter& painter, std::size_t threads,
            base::ForkJoin& pool);

}  // namespace stage_overlay::elements
