#include <algorithm>
#include <array>

#include "base/files.hpp"
#include "base/text.hpp"
#include "stage_world/world.hpp"

namespace stage_world {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxIdBytes = 64;

bool ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// "\", ":", U+0000 to U+001F and U+007F to U+009F (the latter two bytes long
// in UTF-8: 0xC2 0x80 to 0xC2 0x9F).
bool has_forbidden_character(std::string_view segment) {
  for (std::size_t i = 0; i < segment.size(); ++i) {
    const auto byte = static_cast<unsigned char>(segment[i]);
    if (byte < 0x20 || byte == 0x7F || byte == '\\' || byte == ':') return true;
    if (byte == 0xC2 && i + 1 < segment.size()) {
      const auto next = static_cast<unsigned char>(segment[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

// Names some systems keep for devices, whatever follows their first dot.
bool reserved_device_name(std::string_view segment) {
  std::string stem(segment.substr(0, segment.find('.')));
  std::ranges::transform(stem, stem.begin(), ascii_upper);
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '0' &&
         stem[3] <= '9';
}

bool segment_ok(std::string_view segment) {
  return !segment.empty() && segment.back() != ' ' && segment.back() != '.' && !has_forbidden_character(segment) &&
         !reserved_device_name(segment);
}

}  // namespace

bool world_id_ok(std::string_view id) {
  return !id.empty() && id.size() <= kMaxIdBytes && id.front() != '.' && id.back() != '.' &&
         std::ranges::all_of(id, [](char c) { return ascii_alnum(c) || c == '-' || c == '.' || c == '_'; });
}

std::optional<fs::path> world_dir(const fs::path& assets, std::string_view id) {
  if (!world_id_ok(id)) return std::nullopt;
  return assets / "worlds" / std::string(id);
}

fs::path beside(const fs::path& assets, std::string_view id, std::string_view suffix) {
  return assets / "worlds" / ("." + std::string(id) + "." + std::string(suffix));
}

bool current(const fs::path& assets, std::string_view id, std::string_view sha256) {
  const auto dir = world_dir(assets, id);
  if (!dir) return false;
  std::error_code error;
  if (!fs::is_regular_file(*dir / "scene.json", error)) return false;
  const auto stored = base::read_file(beside(assets, id, "sha256"));
  if (!stored || !base::is_valid_utf8(*stored)) return false;
  const std::string_view digest = base::trim_unicode(*stored);
  return std::ranges::equal(digest, sha256, [](char a, char b) { return ascii_lower(a) == ascii_lower(b); });
}

std::optional<fs::path> out_path(const fs::path& base, std::string_view name) {
  if (!base::is_valid_utf8(name)) return std::nullopt;
  fs::path joined = base;
  std::string_view rest = name;
  for (;;) {
    const std::size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    if (!segment_ok(segment)) return std::nullopt;
    joined /= std::string(segment);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  // The segment rules already keep every component a plain name; this holds
  // the result to the base whatever they miss.
  const fs::path below = joined.lexically_relative(base);
  if (below.empty() || below.is_absolute()) return std::nullopt;
  for (const fs::path& part : below)
    if (part == "." || part == ".." || part.empty()) return std::nullopt;
  return joined;
}

}  // namespace stage_world
