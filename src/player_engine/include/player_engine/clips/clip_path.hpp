#pragma once
// Where clips may come from: only regular files inside the clips folder of
// the application data folder, judged on their canonical paths so that ".."
// and symbolic links cannot lead out of it.
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

#include "api/api_error.hpp"

namespace player_engine {

// The application data folder, as the application shell's path resolver gives it.
using DataDir = std::function<std::expected<std::filesystem::path, std::string>()>;

// "clips" in the application data folder, made with any missing parents;
// "play_failed" with the resolver's or the file system's error text.
std::expected<std::filesystem::path, api::ApiError> clips_dir(const DataDir& data_dir);

// The canonical clip path, or "clips folder is missing", "clip not found" or
// "clip must be a downloaded file in the clips folder".
std::expected<std::filesystem::path, std::string> validate_clip_path(const std::filesystem::path& folder,
                                                                     const std::string& path);

}  // namespace player_engine
