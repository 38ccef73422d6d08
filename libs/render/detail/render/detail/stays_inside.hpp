#pragma once
// Confining the files a world package names to the package's folder.
#include <filesystem>

namespace render {

// Whether `path`, resolved (symbolic links followed as far as they exist),
// lies inside `folder`.
bool stays_inside(const std::filesystem::path& folder, const std::filesystem::path& path);

}  // namespace render
