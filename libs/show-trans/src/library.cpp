/*
 * Brings a folder of clips into a cache of packs and returns what can be played, with an error
 * entry for what cannot. For each clip folder it reuses the cached pack if that is fresh and has
 * the right scale and size, and otherwise validates, packs and saves the clip again. One bad clip
 * does not stop the others, but an unreadable library or an unusable cache folder ends the load
 * with a single error.
 */
#include "show_trans/clip/library.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "base/files.hpp"
#include "base/text.hpp"
#include "show_trans/clip/pack.hpp"
#include "show_trans/clip/reader.hpp"
#include "show_trans/clip/validate.hpp"

namespace show_trans::clip {
namespace {

namespace fs = std::filesystem;

// The clip folders of the library in byte-wise path order, or nothing when
// the library cannot be listed.
std::optional<std::vector<fs::path>> clip_folders(const fs::path& library) {
  std::error_code error;
  fs::directory_iterator it(library, error);
  if (error) return std::nullopt;
  std::vector<fs::path> folders;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    std::error_code ignored;
    // Anything without a meta.json file is passed over silently rather than reported as a broken
    // clip.
    if (fs::is_regular_file(it->path() / "meta.json", ignored)) folders.push_back(it->path());
  }
  std::sort(folders.begin(), folders.end(), [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
  return folders;
}

std::optional<fs::file_time_type> modified(const fs::path& path) {
  std::error_code error;
  const auto time = fs::last_write_time(path, error);
  if (error) return std::nullopt;
  return time;
}

// The cached pack's header when the pack can be used as it is.
std::optional<Header> reusable(const fs::path& pack, const fs::path& folder, float scale, Size target) {
  const auto pack_time = modified(pack);
  const auto meta_time = modified(folder / "meta.json");
  // Freshness is judged by the time of meta.json alone, and equal times count as fresh. If either
  // time cannot be read, the clip is packed again.
  if (!pack_time || !meta_time || *pack_time < *meta_time) return std::nullopt;
  auto header = Pack::load_header(pack);
  // The same cache may hold packs made for another canvas or scale; the exact comparison makes
  // those be rebuilt.
  if (!header || header->scale != scale || header->width != target.width || header->height != target.height)
    return std::nullopt;
  return std::move(*header);
}

}  // namespace

Library load_library_scaled(const fs::path& library, const fs::path& cache, std::uint32_t canvas_width,
                            std::uint32_t canvas_height, float scale) {
  const Size target = target_size(canvas_width, canvas_height, scale);
  Library out;
  const auto folders = clip_folders(library);
  if (!folders) {
    out.errors.emplace_back(library.string(), "library folder unreadable");
    return out;
  }
  auto made = base::create_private_dirs(cache);
  std::error_code error;
  // A path that exists but is not a folder sets no error code, so ENOTDIR supplies the text.
  if (made && !fs::is_directory(cache, error)) made = std::unexpected(system_error_text(error ? error.value() : ENOTDIR));
  if (!made) {
    out.errors.emplace_back(cache.string(), fmt::format("cache folder: {}", made.error()));
    return out;
  }
  for (const fs::path& folder : *folders) {
    // Used for both the pack's file name and the error entries: the folder `wipe` is cached as
    // wipe.stk.
    const std::string name = base::to_valid_utf8(folder.filename().native());
    const fs::path pack_path = cache / (name + ".stk");
    if (auto header = reusable(pack_path, folder, scale, target)) {
      out.clips.push_back({std::move(*header), pack_path});
      continue;
    }
    auto pack = validate_and_pack_scaled(folder, canvas_width, canvas_height, scale);
    if (!pack) {
      out.errors.emplace_back(name, std::move(pack.error()));
      continue;
    }
    // The result keeps just the header and the pack's path, so a clip is listed only once its pack
    // is on disk.
    if (auto saved = pack->save(pack_path); !saved) {
      out.errors.emplace_back(name, std::move(saved.error()));
      continue;
    }
    out.clips.push_back({std::move(pack->header), pack_path});
  }
  // Clips with the same id keep the path order of their folders, so the result does not depend on
  // how the system lists the directory.
  std::stable_sort(out.clips.begin(), out.clips.end(),
                   [](const ClipInfo& a, const ClipInfo& b) { return a.header.id < b.header.id; });
  return out;
}

Library load_library(const fs::path& library, const fs::path& cache, std::uint32_t canvas_width,
                     std::uint32_t canvas_height) {
  return load_library_scaled(library, cache, canvas_width, canvas_height, 1.0f);
}

}  // namespace show_trans::clip
