#pragma once
// Where the renderer finds media in the assets folder: a name must resolve to
// an entry directly inside its folder, whatever links lie on the way.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace renderer::world {

struct ResolvedPath {
  std::filesystem::path joined;  // folder / name, as given
  std::filesystem::path real;    // every link followed
};

// `folder` / `name`, refused as "{label} is not installed" when it cannot be
// resolved and "{label} is outside the assets folder" unless its real path
// lies directly inside the folder's real path.
std::expected<ResolvedPath, std::string> resolve_inside(const std::filesystem::path& folder, std::string_view name,
                                                        std::string_view label);

// The video file `assets_dir` / `folder_name` / "{id}.mp4" (`word` is "loop"
// or "shield" in the error texts); the joined path is the one to open.
std::expected<std::filesystem::path, std::string> media_path(const std::filesystem::path& assets_dir,
                                                             std::string_view folder_name, std::string_view word,
                                                             std::string_view id);

// Whether `inner`'s components begin with all of `outer`'s.
bool lies_under(const std::filesystem::path& inner, const std::filesystem::path& outer);

}  // namespace renderer::world
