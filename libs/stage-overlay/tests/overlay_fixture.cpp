/*
 * Supplies the parts of the overlay fixture that need the default settings, the file system or the
 * PNG encoder.
 */
#include "overlay_fixture.hpp"

#include <cstdlib>
#include <fstream>

#include "picture_decode/png_rgba.hpp"
#include "stage_overlay/draw/image.hpp"

namespace stage_overlay::testing {

model::OverlayLayout camera_layout(std::uint32_t w, std::uint32_t h) {
  model::OverlayLayout l = model::default_settings().camera.layout;
  l.canvas.w = w;
  l.canvas.h = h;
  return l;
}

std::filesystem::path output_folder(const std::string& name) {
  const char* out = std::getenv("ZZ_TEST_OUTPUT");
  const std::filesystem::path folder =
      std::filesystem::path(out ? out : std::filesystem::temp_directory_path().string()) / name;
  // Missing parent folders are made too, and an existing folder is kept along with its old files.
  std::filesystem::create_directories(folder);
  return folder;
}

void write_png(const std::filesystem::path& file, std::uint32_t w, std::uint32_t h,
               const std::vector<std::uint8_t>& premultiplied) {
  // PNG stores straight alpha and the conversion works in place, so the caller's pixels are copied
  // first.
  std::vector<std::uint8_t> straight = premultiplied;
  draw::unpremultiply(straight);
  const auto bytes = picture_decode::png::encode(w, h, straight, picture_decode::png::Packing::fast);
  // A failed assertion here leaves only this helper; the calling test runs on.
  ASSERT_TRUE(bytes);
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
}

}  // namespace stage_overlay::testing
