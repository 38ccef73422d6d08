#pragma once
// Profiles: a second installation of the studio side by side with the first,
// with its own data folder, log folder and keychain entries.
#include <optional>
#include <string>
#include <string_view>

namespace profile {

// The application identifier; with a profile, the entry name replaces it.
inline constexpr std::string_view kBaseName = "app.zarnell.studio.desktop";

// True for 1 to 32 bytes of a-z, 0-9 and "-".
bool is_valid_name(std::string_view name);

// The profile of this process, read once from ZNQ_STUDIO_PROFILE; nothing when
// the variable is missing or not a valid name.
const std::optional<std::string>& profile();

// "base-profile" when the profile is present and valid, else the base name.
std::string entry_name(std::string_view base, const std::optional<std::string>& profile);

// True only with an active profile and ZNQ_PROFILE_SKIP_CAMERA_EXTENSION exactly "1".
bool skip_camera_extension();

// The same rules on given values, for callers and tests that do not read the environment.
std::optional<std::string> profile_from(const char* value);
bool skip_camera_extension_from(const std::optional<std::string>& profile, const char* value);

// The name this computer shows to the machines it links with: COMPUTERNAME
// when set and valid UTF-8, else HOSTNAME, else "Zarnell Zovuzo"; used unchanged.
std::string instance_name();
std::string instance_name_from(const char* computername, const char* hostname);

// A build whose version text is exactly "0.1.0" is unstamped and never updates.
bool unstamped(std::string_view version);

}  // namespace profile
