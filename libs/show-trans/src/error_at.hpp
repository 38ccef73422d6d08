#pragma once
// Error texts of the pack and frame files, each naming its file.
#include <fmt/format.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace show_trans::clip {

inline std::string at(const std::filesystem::path& path, std::string_view text) {
  return fmt::format("{}: {}", path.string(), text);
}

}  // namespace show_trans::clip
