/*
 * Makes a function that opens a video for decoding only when it lies within the pack folder. The
 * path is made relative to the folder, checked as text and opened beneath the folder's descriptor.
 * The decoder then gets that open file, not the name.
 */
#include "player/roomfx/video_opener.hpp"

#include <fmt/format.h>

#include <cerrno>

#include "beneath.hpp"
#include "player/roomfx/layers.hpp"
#include "vcam_core/av_decoder.hpp"

namespace player::roomfx {

fxvideo::Opener video_opener(const std::filesystem::path& pack_dir) {
  return [pack_dir](const std::filesystem::path& path)
             -> std::expected<std::unique_ptr<vcam_core::VideoDecoder>, std::string> {
    // Empty when the two paths cannot be related, such as one absolute and one relative. A path
    // outside the folder starts with `..`, which inside refuses.
    const std::filesystem::path relative = path.lexically_relative(pack_dir);
    const std::string shown = relative.empty() ? path.string() : relative.string();
    if (relative.empty() || !inside(shown)) return std::unexpected(leaves_the_pack(shown));
    auto cannot = [&](const base::OpenFailure& failure) {
      return std::unexpected(failure.error == EXDEV ? leaves_the_pack(shown)
                                                    : fmt::format("cannot open {}: {}", path.string(), failure.reason));
    };
    auto folder = open_folder(pack_dir);
    if (!folder) return cannot(folder.error());
    auto file = base::open_regular_beneath(folder->get(), relative);
    if (!file) return cannot(file.error());
    // The decoder opens the very file checked above, through its descriptor.
    const std::string by_fd = fmt::format("/proc/self/fd/{}", file->get());
    auto decoder = vcam_core::AvDecoder::open(by_fd);
    if (!decoder) {
      std::string error = std::move(decoder.error());
      // The decoder knows the file by its descriptor path, so that is replaced with the path the
      // caller passed.
      if (const auto at = error.find(by_fd); at != std::string::npos) error.replace(at, by_fd.size(), path.string());
      return std::unexpected(std::move(error));
    }
    return std::unique_ptr<vcam_core::VideoDecoder>(std::move(*decoder));
  };
}

}  // namespace player::roomfx
