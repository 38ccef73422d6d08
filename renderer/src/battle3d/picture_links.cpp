/*
 * Decides which picture links may be fetched: a numbered file in a local `gifts` folder, or an
 * https link to a listed domain. These checks look only at the text of the link; no file is opened
 * and no name is looked up.
 */
#include "renderer/battle3d/picture_links.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "addresses/service.hpp"
#include "base/text.hpp"

namespace renderer::battle3d {
namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool is_host_byte(char c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.';
}

bool is_control(std::uint32_t code) { return code <= 0x1F || (code >= 0x7F && code <= 0x9F); }

bool in_domain(std::string_view host, std::string_view domain) {
  // The dot must stand right before the domain: `a.pics` is in `pics`, but `apics` is not.
  return host == domain || (host.size() > domain.size() && host.ends_with(domain) &&
                            host[host.size() - domain.size() - 1] == '.');
}

// Valid UTF-8 without control characters or Unicode white space.
bool plain_text(std::string_view text) {
  if (!base::is_valid_utf8(text)) return false;
  if (base::without_scalars(text, is_control).size() != text.size()) return false;
  const auto pieces = base::split_unicode_space(text);
  // One piece as long as the whole text means that no white space was split off, at the ends or
  // between.
  return text.empty() || (pieces.size() == 1 && pieces.front().size() == text.size());
}

}  // namespace

bool is_local_gift_picture(std::string_view path) {
  if (!path.starts_with('/')) return false;
  const std::size_t slash = path.rfind('/');
  const std::string_view name = path.substr(slash + 1);
  // A name of four characters would be the bare ending, so at least one digit is required.
  if (name.size() <= 4 || !name.ends_with(".img")) return false;
  const std::string_view number = name.substr(0, name.size() - 4);
  if (number.size() > 20 || !std::ranges::all_of(number, is_ascii_digit)) return false;
  const std::string_view folder = path.substr(0, slash);
  return folder.substr(folder.rfind('/') + 1) == "gifts";
}

// Compares exact bytes, so the host must already be in lower case.
bool host_allowed(std::string_view host) {
  return std::ranges::any_of(addresses::kPictureDomains,
                             [host](std::string_view domain) { return in_domain(host, domain); }) ||
         in_domain(host, addresses::kMakerDomain);
}

bool https_picture_link(std::string_view link) {
  constexpr std::string_view kScheme = "https://";
  if (!link.starts_with(kScheme) || link.size() > kLongestPictureLink) return false;
  const std::string_view rest = link.substr(kScheme.size());
  if (!plain_text(rest)) return false;
  const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  // A colon or an at sign is not a host byte, so links with a port or a user name are refused.
  if (!std::ranges::all_of(host, is_host_byte)) return false;
  return host_allowed(base::ascii_lowercase(host));
}

}  // namespace renderer::battle3d
