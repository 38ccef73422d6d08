// Reading a character clip and the character it was made on, and attaching
// the retargeted clip to a skinned model.
#include "render/motion.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "character/format.hpp"
#include "render/file_bytes.hpp"
#include "motion_retarget.hpp"

namespace render::motion {
namespace fs = std::filesystem;
using detail::read_bytes;

// The skin is changed only in the last steps, after reading, decoding and retargeting have all
// succeeded, so an error leaves its clips as they were.
std::expected<void, std::string> load_motion(anim::SkinData& skin, const fs::path& clip, const fs::path& source,
                                             const std::string& name) {
  const auto character_bytes = read_bytes(source);
  if (!character_bytes) return std::unexpected(character_bytes.error());
  const auto character = character::format::read(*character_bytes);
  if (!character) return std::unexpected(fmt::format("{}: {}", source.string(), character.error().display()));
  const auto clip_bytes = read_bytes(clip);
  if (!clip_bytes) return std::unexpected(clip_bytes.error());
  const auto decoded = character::clip::read(*clip_bytes);
  if (!decoded) return std::unexpected(fmt::format("{}: {}", clip.string(), decoded.error().display()));
  // The clip's motion is expressed for the source character's bones, so retarget needs that
  // skeleton as well as the skin's own.
  const character::skin::Skeleton skeleton(character->bones);
  auto made = retarget(skeleton, *decoded, skin.skeleton, name);
  if (!made) return std::unexpected(fmt::format("{}: {}", clip.string(), made.error()));
  // Loading under a name already in use replaces that clip. The new one goes to the end, so
  // positions can shift: idle, walk, run becomes idle, run, walk after walk is loaded again.
  std::erase_if(skin.skeleton.clips, [&](const anim::Clip& c) { return c.name == name; });
  skin.skeleton.clips.push_back(std::move(*made));
  return {};
}

}  // namespace render::motion
