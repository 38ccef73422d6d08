#pragma once
// Confining the files a world package names to the package's folder.
#include <filesystem>

namespace render {

// Whether `path`, already joined to `folder`, is confined to it as
// `base::confine` confines a name: no ".." step, no symbolic link leading out
// (links followed as far as they exist).
bool stays_inside(const std::filesystem::path& folder, const std::filesystem::path& path);

}  // namespace render
