/*
 * Judges cameras by name and by key: it tells virtual cameras from real ones, finds the attached
 * camera a saved key means and maps phone keys to lanes. Camera names and ids are compared in
 * ASCII lower case, while phone keys must be written in lower case.
 */
#include "player/setup/matching.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "base/text.hpp"

namespace player::setup {
namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) { return lowered(a) == lowered(b); }

// Expects lowered text; a capital letter would count as a gap between words.
bool is_word_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

constexpr std::array<std::string_view, 9> kVirtualWords = {"obs",     "ndi",     "vcam",     "xsplit",   "virtual",
                                                           "manycam", "e2esoft", "splitcam", "broadcast"};

}  // namespace

bool is_own_camera(std::string_view name) {
  return equal_ignoring_case(base::trim_unicode(name), kOwnCameraName);
}

// Compares whole words, so "OBS Camera" is virtual through "obs" but "Jobs Camera" is not. "snap
// camera" is searched as a phrase, because the loop sees one word at a time.
bool is_virtual_camera(std::string_view name) {
  if (is_own_camera(name)) return true;
  const std::string text = lowered(name);
  if (text.find("snap camera") != std::string::npos) return true;
  for (std::size_t i = 0; i < text.size();) {
    if (!is_word_char(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && is_word_char(text[end])) ++end;
    const std::string_view word(text.data() + i, end - i);
    if (std::find(kVirtualWords.begin(), kVirtualWords.end(), word) != kVirtualWords.end()) return true;
    i = end;
  }
  return false;
}

std::optional<std::string> hardware_key(std::string_view key) {
  const std::string text = lowered(key);
  const auto start = text.find("\\\\?\\");
  if (start == std::string::npos) return std::nullopt;
  const auto first = text.find('#', start);
  if (first == std::string::npos) return std::nullopt;
  const auto second = text.find('#', first + 1);
  if (second == std::string::npos) return std::nullopt;
  return text.substr(start, second - start);
}

std::optional<std::size_t> pick_camera(std::span<const CameraInfo> cameras, const std::optional<std::string>& key) {
  const auto position = [&](auto&& matches) -> std::optional<std::size_t> {
    const auto it = std::find_if(cameras.begin(), cameras.end(), matches);
    if (it == cameras.end()) return std::nullopt;
    return static_cast<std::size_t>(it - cameras.begin());
  };
  if (!key) return position([](const CameraInfo& c) { return !is_virtual_camera(c.name); });
  // The exact id goes first so that of two cameras with equal hardware keys the saved one wins.
  // Only when it is missing does the first camera with the same hardware key stand in.
  if (auto exact = position([&](const CameraInfo& c) { return equal_ignoring_case(c.id, *key); })) return exact;
  const auto hardware = hardware_key(*key);
  if (!hardware) return std::nullopt;
  return position([&](const CameraInfo& c) { return hardware_key(c.id) == hardware; });
}

// "phone" is lane 0 and "phone2" to "phone4" are lanes 1 to 3. "phone1", "phone5" and "phone2x"
// name no lane.
std::optional<std::uint32_t> lane_of(std::string_view key) {
  if (key == "phone") return 0;
  if (!key.starts_with("phone")) return std::nullopt;
  std::string_view number = key.substr(5);
  // from_chars accepts no plus sign, so one is removed by hand and "phone+2" equals "phone2".
  if (number.starts_with('+')) number.remove_prefix(1);
  if (number.empty()) return std::nullopt;
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
  if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
  if (n < 2 || n > 4) return std::nullopt;
  return static_cast<std::uint32_t>(n - 1);
}

// Shows lane + 1 to agree with the key: "phone3" is lane 2 and reads "Phone camera 3".
std::string lane_name(std::uint32_t lane) {
  return lane == 0 ? "Phone camera" : "Phone camera " + std::to_string(lane + 1);
}

}  // namespace player::setup
