#include "player/frame/card.hpp"

#include <fmt/format.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "base/panic.hpp"

namespace player::frame {
namespace {

// libpng reports errors by a long jump back into `decode_card_into`; nothing
// with a destructor is made between the jump's start and its target.
struct Reader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::span<const std::uint8_t> bytes;
  std::size_t pos = 0;
  std::string error;
  ~Reader() { png_destroy_read_struct(&png, &info, nullptr); }
};

void on_error(png_structp png, png_const_charp message) {
  static_cast<Reader*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void read_bytes(png_structp png, png_bytep out, png_size_t length) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (r->bytes.size() - r->pos < length) png_error(png, "unexpected end of PNG data");
  std::memcpy(out, r->bytes.data() + r->pos, length);
  r->pos += length;
}

// The largest card side read, so that a hostile header cannot ask for gigabytes.
constexpr std::uint32_t kMaxSide = 8192;

}  // namespace

std::expected<CardSize, std::string> decode_card_into(std::span<const std::uint8_t> png, const CardMemory& memory) {
  Reader r;
  r.bytes = png;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, on_error, on_warning);
  if (!r.png) return std::unexpected(std::string("cannot start the PNG reader"));
  r.info = png_create_info_struct(r.png);
  if (!r.info) return std::unexpected(std::string("cannot start the PNG reader"));

  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(r.png))) return std::unexpected(r.error);

  png_set_read_fn(r.png, &r, read_bytes);
  png_set_user_limits(r.png, kMaxSide, kMaxSide);
  png_read_info(r.png, r.info);
  const int colour_type = png_get_color_type(r.png, r.info);
  if (colour_type == PNG_COLOR_TYPE_GRAY) return std::unexpected(std::string("unsupported card color type Grayscale"));
  if (colour_type == PNG_COLOR_TYPE_GRAY_ALPHA)
    return std::unexpected(std::string("unsupported card color type GrayscaleAlpha"));
  // libpng itself turns every accepted layout into B, G, R, 255.
  png_set_expand(r.png);  // palettes to RGB, low bit depths to 8, a transparency chunk to alpha
  png_set_strip_16(r.png);
  png_set_strip_alpha(r.png);
  png_set_bgr(r.png);
  png_set_filler(r.png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);

  const std::uint32_t width = png_get_image_width(r.png, r.info);
  const std::uint32_t height = png_get_image_height(r.png, r.info);
  const std::size_t row_bytes = std::size_t{width} * 4;
  if (png_get_rowbytes(r.png, r.info) != row_bytes) return std::unexpected(std::string("unsupported card layout"));
  const std::span<std::uint8_t> out = memory(width, height);
  if (out.size() < row_bytes * height) return std::unexpected(std::string("no memory for the card"));
  rows.resize(height);
  for (std::uint32_t y = 0; y < height; ++y) rows[y] = out.data() + y * row_bytes;
  png_read_image(r.png, rows.data());
  return CardSize{width, height};
}

std::expected<vcam_core::DecodedFrame, std::string> decode_card(std::span<const std::uint8_t> png) {
  vcam_core::DecodedFrame frame;
  auto size = decode_card_into(png, [&](std::uint32_t width, std::uint32_t height) {
    frame.data.resize(std::size_t{width} * height * 4);
    return std::span<std::uint8_t>(frame.data);
  });
  if (!size) return std::unexpected(std::move(size.error()));
  frame.width = size->width;
  frame.height = size->height;
  frame.format = vcam_core::PixelFormat::Bgra;
  return frame;
}

const vcam_core::DecodedFrame& standby_card() {
  static const vcam_core::DecodedFrame card = [] {
    auto decoded = decode_card(standby_card_png());
    if (!decoded) base::panic(fmt::format("built-in standby card does not decode: {}", decoded.error()));
    return std::move(*decoded);
  }();
  return card;
}

}  // namespace player::frame
