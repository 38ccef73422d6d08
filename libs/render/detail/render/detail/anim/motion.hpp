#pragma once
// Character clips on a skinned model: a clip made on a character's skeleton
// becomes an ordinary clip of the model's own skeleton. Bones are matched by
// name, each bone's rest direction is measured on both sides, the source
// motion is carried over as world-space turns from the rest pose, the hips
// move by the ratio of the hip heights, and the spine turns so that the
// model's pelvis-to-neck direction follows the source's. Runs on the model
// loader's thread, once per clip.
#include <expected>
#include <filesystem>
#include <string>

#include "render/detail/models/meshes.hpp"

namespace render::anim {

// Reads the clip file `clip` and the character file `source` it was made on,
// and appends the retargeted clip to `skin`'s clips as `name`, after removing
// every clip of that name. Errors read "{path}: {message}"; on an error the
// model is unchanged.
std::expected<void, std::string> load_motion(anim::SkinData& skin, const std::filesystem::path& clip,
                                             const std::filesystem::path& source, const std::string& name);

}  // namespace render::anim
