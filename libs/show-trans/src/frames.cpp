/*
 * Finds and decodes the numbered pictures of a clip folder into tightly sized RGBA pixel buffers.
 * read_frame chooses between the PNG and the WebP of a frame and hands over to the matching
 * reader. Both readers compare the picture's size with the expected one in a callback from the
 * decoder, so a wrong size is refused with a text that names both sizes. Errors are returned as
 * text together with the file's path.
 */
#include "show_trans/clip/frames.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>

#include "base/open_file.hpp"
#include "base/read_capped.hpp"
#include "error_at.hpp"
#include "picture_decode/picture.hpp"
#include "picture_decode/png.hpp"
#include "show_trans/clip/reader.hpp"

namespace show_trans::clip {
namespace {

// A frame file holds one canvas picture; above this it would be larger than
// a 4096 x 4096 RGBA picture uncompressed.
constexpr std::uint64_t kFrameFileCap = 64ull << 20;

std::string wrong_size(std::uint32_t width, std::uint32_t height, std::uint32_t expected_width,
                       std::uint32_t expected_height) {
  return fmt::format("{}x{}, expected {}x{}", width, height, expected_width, expected_height);
}

std::filesystem::path numbered(const std::filesystem::path& folder, std::uint32_t frame, std::string_view extension) {
  // Four digits at least: frame 7 as PNG is frames/f0007.png, and frame 12345 simply gets a longer
  // name.
  return folder / "frames" / fmt::format("f{:04}.{}", frame, extension);
}

}  // namespace

std::filesystem::path frame_path(const std::filesystem::path& folder, std::uint32_t frame) {
  return numbered(folder, frame, "png");
}

std::filesystem::path webp_frame_path(const std::filesystem::path& folder, std::uint32_t frame) {
  return numbered(folder, frame, "webp");
}

std::expected<std::vector<std::uint8_t>, std::string> read_frame(const std::filesystem::path& folder,
                                                                 std::uint32_t frame, std::uint32_t width,
                                                                 std::uint32_t height) {
  std::error_code ignored;
  const auto png = frame_path(folder, frame);
  const auto webp = webp_frame_path(folder, frame);
  // The PNG wins when both exist. With neither present the PNG reader runs, so the error names the
  // PNG path.
  if (!std::filesystem::is_regular_file(png, ignored) && std::filesystem::is_regular_file(webp, ignored))
    return read_webp(webp, width, height);
  return read_png(png, width, height);
}

std::expected<std::vector<std::uint8_t>, std::string> read_png(const std::filesystem::path& path,
                                                               std::uint32_t width, std::uint32_t height) {
  auto opened = base::open_regular(path);
  if (!opened) return std::unexpected(at(path, opened.error().reason));
  // `opened` keeps the descriptor until the stream exists: if fdopen fails it is still owned
  // there, and after success it must be released, or it would be closed twice.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(::fdopen(opened->get(), "rb"), &std::fclose);
  if (!file) return std::unexpected(at(path, system_error_text(errno)));
  opened->release();  // the stream owns it now
  std::vector<std::uint8_t> pixels;
  namespace png = picture_decode::png;
  auto decoded = png::decode(
      file.get(), {}, [&](const png::Layout& layout) -> std::expected<std::span<std::uint8_t>, std::string> {
        // Size and format are checked before the buffer is sized, so a picture that does not match
        // costs no pixel memory here.
        if (layout.width != width || layout.height != height)
          return std::unexpected(wrong_size(layout.width, layout.height, width, height));
        if (layout.colour != png::ColourType::Rgba || layout.depth != png::BitDepth::Eight)
          return std::unexpected(fmt::format("{} {}, expected 8-bit RGBA with alpha", png::name(layout.colour),
                                             png::name(layout.depth)));
        // The decoder writes straight into this buffer through the returned span, so `pixels` must
        // not be resized again until decoding ends.
        pixels.resize(layout.row_bytes * layout.height);
        return std::span(pixels);
      });
  if (!decoded) return std::unexpected(at(path, decoded.error()));
  return pixels;
}

std::expected<std::vector<std::uint8_t>, std::string> read_webp(const std::filesystem::path& path,
                                                                std::uint32_t width, std::uint32_t height) {
  // Unlike the PNG, which is decoded from a stream, the whole file is loaded first, so its size is
  // capped.
  const auto bytes = base::read_capped(path, kFrameFileCap);
  if (!bytes) return std::unexpected(bytes.error().about(path));
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
  // Pictures without alpha come out with alpha 255.
  auto picture = picture_decode::decode(
      std::span(data, bytes->size()), picture_decode::Kind::Webp,
      [&](std::uint32_t file_width, std::uint32_t file_height) -> std::optional<std::string> {
        // An empty result accepts the picture; a text refuses it and becomes the error.
        if (file_width == width && file_height == height) return std::nullopt;
        return wrong_size(file_width, file_height, width, height);
      });
  if (!picture) return std::unexpected(at(path, picture.error().text));
  // The explicit move matters: a member of a local object would otherwise be copied on return.
  return std::move(picture->pixels);
}

}  // namespace show_trans::clip
