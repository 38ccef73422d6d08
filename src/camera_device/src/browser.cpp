#include "camera_device/browser.hpp"

#include <optional>

namespace camera_device {
namespace {

// Decodes one UTF-8 character at `at`; nothing for an invalid sequence.
std::optional<char32_t> next_code_point(std::string_view s, std::size_t& at) {
  const auto b0 = static_cast<unsigned char>(s[at]);
  const int len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xe ? 3 : (b0 >> 3) == 0x1e ? 4 : 0;
  if (len == 0 || at + len > s.size()) return std::nullopt;
  char32_t cp = len == 1 ? b0 : b0 & (0x7f >> len);
  for (int i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[at + i]);
    if ((b & 0xc0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (b & 0x3f);
  }
  at += static_cast<std::size_t>(len);
  return cp;
}

bool white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

bool control(char32_t c) { return c <= 31 || (c >= 127 && c <= 159); }

bool https_page(std::string_view url) {
  if (!url.starts_with("https://")) return false;
  for (std::size_t at = 0; at < url.size();) {
    const auto c = next_code_point(url, at);
    if (!c || white_space(*c) || control(*c)) return false;
  }
  return true;
}

}  // namespace

std::string_view camera_state_text(CameraState state) {
  switch (state) {
    case CameraState::NotInstalled: return "not_installed";
    case CameraState::InstalledOff: return "installed_off";
    case CameraState::On: return "on";
  }
  return "installed_off";
}

std::expected<void, std::string> BrowserOpeners::open(std::string_view url) {
  if (!https_page(url)) return std::unexpected(std::string("not an https page"));
  base::SpawnOptions options;
  options.in = base::Stdio::Null;
  auto child = base::spawn("xdg-open", {std::string(url)}, options);
  if (!child) return std::unexpected(child.error());
  std::lock_guard guard(lock_);
  std::erase_if(running_, [](base::Child& c) { return c.try_wait().has_value(); });
  running_.push_back(std::move(*child));
  return {};
}

}  // namespace camera_device
