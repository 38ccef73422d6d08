/*
 * Derives names and switches from the environment. Functions ending in _from, like entry_name,
 * work only on their arguments, while profile(), skip_camera_extension() and instance_name() feed
 * them the process's variables.
 */
#include "profile/profile.hpp"

#include <algorithm>
#include <cstdlib>

#include "base/text.hpp"

namespace profile {

bool is_valid_name(std::string_view name) {
  if (name.empty() || name.size() > 32) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    // Plain ranges do not depend on the locale, and bytes of multi-byte letters fall outside them.
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
}

std::optional<std::string> profile_from(const char* value) {
  // The null test must come first, since a string_view cannot be built from null.
  if (value == nullptr || !is_valid_name(value)) return std::nullopt;
  return std::string(value);
}

const std::optional<std::string>& profile() {
  // The static is initialised once, even with several threads; later changes to the variable have
  // no effect.
  static const std::optional<std::string> read = profile_from(std::getenv("ZNQ_STUDIO_PROFILE"));
  return read;
}

std::string entry_name(std::string_view base, const std::optional<std::string>& profile) {
  // Checked again because callers can pass a name that did not come from profile_from.
  if (profile && is_valid_name(*profile)) return std::string(base) + "-" + *profile;
  return std::string(base);
}

bool skip_camera_extension_from(const std::optional<std::string>& profile, const char* value) {
  return profile.has_value() && value != nullptr && std::string_view(value) == "1";
}

bool skip_camera_extension() {
  return skip_camera_extension_from(profile(), std::getenv("ZNQ_PROFILE_SKIP_CAMERA_EXTENSION"));
}

bool unstamped(std::string_view version) { return version == "0.1.0"; }

std::string instance_name_from(const char* computername, const char* hostname) {
  const auto usable = [](const char* value) { return value != nullptr && base::is_valid_utf8(value); };
  if (usable(computername)) return computername;
  if (usable(hostname)) return hostname;
  return "Zarnell Zovuzo";
}

std::string instance_name() { return instance_name_from(std::getenv("COMPUTERNAME"), std::getenv("HOSTNAME")); }

}  // namespace profile
