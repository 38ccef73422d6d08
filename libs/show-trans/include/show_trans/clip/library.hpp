#pragma once
// A library folder of stinger source folders turned into packs in a cache
// folder, reused while their source is unchanged. Nothing here logs: the
// caller reports the library's errors.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "show_trans/clip/header.hpp"

namespace show_trans::clip {

// One usable clip: its pack's header and the pack file.
struct ClipInfo {
  Header header;
  std::filesystem::path pack;
};

struct Library {
  std::vector<ClipInfo> clips;  // by id, byte-wise; equal ids keep folder order
  // (subject, message) in the order they happened: the subject is the clip's
  // folder name, or the folder path for a failure of a whole folder.
  std::vector<std::pair<std::string, std::string>> errors;
};

// Every folder of `library` holding a "meta.json" file, in byte-wise path
// order, checked and packed at the scaled canvas into "{folder name}.stk" in
// `cache` (made with its parents, private to the user) unless the pack there
// is not older than the folder's "meta.json" and was packed at this scale and
// size. Never fails as a whole: each rejected clip is one error.
Library load_library_scaled(const std::filesystem::path& library, const std::filesystem::path& cache,
                            std::uint32_t canvas_width, std::uint32_t canvas_height, float scale);

// The same at scale 1.0.
Library load_library(const std::filesystem::path& library, const std::filesystem::path& cache,
                     std::uint32_t canvas_width, std::uint32_t canvas_height);

}  // namespace show_trans::clip
