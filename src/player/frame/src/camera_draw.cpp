#include "player/frame/camera_draw.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "grade_row.hpp"
#include "player/frame/distinct_columns.hpp"
#include "player/frame/green_key.hpp"
#include "player/frame/keyed_row.hpp"
#include "player/frame/output.hpp"

namespace player::frame {
namespace {

struct Visible {
  std::uint32_t x0, x1, y0, y1;
  bool whole() const {
    return x0 == 0 && y0 == 0 && x1 == vcam_core::kOutputSize.width && y1 == vcam_core::kOutputSize.height;
  }
};

Visible visible_part(const look::Rect& r) {
  auto clamp = [](std::int64_t v, std::int64_t hi) { return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, hi)); };
  return {clamp(r.x, vcam_core::kOutputSize.width), clamp(std::int64_t{r.x} + r.w, vcam_core::kOutputSize.width),
          clamp(r.y, vcam_core::kOutputSize.height), clamp(std::int64_t{r.y} + r.h, vcam_core::kOutputSize.height)};
}

std::size_t index_of(double pos, std::uint32_t size) {
  const double f = std::floor(pos);
  if (!(f > 0)) return 0;
  return f >= size - 1 ? size - 1 : static_cast<std::size_t>(f);
}

// Source offsets per visible column and row: the window shown in the
// rectangle with a cover fit about the picture's centre.
void build_tables(LayerCache& c, const look::Look& look, const look::Window& win, const Visible& vis,
                  std::uint32_t w, std::uint32_t h) {
  const bool quarter = look.rotation == 90 || look.rotation == 270;
  const double wp = quarter ? h : w, hp = quarter ? w : h;
  const double rw = look.rect.w, rh = look.rect.h;
  const double s = std::max(rw / (win.w * wp), rh / (win.h * hp));
  const double kx = (rw / win.w) / (s * wp);
  const double ky = (rh / win.h) / (s * hp);
  const double fh = look.flip_h ? -1 : 1, fv = look.flip_v ? -1 : 1;
  double sx = fh, sy = fv;
  switch (look.rotation) {
    case 180: sx = -fh, sy = -fv; break;
    case 90: sx = -fh, sy = fv; break;
    case 270: sx = fh, sy = -fv; break;
    default: break;
  }
  c.columns.resize(vis.x1 - vis.x0);
  c.rows.resize(vis.y1 - vis.y0);
  for (std::uint32_t x = vis.x0; x < vis.x1; ++x) {
    const double u = (x - double(look.rect.x) + 0.5) / rw;
    const double p = (u * win.w + win.x - 0.5) * kx * sx + 0.5;
    c.columns[x - vis.x0] = quarter ? index_of(p * h, h) * w : index_of(p * w, w);
  }
  for (std::uint32_t y = vis.y0; y < vis.y1; ++y) {
    const double v = (y - double(look.rect.y) + 0.5) / rh;
    const double q = (v * win.h + win.y - 0.5) * ky * sy + 0.5;
    c.rows[y - vis.y0] = quarter ? index_of(q * w, w) : index_of(q * h, h) * w;
  }
}

void build_colour(LayerCache& c, const look::Look& look) {
  const float ge = std::exp2(-static_cast<float>(look.gamma) / 100.0f);
  const float contrast = 1.0f + static_cast<float>(look.contrast) / 100.0f;
  const float brightness = static_cast<float>(look.brightness) / 200.0f;
  for (int i = 0; i < 256; ++i) {
    float t = ((static_cast<float>(i) / 255.0f - 0.5f) * contrast + 0.5f) + brightness;
    t = std::max(std::clamp(t, 0.0f, 1.0f), 0.000001f);
    c.colour_table[i] = to_byte(std::pow(t, ge));
    c.colour_bytes[i] = static_cast<std::uint8_t>(c.colour_table[i]);
  }
  c.saturation = static_cast<std::int32_t>(std::round((1.0f + static_cast<float>(look.saturation) / 100.0f) * 256.0f));
}

// The visible rows [y_begin, y_end) of one band; the grade and the key are
// compiled in or out. A row is graded and keyed once per distinct source
// column, then spread over its output columns: opaque without a key, else
// mixed over what is behind.
template <bool Grade, bool Key>
void draw_rows(const OutRows& out, const vcam_core::DecodedFrame& camera, const LayerCache& c,
               const Visible& vis, std::uint32_t y_begin, std::uint32_t y_end, std::uint32_t band_first,
               std::span<const std::size_t> sources, KeyedRow& picture, bool over_black, RowBuild build,
               std::uint32_t& fetched) {
  const std::uint8_t* src = camera.data.data();
  const std::uint32_t n = vis.x1 - vis.x0;
  auto take = [&c](std::uint32_t px) { return Grade ? graded_pixel(px, c) : px; };
  const bool contiguous = sources.back() >= sources.front() && sources.back() - sources.front() + 1 == sources.size();
  // Only along a source row (a turned picture reads down its columns).
  const bool along_row = sources.back() > sources.front() && sources.back() - sources.front() < camera.width;
  // Without a key the row above is the same opaque picture; with one only over black.
  const bool opaque_above = !Key || over_black;
  for (std::uint32_t y = y_begin; y < y_end; ++y) {
    // An enlarged picture repeats its rows: the row above read the same pixels.
    const bool repeat = y > vis.y0 && c.rows[y - vis.y0] == c.rows[y - 1 - vis.y0];
    const std::uint8_t* row = src + c.rows[y - vis.y0] * 4;
    std::uint8_t* o = out.row(y) + std::size_t{vis.x0} * 4;
    // Once per source row, also for the rows ahead of those a caller drawing
    // only some rows passed over.
    if (along_row)
      for (std::uint32_t ahead = std::max(fetched, y) + 1; ahead <= y + kPrefetchRows && ahead < vis.y1; ++ahead)
        if (c.rows[ahead - vis.y0] != c.rows[ahead - 1 - vis.y0])
          prefetch_pixels(src + c.rows[ahead - vis.y0] * 4, sources.front(), sources.back());
    fetched = std::max(fetched, y + kPrefetchRows);
    // A row of its own (no stride) stays in the cache.
    if (out.stride != 0 && y + kPrefetchRows < vis.y1) prefetch_for_writing(out.row(y + kPrefetchRows));
    // Rows of an earlier band may have been drawn over since: those are drawn again.
    if (repeat && opaque_above && y > band_first) {
      std::memcpy(o, o - out.stride, std::size_t{n} * 4);
      continue;
    }
    if (!repeat) {  // else the pixels of the row above are still in place
      std::uint32_t* px = picture.source_pixels();
      const std::uint8_t* first = row + sources.front() * 4;
      if (contiguous && Grade)
        grade_row(first, px, sources.size(), c, build);
      else if (contiguous)
        std::memcpy(px, first, sources.size() * 4);
      else
        for (std::size_t u = 0; u < sources.size(); ++u) px[u] = take(load32(row + sources[u] * 4));
      // The key takes any alpha byte: it makes every pixel opaque.
      if constexpr (Key) picture.key_row();
    }
    if constexpr (Key) over_black ? picture.draw_over_black(o) : picture.draw(o);
    else picture.draw_opaque(o);
  }
}

// Opaque black around the visible part, in the rows [first_row, end_row).
void fill_around(const OutRows& out, const Visible& vis, std::uint32_t first_row, std::uint32_t end_row) {
  for (std::uint32_t y = first_row; y < end_row; ++y) {
    const std::span<std::uint8_t> row = out.row_span(y);
    if (y < vis.y0 || y >= vis.y1) {
      fill_opaque_black(row);
    } else {
      fill_opaque_black(row.first(std::size_t{vis.x0} * 4));
      fill_opaque_black(row.subspan(std::size_t{vis.x1} * 4));
    }
  }
}

}  // namespace

CameraRows::CameraRows(const vcam_core::DecodedFrame& camera, frame::CameraLayer& layer, bool over_backdrop,
                       RowBuild build)
    : build_(build) {
  retake(camera, layer, over_backdrop);
}

void CameraRows::retake(const vcam_core::DecodedFrame& camera, frame::CameraLayer& layer, bool over_backdrop) {
  camera_ = &camera;
  cache_ = &layer.cpu;
  over_backdrop_ = over_backdrop;
  const look::Look& look = layer.look();
  LayerCache& c = layer.cpu;
  const Visible vis = visible_part(look.rect);
  x0_ = vis.x0, x1_ = vis.x1, y0_ = vis.y0, y1_ = vis.y1;
  fetched_ = vis.y0 + kPrefetchRows - 1;  // the first rows are read at once
  const LayerCache::TableKey key{layer.window(), look, camera.width, camera.height};
  if (c.table_key != key) {
    build_tables(c, look, key.window, vis, camera.width, camera.height);
    c.table_key = key;
  }
  grade_ = look.grades_colour();
  if (grade_ && c.colour_key != look) {
    build_colour(c, look);
    c.colour_key = look;
  }
  keyed_ = look.green.on;
  if (keyed_ && c.key_green != look.green) {
    c.key = std::make_unique<KeyMemo>(GreenKey(look.green));
    c.key_green = look.green;
  }
  const KeyMemo* memo = keyed_ ? c.key.get() : nullptr;
  if (row_ && rows_key_ == c.table_key && rows_memo_ == memo) return;
  const DistinctColumns<std::size_t> distinct(c.columns);
  sources_ = distinct.sources;
  row_.emplace(distinct.runs, distinct.sources.size(), 255, keyed_ ? c.key.get() : nullptr, build_);
  rows_key_ = c.table_key;
  rows_memo_ = memo;
}

void CameraRows::draw(const OutRows& out, std::uint32_t first_row, std::uint32_t end_row) {
  const LayerCache& c = *cache_;
  const Visible vis{x0_, x1_, y0_, y1_};
  // What shows around and through the camera, unless the picture behind is
  // already in place. Opaque black is filled in only around the visible part:
  // a keyed camera is mixed over black as it is drawn.
  const bool backdrop = !over_backdrop_ && keyed_ && c.backdrop.size() == kBgraBytes;
  const bool over_black = keyed_ && !over_backdrop_ && !backdrop;
  if (backdrop)
    for (std::uint32_t y = first_row; y < end_row; ++y) std::memcpy(out.row(y), c.backdrop.data() + y * kRowBytes, kRowBytes);
  else if (!over_backdrop_ && !vis.whole()) fill_around(out, vis, first_row, end_row);
  const std::uint32_t y_begin = std::max(first_row, vis.y0), y_end = std::min(end_row, vis.y1);
  if (y_begin >= y_end || vis.x0 == vis.x1) return;  // no visible pixel (a sanitized look always has some)
  auto run = [&]<bool Grade, bool Key>() {
    draw_rows<Grade, Key>(out, *camera_, c, vis, y_begin, y_end, first_row, sources_, *row_, over_black, build_,
                          fetched_);
  };
  if (grade_ && keyed_) run.template operator()<true, true>();
  else if (grade_) run.template operator()<true, false>();
  else if (keyed_) run.template operator()<false, true>();
  else run.template operator()<false, false>();
}

bool CameraRows::rows_alone() const {
  const bool backdrop = keyed_ && cache_->backdrop.size() == kBgraBytes;
  return Visible{x0_, x1_, y0_, y1_}.whole() && !over_backdrop_ && !backdrop;
}

std::size_t CameraRows::source_row(std::uint32_t y) const { return cache_->rows[y - y0_]; }

void draw_camera(std::span<std::uint8_t> out, const vcam_core::DecodedFrame& camera, frame::CameraLayer& layer,
                 bool over_backdrop, RowBuild build) {
  CameraRows(camera, layer, over_backdrop, build).draw(OutRows::packed(out), 0, vcam_core::kOutputSize.height);
}

}  // namespace player::frame
