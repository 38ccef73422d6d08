// Reading a character clip and the character it was made on, and attaching
// the retargeted clip to a skinned model.
#include "render/detail/anim/motion.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "render/detail/anim/motion_retarget.hpp"
#include "render/detail/cine/dancers/character_files.hpp"

namespace render::anim {
namespace fs = std::filesystem;
std::expected<void, std::string> load_motion(anim::SkinData& skin, const fs::path& clip, const fs::path& source,
                                             const std::string& name) {
  const auto character = cine::dancers::read_character(source);
  if (!character) return std::unexpected(character.error());
  const auto decoded = cine::dancers::read_clip(clip);
  if (!decoded) return std::unexpected(decoded.error());
  const character::skin::Skeleton skeleton(character->bones);
  auto made = retarget(skeleton, *decoded, skin.skeleton, name);
  if (!made) return std::unexpected(fmt::format("{}: {}", clip.string(), made.error()));
  std::erase_if(skin.skeleton.clips, [&](const anim::Clip& c) { return c.name == name; });
  skin.skeleton.clips.push_back(std::move(*made));
  return {};
}

}  // namespace render::anim
