/*
 * Small file helpers of the stage: its local error, atomic writes that create the parent folder
 * first, and the check a display id must pass, whether given directly or read from a file.
 */
#include "stage/files.hpp"

#include <algorithm>

#include "base/files.hpp"
#include "base/text.hpp"

namespace stage {
namespace {

constexpr std::size_t kMaxDisplayBytes = 128;

// U+0000 to U+001F, U+007F to U+009F: in UTF-8, the bytes below 0x20, 0x7F,
// and 0xC2 followed by 0x80 to 0x9F.
bool has_control(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    // 0xC2 0x85 is a control character, 0xC2 0xA0 is not. The lower bound 0x80 goes unchecked
    // because display_id_ok has already required valid UTF-8.
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
  }
  return false;
}

}  // namespace

api::ApiError local(std::string_view text) { return api::ApiError::local("stage_failed", std::string(text)); }

std::expected<void, std::string> write_atomic(const std::filesystem::path& path, std::string_view bytes) {
  if (path.has_parent_path())
    if (auto made = base::create_private_dirs(path.parent_path()); !made) return made;
  return base::write_file_atomic(path, bytes);
}

bool display_id_ok(std::string_view id) {
  return !id.empty() && id.size() <= kMaxDisplayBytes && base::is_valid_utf8(id) && !has_control(id);
}

std::optional<std::string> read_display_file(const std::filesystem::path& path) {
  auto text = base::read_file(path);
  // The text is not trimmed, so a file ending in a newline is refused.
  if (!text || !display_id_ok(*text)) return std::nullopt;
  return text;
}

}  // namespace stage
