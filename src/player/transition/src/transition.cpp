#include "player/transition/transition.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

namespace player::transition {
namespace {

constexpr std::size_t kSplitBytes = 1'048'576;

// Runs `rows(first, last)` over all rows: shared with the workers for a large
// plane when there are workers, else here. Same result.
void by_rows(std::size_t plane_bytes, std::uint32_t height, RowWorkers* workers, const RowWorkers::Rows& rows) {
  if (plane_bytes < kSplitBytes || workers == nullptr) {
    rows(0, height);
    return;
  }
  workers->run(height, rows);
}

inline std::uint8_t fade(unsigned old, unsigned cur, unsigned a) {
  return static_cast<std::uint8_t>(((256 - a) * old + a * cur) >> 8);
}

std::vector<std::uint32_t> zoom_table(std::uint32_t size, float z) {
  std::vector<std::uint32_t> table(size);
  const float half = static_cast<float>(size) / 2.0f;
  for (std::uint32_t i = 0; i < size; ++i) {
    const float pos = std::floor(half + (static_cast<float>(i) + 0.5f - half) / z);
    table[i] = std::min(size - 1, static_cast<std::uint32_t>(std::max(pos, 0.0f)));
  }
  return table;
}

}  // namespace

void NextTransition::set(std::string source_key, std::uint32_t ms, Kind kind) {
  std::lock_guard lock(mutex_);
  next_ = Queued{std::move(source_key), Transition{kind, std::min(ms, kMaxMs)}};
}

std::optional<Transition> NextTransition::take(std::optional<std::string_view> source_key) {
  std::lock_guard lock(mutex_);
  std::optional<Queued> queued = std::exchange(next_, std::nullopt);
  if (queued && source_key && *source_key == queued->key) return queued->transition;
  return std::nullopt;
}

void blend_plane(std::span<std::uint8_t> dst, std::span<const std::uint8_t> old, float e, std::uint32_t width,
                 std::uint32_t height, std::uint32_t bpp, Kind kind, RowWorkers* workers) {
  const std::size_t row_bytes = std::size_t{width} * bpp;
  const std::size_t plane = row_bytes * height;
  if (e >= 1.0f || dst.size() < plane || old.size() < plane) return;
  const unsigned a = static_cast<unsigned>(e * 256.0f);
  switch (kind) {
    case Kind::Cut:
      return;
    case Kind::Wipe: {
      const std::size_t x = std::min<std::size_t>(width, static_cast<std::size_t>(e * static_cast<float>(width)));
      for (std::uint32_t y = 0; y < height; ++y) {
        const std::size_t at = y * row_bytes + x * bpp;
        std::memcpy(dst.data() + at, old.data() + at, row_bytes - x * bpp);
      }
      return;
    }
    case Kind::Fade:
      by_rows(plane, height, workers, [&](std::uint32_t first, std::uint32_t last) {
        std::uint8_t* __restrict d = dst.data() + first * row_bytes;
        const std::uint8_t* __restrict o = old.data() + first * row_bytes;
        for (std::size_t i = 0, n = (last - first) * row_bytes; i < n; ++i) d[i] = fade(o[i], d[i], a);
      });
      return;
    case Kind::Zoom: {
      const float z = 1.0f + 0.5f * e;
      const auto cols = zoom_table(width, z);
      const auto rows = zoom_table(height, z);
      by_rows(plane, height, workers, [&](std::uint32_t first, std::uint32_t last) {
        for (std::uint32_t y = first; y < last; ++y) {
          std::uint8_t* d = dst.data() + y * row_bytes;
          const std::uint8_t* o_row = old.data() + rows[y] * row_bytes;
          for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* o = o_row + std::size_t{cols[x]} * bpp;
            for (std::uint32_t c = 0; c < bpp; ++c) d[x * bpp + c] = fade(o[c], d[x * bpp + c], a);
          }
        }
      });
      return;
    }
  }
}

Running::Running(std::uint32_t ms, Kind kind, std::span<const std::uint8_t> from_nv12,
                 std::span<const std::uint8_t> from_bgra, base::Clock::Instant started)
    : from_nv12_(from_nv12.begin(), from_nv12.end()),
      from_bgra_(from_bgra.begin(), from_bgra.end()),
      started_(started),
      ms_(ms),
      kind_(kind) {}

bool Running::apply(std::span<std::uint8_t> nv12, std::span<std::uint8_t> bgra, std::uint32_t width,
                    std::uint32_t height, base::Clock::Instant now, RowWorkers* workers) const {
  const auto whole_ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - started_).count();
  const float elapsed = whole_ms > 0 ? static_cast<float>(whole_ms) : 0.0f;
  if (ms_ == 0) return false;
  const float t = std::min(1.0f, elapsed / static_cast<float>(ms_));
  const float e = t * t * (3.0f - 2.0f * t);
  if (e >= 1.0f) return false;
  const std::size_t luma = std::size_t{width} * height;
  if (!nv12.empty() && nv12.size() == from_nv12_.size() && nv12.size() >= luma * 3 / 2) {
    blend_plane(nv12.first(luma), std::span(from_nv12_).first(luma), e, width, height, 1, kind_, workers);
    blend_plane(nv12.subspan(luma), std::span(from_nv12_).subspan(luma), e, width / 2, height / 2, 2, kind_,
                workers);
  }
  if (!bgra.empty() && bgra.size() == from_bgra_.size())
    blend_plane(bgra, from_bgra_, e, width, height, 4, kind_, workers);
  return true;
}

std::optional<Running> start_switch(NextTransition& next, std::optional<std::string_view> source_key,
                                    const Transition& saved,
                                    const SceneStinger& stinger, std::span<const std::uint8_t> last_nv12,
                                    std::span<const std::uint8_t> last_bgra, base::Clock::Instant now) {
  Transition chosen = next.take(source_key).value_or(saved);
  const bool moves = chosen.ms != 0 && chosen.kind != Kind::Cut;
  if (moves && stinger) {
    if (auto covered = stinger(chosen.ms)) chosen = *covered;
  }
  if (chosen.ms == 0 || chosen.kind == Kind::Cut || last_nv12.empty()) return std::nullopt;
  return Running(chosen.ms, chosen.kind, last_nv12, last_bgra, now);
}

}  // namespace player::transition
