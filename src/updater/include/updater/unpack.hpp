#pragma once
// Unpacks an update package (a gzip-compressed tar) into a folder, confined to
// it: only regular files, folders and symbolic links that stay inside; no
// absolute names, no "..", nothing written through a link.
#include <expected>
#include <filesystem>
#include <string>

namespace updater {

// `into` must exist and be empty. On failure it may hold part of the package.
std::expected<void, std::string> unpack(const std::filesystem::path& package, const std::filesystem::path& into);

}  // namespace updater
