#pragma once
// The operating system's identification file (os-release): lines of
// KEY=value, a value optionally in double or single quotes.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// Where the file lives: /etc/os-release, else /usr/lib/os-release.
std::vector<std::filesystem::path> os_release_files();

// The value of `key` in the first of `files` that can be read, unquoted
// (inside double quotes a backslash keeps the next character as it is);
// nothing when that file does not set the key or none can be read. Comments
// and lines without "=" are skipped; a later line setting the key wins.
std::optional<std::string> os_release_value(std::string_view key,
                                            const std::vector<std::filesystem::path>& files = os_release_files());

}  // namespace base
