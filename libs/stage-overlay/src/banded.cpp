/*
 * Paints a surface in horizontal bands on several threads, running the same painter once per band.
 * The shorter `banded` picks the thread count and the calling thread's pool; the longer one cuts
 * the rows and passes each band to `paint_band`. Small surfaces are painted whole by the calling
 * thread.
 */
#include "stage_overlay/elements/banded.hpp"

#include <algorithm>

namespace stage_overlay::elements {
namespace {

constexpr std::size_t kMaxBandThreads = 8;

void paint_band(draw::Surface& surface, const themes::Theme& theme, const BandPainter& painter, Band band) {
  const std::size_t row_bytes = std::size_t{surface.width()} * 4;
  // Each band views its own rows of the shared pixels, and bands do not overlap. Adding the
  // parent's `first_row` keeps row numbers counted from the full picture, even when the parent is
  // itself a band.
  draw::Surface part(surface.pixels().subspan(band.first_row * row_bytes, band.rows * row_bytes), surface.width(),
                     band.rows, theme, surface.first_row() + band.first_row);
  painter(part);
}

base::ForkJoin& band_pool() {
  // Built at a thread's first use and kept until that thread ends, so later frames reuse the
  // workers.
  thread_local base::ForkJoin pool("overlay-band", band_threads());
  return pool;
}

}  // namespace

std::size_t band_threads() { return std::min(base::processors(), kMaxBandThreads); }

std::size_t band_count(std::uint32_t width, std::uint32_t height, std::size_t threads) {
  return std::uint64_t{width} * height < kBandedPixels ? 1 : std::max<std::size_t>(threads, 1);
}

std::vector<Band> bands(std::uint32_t height, std::size_t count) {
  std::vector<Band> out;
  if (height == 0 || count == 0) return out;
  // Rounded up so that no rows are left over, which can give fewer bands than `count`: 9 rows in 4
  // bands gives 3 rows each and only 3 bands.
  const std::uint32_t rows = static_cast<std::uint32_t>((height + count - 1) / count);
  for (std::uint32_t first = 0; first < height; first += rows) out.push_back({first, std::min(rows, height - first)});
  return out;
}

void banded(draw::Surface& surface, const themes::Theme& theme, const BandPainter& painter) {
  // A band thread draws its nested pictures itself rather than start a pool of its own.
  if (base::ForkJoin::in_part())
    painter(surface);
  else
    banded(surface, theme, painter, band_threads(), band_pool());
}

void banded(draw::Surface& surface, const themes::Theme& theme, const BandPainter& painter, std::size_t threads,
            base::ForkJoin& pool) {
  const std::vector<Band> parts = bands(surface.height(), band_count(surface.width(), surface.height(), threads));
  if (parts.size() <= 1) {
    // The calling thread's own surface: its rasterizer view stays its own.
    painter(surface);
    return;
  }
  surface.with_pixels([&](std::span<std::uint8_t>) {
    // The painter may run on several threads at once, so it must not change anything shared
    // without its own locking.
    pool.run_or_rethrow(parts.size(), [&](std::size_t i) { paint_band(surface, theme, painter, parts[i]); });
  });
}

}  // namespace stage_overlay::elements
