#include "lensport/png_file.hpp"

#include <png.h>

#include <vector>

#include "base/files.hpp"

namespace lensport {
namespace {

void append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

}  // namespace

std::expected<void, std::string> write_png(const camcore::SharedSurface& frame, const std::filesystem::path& file) {
  std::string encoded;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    return std::unexpected(std::string("png encoder unavailable"));
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(frame.height()));
  for (long r = 0; r < frame.height(); ++r) rows[static_cast<std::size_t>(r)] = const_cast<png_bytep>(frame.data() + r * frame.stride());
  // libpng reports errors by longjmp; nothing with a destructor lives between here and the end.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::unexpected("png encoding failed for " + file.string());
  }
  png_set_write_fn(png, &encoded, append, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width()), static_cast<png_uint_32>(frame.height()), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  png_set_bgr(png);  // the frame is B, G, R, A in memory
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return base::write_file_atomic(file, encoded);
}

}  // namespace lensport
