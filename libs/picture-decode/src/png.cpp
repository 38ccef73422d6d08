/*
 * Decodes a PNG with libpng into memory that the caller supplies once it knows the layout. Both
 * decode overloads differ only in how they attach the input; run does the rest in a fixed order:
 * limits, header, side check, conversions, layout, memory, pixels. An error inside libpng stores
 * its text in the Reader and jumps back to run, which returns that text.
 */
#include "picture_decode/png.hpp"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace picture_decode::png {
namespace {

// libpng reports errors by a long jump back into `run`; nothing with a
// destructor is made between the jump's start and its target.
struct Reader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::span<const std::uint8_t> bytes;
  // Never goes past bytes.size(), which keeps the subtraction in read_bytes from wrapping.
  std::size_t pos = 0;
  std::string error;
  // libpng accepts null pointers here, so the early returns in run need no cleanup of their own.
  ~Reader() { png_destroy_read_struct(&png, &info, nullptr); }
};

// libpng does not expect its error function to return, so the message is stored first and the jump
// ends the call.
void on_error(png_structp png, png_const_charp message) {
  static_cast<Reader*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}

// Replaces libpng's default handler, which would print warnings to stderr.
void on_warning(png_structp, png_const_charp) {}

void read_bytes(png_structp png, png_bytep out, png_size_t length) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  // Comparing with what is left avoids adding pos and length, which could overflow. png_error does
  // not return, so the copy below runs only with enough bytes.
  if (r->bytes.size() - r->pos < length) png_error(png, "unexpected end of PNG data");
  std::memcpy(out, r->bytes.data() + r->pos, length);
  r->pos += length;
}

ColourType colour_of(int type) {
  switch (type) {
    case PNG_COLOR_TYPE_GRAY: return ColourType::Grayscale;
    case PNG_COLOR_TYPE_PALETTE: return ColourType::Indexed;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return ColourType::GrayscaleAlpha;
    case PNG_COLOR_TYPE_RGB_ALPHA: return ColourType::Rgba;
    default: return ColourType::Rgb;
  }
}

BitDepth depth_of(int bits) {
  switch (bits) {
    case 1: return BitDepth::One;
    case 2: return BitDepth::Two;
    case 4: return BitDepth::Four;
    case 16: return BitDepth::Sixteen;
    default: return BitDepth::Eight;
  }
}

// `attach` connects the reader to its input (memory or file).
template <typename Attach>
std::expected<Layout, std::string> run(Attach attach, const Options& options, const Memory& memory) {
  Reader r;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, on_error, on_warning);
  if (!r.png) return std::unexpected(std::string("cannot start the PNG reader"));
  r.info = png_create_info_struct(r.png);
  if (!r.info) return std::unexpected(std::string("cannot start the PNG reader"));

  // Both own memory and so are made before setjmp: a jump back from libpng then passes over no
  // destructor of theirs.
  std::vector<png_bytep> rows;
  std::string refusal;
  // Gives 0 on the first pass and nonzero when on_error jumps here. It has to precede the libpng
  // calls below, which may all fail.
  if (setjmp(png_jmpbuf(r.png))) return std::unexpected(r.error);

  attach(r);
  png_set_user_limits(r.png, options.max_side, options.max_side);
  // Passing 0 to libpng would lift its limit on chunk memory, so 0 leaves the default in place.
  if (options.max_chunk_bytes != 0) png_set_chunk_malloc_max(r.png, options.max_chunk_bytes);
  png_read_info(r.png, r.info);
  if (options.check_sides) {
    if (auto refused = options.check_sides(png_get_image_width(r.png, r.info), png_get_image_height(r.png, r.info)))
      return std::unexpected(std::move(*refused));
  }
  Layout layout;
  // Read before the conversions are applied, because afterwards libpng reports the converted type:
  // an indexed file with transparency is Indexed here and Rgba in layout.colour.
  layout.file_colour = colour_of(png_get_color_type(r.png, r.info));
  png_set_expand(r.png);  // palettes to RGB, low bit depths to 8, a transparency chunk to alpha
  png_set_strip_16(r.png);
  if (options.steps == Steps::ExpandBgrx) {
    // Alpha is dropped, not blended: RGBA 10, 20, 30, 40 comes out as 30, 20, 10, 255.
    png_set_strip_alpha(r.png);
    png_set_bgr(r.png);
    png_set_filler(r.png, 0xff, PNG_FILLER_AFTER);
  } else if (options.steps == Steps::ExpandRgba) {
    png_set_gray_to_rgb(r.png);
    png_set_add_alpha(r.png, 0xff, PNG_FILLER_AFTER);  // unlike a plain filler, reported as RGBA
  }
  // Has to be set before png_read_update_info; png_read_image then makes the passes of an
  // interlaced file itself.
  png_set_interlace_handling(r.png);
  // From here on the getters describe the converted rows, which is what the caller must size its
  // memory by.
  png_read_update_info(r.png, r.info);

  layout.width = png_get_image_width(r.png, r.info);
  layout.height = png_get_image_height(r.png, r.info);
  layout.colour = colour_of(png_get_color_type(r.png, r.info));
  layout.depth = depth_of(png_get_bit_depth(r.png, r.info));
  layout.row_bytes = png_get_rowbytes(r.png, r.info);
  {
    // The inner block ends the life of out, which may hold an error string, before png_read_image
    // can jump.
    auto out = memory(layout);
    if (!out) refusal = std::move(out.error());
    else if (out->size() / layout.row_bytes < layout.height) refusal = "no memory for the picture";
    else {
      rows.resize(layout.height);
      for (std::uint32_t y = 0; y < layout.height; ++y) rows[y] = out->data() + y * layout.row_bytes;
    }
  }
  if (!refusal.empty()) return std::unexpected(std::move(refusal));
  png_read_image(r.png, rows.data());
  return layout;
}

}  // namespace

// Without a default case, compilers can warn when a new enumerator has no name; the last return
// covers values outside the enumeration.
std::string_view name(ColourType colour) {
  switch (colour) {
    case ColourType::Grayscale: return "Grayscale";
    case ColourType::Rgb: return "Rgb";
    case ColourType::Indexed: return "Indexed";
    case ColourType::GrayscaleAlpha: return "GrayscaleAlpha";
    case ColourType::Rgba: return "Rgba";
  }
  return "Rgb";
}

std::string_view name(BitDepth depth) {
  switch (depth) {
    case BitDepth::One: return "One";
    case BitDepth::Two: return "Two";
    case BitDepth::Four: return "Four";
    case BitDepth::Eight: return "Eight";
    case BitDepth::Sixteen: return "Sixteen";
  }
  return "Eight";
}

std::expected<Layout, std::string> decode(std::span<const std::uint8_t> png, const Options& options,
                                          const Memory& memory) {
  return run(
      [png](Reader& r) {
        // Only the span is copied, so the caller's bytes must stay valid until decode returns.
        r.bytes = png;
        png_set_read_fn(r.png, &r, read_bytes);
      },
      options, memory);
}

std::expected<Layout, std::string> decode(std::FILE* file, const Options& options, const Memory& memory) {
  // Reading starts at the file's current position, and the file is left open for the caller.
  return run([file](Reader& r) { png_init_io(r.png, file); }, options, memory);
}

}  // namespace picture_decode::png
