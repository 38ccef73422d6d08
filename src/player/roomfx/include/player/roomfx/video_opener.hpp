#pragma once
// How the compose loop opens a pack's clip and fill videos: the platform file
// decoder, kept to the pack folder.
#include <filesystem>

#include "player/fxvideo/video.hpp"

namespace player::roomfx {

// Opens paths inside `pack_dir` (the pack folder joined with a layer's
// path); a path that would lead out of it, through ".." or a symbolic link,
// fails with "path {} leaves the pack".
fxvideo::Opener video_opener(const std::filesystem::path& pack_dir);

}  // namespace player::roomfx
