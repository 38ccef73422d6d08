/*
 * Normalises a gifter's raw fields into a Face or refuses them, and decides when two faces are one
 * gifter. The fields stay views until every rule has passed.
 */
#include "recent_gifters/face.hpp"

#include "api/rules.hpp"
#include "base/text.hpp"
#include "show/viewers/names.hpp"

namespace recent_gifters {

std::optional<Face> Face::of(std::string_view name, std::string_view handle, std::string_view avatar) {
  // Blanks go first, otherwise the at signs in " @@ana " would not be at the front.
  handle = base::trim_unicode(handle);
  while (handle.starts_with('@')) handle.remove_prefix(1);
  name = base::trim_unicode(name);
  if (avatar.empty() || avatar.size() > kLongestAvatar || !api::stage_image_url_ok(avatar)) return std::nullopt;
  // Tested after trimming, so a handle of "@@@" counts as empty.
  if (name.empty() && handle.empty()) return std::nullopt;
  if (show::viewers::is_demo_user(handle)) return std::nullopt;
  if (base::scalar_count(name) > kLongestName || base::scalar_count(handle) > kLongestName) return std::nullopt;
  return Face{std::string(name), std::string(handle), std::string(avatar)};
}

bool same_gifter(const Face& a, const Face& b) {
  if (!a.handle.empty() && !b.handle.empty()) return a.handle == b.handle;
  return a.name == b.name;
}

}  // namespace recent_gifters
