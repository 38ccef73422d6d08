// The only file of the overlay that speaks to Cairo.
#include <cairo.h>

#include <cstdint>

#include "target.hpp"

namespace stage_overlay::draw {
namespace {

// Cairo's own default is 10. At 4, corners sharper than about 29 degrees are bevelled instead of
// drawn as long spikes.
constexpr double kMiterLimit = 4;

// Cairo handles ARGB32 pixels as 32-bit words, so a buffer must start on a 4-byte boundary.
bool aligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 4 == 0; }

// Cairo's pixels are B, G, R, A in memory where ours are R, G, B, A.
void add_stop(cairo_pattern_t* pattern, const Stop& stop) {
  // Red and blue trade places on the way in: our pure red is passed as Cairo's blue, which lands
  // in the byte where we keep red. Each colour handed to Cairo needs this swap, while image bytes
  // need none because they are already in our order.
  const Color& c = stop.color;
  cairo_pattern_add_color_stop_rgba(pattern, stop.offset, c.b, c.g, c.r, c.a);
}

// The initialiser follows the field order of `cairo_matrix_t`, with yx before xy; swapping them
// would transpose the matrix.
cairo_matrix_t to_cairo(const Affine& t) { return {t.xx, t.yx, t.xy, t.yy, t.x0, t.y0}; }

// A Cairo view of a picture's bytes, for reading only; nothing when Cairo
// refuses it. Cairo never writes to a source surface.
cairo_surface_t* view_of(const Image& image) {
  auto* data = const_cast<std::uint8_t*>(image.pixels().data());
  if (!aligned(data)) return nullptr;
  // Cairo does not copy the bytes, so the picture must outlive any drawing from this surface. Rows
  // are packed at width * 4 bytes without padding.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      data, CAIRO_FORMAT_ARGB32, static_cast<int>(image.width()), static_cast<int>(image.height()),
      static_cast<int>(image.width() * 4));
  // A failed create returns an error object rather than null, so the status has to be asked for.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return surface;
}

// A pattern placing the picture by `transform`; nothing when it cannot be made.
cairo_pattern_t* image_pattern(const Image& image, const Affine& transform, Filter filter) {
  cairo_surface_t* view = view_of(image);
  if (!view) return nullptr;
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(view);
  cairo_surface_destroy(view);  // the pattern holds it
  cairo_matrix_t m = to_cairo(transform);
  // Cairo's pattern matrix goes from the drawing to the picture, the reverse of `transform`. A
  // picture placed at twice its size therefore needs a scale of 0.5 here. A transform that
  // flattens the picture has no inverse and gives no pattern.
  if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) {
    cairo_pattern_destroy(pattern);
    return nullptr;
  }
  cairo_pattern_set_matrix(pattern, &m);
  // Samples just past the edge repeat the edge pixel, so bilinear filtering does not blend the
  // border with transparency.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  // Set explicitly: Cairo's default filter box-filters when scaling down.
  cairo_pattern_set_filter(pattern, filter == Filter::Nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
  return pattern;
}

// Visitor that makes one pattern for each kind of shader. The caller owns the result, which may be
// null or may be a pattern in an error state; `Impl::use` checks for both.
struct PatternMaker {
  cairo_pattern_t* operator()(const Solid& s) const {
    return cairo_pattern_create_rgba(s.color.b, s.color.g, s.color.r, s.color.a);
  }
  cairo_pattern_t* operator()(const LinearGradient& g) const {
    cairo_pattern_t* p = cairo_pattern_create_linear(g.from.x, g.from.y, g.to.x, g.to.y);
    for (const Stop& stop : g.stops) add_stop(p, stop);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    return p;
  }
  cairo_pattern_t* operator()(const RadialGradient& g) const {
    // The inner circle has radius 0, so offset 0 is the centre and offset 1 lies at `radius`,
    // before the transform is applied.
    cairo_pattern_t* p = cairo_pattern_create_radial(g.center.x, g.center.y, 0, g.center.x, g.center.y, g.radius);
    for (const Stop& stop : g.stops) add_stop(p, stop);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_matrix_t m = to_cairo(g.transform);
    if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) {
      cairo_pattern_destroy(p);
      return nullptr;
    }
    cairo_pattern_set_matrix(p, &m);
    return p;
  }
  cairo_pattern_t* operator()(const ImagePattern& i) const { return image_pattern(i.image, i.transform, i.filter); }
};

// Replaces the context's current path. Verbs and points are separate lists, and `at` walks the
// points: Move and Line take one, Cubic three, Close none. Move, Line, Cubic, Close thus reads
// five points, and the path must hold that many.
void trace(cairo_t* cr, const Path& path) {
  cairo_new_path(cr);
  std::size_t at = 0;
  for (Path::Verb verb : path.verbs) {
    switch (verb) {
      case Path::Verb::Move: cairo_move_to(cr, path.points[at].x, path.points[at].y); ++at; break;
      case Path::Verb::Line: cairo_line_to(cr, path.points[at].x, path.points[at].y); ++at; break;
      case Path::Verb::Cubic:
        cairo_curve_to(cr, path.points[at].x, path.points[at].y, path.points[at + 1].x, path.points[at + 1].y,
                       path.points[at + 2].x, path.points[at + 2].y);
        at += 3;
        break;
      case Path::Verb::Close: cairo_close_path(cr); break;
    }
  }
}

}  // namespace

// Either both handles are set or both are null, which is why `usable` tests only `cr`.
struct Target::Impl {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;

  // Sets the shader as the source; false when it cannot be made.
  bool use(const Shader& shader) {
    cairo_pattern_t* pattern = std::visit(PatternMaker{}, shader);
    if (!pattern) return false;
    bool ok = cairo_pattern_status(pattern) == CAIRO_STATUS_SUCCESS;
    // The context takes its own reference, so ours is dropped right after, whether or not the
    // pattern was usable.
    if (ok) cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
    return ok;
  }
};

// Any failed check or Cairo error leaves the target unusable, and every later call on it does
// nothing. The pixels are borrowed and must outlive the target.
Target::Target(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height, std::uint32_t first_row)
    : impl_(std::make_unique<Impl>()) {
  // The size must match exactly: 10 by 5 pixels need 200 bytes. Widening to `size_t` first keeps
  // the product from wrapping at 32 bits.
  if (width == 0 || height == 0 || !aligned(pixels.data()) || pixels.size() != std::size_t{width} * height * 4)
    return;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      pixels.data(), CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height),
      static_cast<int>(width * 4));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return;
  }
  cairo_t* cr = cairo_create(surface);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return;
  }
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(cr, kMiterLimit);
  // Lets a target cover a band of a taller picture while callers keep whole-picture coordinates:
  // with `first_row` 100, y = 130 lands on row 30 of the buffer.
  cairo_translate(cr, 0, -static_cast<double>(first_row));
  impl_->surface = surface;
  impl_->cr = cr;
}

Target::~Target() {
  if (!usable()) return;
  // Completes any pending drawing into the caller's bytes while the surface still exists.
  cairo_surface_flush(impl_->surface);
  cairo_destroy(impl_->cr);
  cairo_surface_destroy(impl_->surface);
}

bool Target::usable() const { return impl_->cr != nullptr; }

void Target::fill(const Path& path, const Shader& shader, bool anti_alias, bool even_odd) {
  if (!usable() || !impl_->use(shader)) return;
  cairo_t* cr = impl_->cr;
  cairo_set_antialias(cr, anti_alias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  trace(cr, path);
  cairo_fill(cr);
}

void Target::fill_faded(const Path& path, const Shader& shader, float opacity) {
  if (!usable() || !impl_->use(shader)) return;
  cairo_t* cr = impl_->cr;
  // The clip would otherwise stay in force and cut off all later drawing; restoring also brings
  // back the earlier source.
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  trace(cr, path);
  cairo_clip(cr);
  // Paints the shader through the clipped shape, since a plain fill takes no separate opacity.
  cairo_paint_with_alpha(cr, opacity);
  cairo_restore(cr);
}

void Target::stroke(const Path& path, const Shader& shader, float width) {
  // Written as a negation so that a NaN width is refused too, before any pattern is made.
  if (!usable() || !(width > 0) || !impl_->use(shader)) return;
  cairo_t* cr = impl_->cr;
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_set_line_width(cr, width);
  trace(cr, path);
  cairo_stroke(cr);
}

void Target::draw_image(const Image& image, const Affine& transform, Filter filter, float opacity) {
  if (!usable()) return;
  // Only the picture's own rectangle, placed by the transform.
  const float w = static_cast<float>(image.width()), h = static_cast<float>(image.height());
  const Point corners[] = {transform.apply({0, 0}), transform.apply({w, 0}), transform.apply({w, h}),
                           transform.apply({0, h})};
  MaybePath outline = polygon(corners);
  // A corner that is not finite gives no outline, and then no pattern is made, so there is nothing
  // to release on return.
  cairo_pattern_t* pattern = outline ? image_pattern(image, transform, filter) : nullptr;
  if (!pattern) return;
  cairo_t* cr = impl_->cr;
  cairo_save(cr);
  cairo_set_source(cr, pattern);
  cairo_pattern_destroy(pattern);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  trace(cr, *outline);
  cairo_clip(cr);
  cairo_paint_with_alpha(cr, opacity);
  cairo_restore(cr);
}

// Call before reading the bytes directly; after writing them directly, call `mark_dirty` before
// drawing through Cairo again.
void Target::flush() {
  if (usable()) cairo_surface_flush(impl_->surface);
}

void Target::mark_dirty() {
  if (usable()) cairo_surface_mark_dirty(impl_->surface);
}

}  // namespace stage_overlay::draw
