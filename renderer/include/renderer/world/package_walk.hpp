#pragma once
// The checks of a world package folder before any of its files is read: a
// bounded number of entries and nesting levels, no symbolic links, and
// nothing whose real path leaves the package. The walk never changes the disk.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>

namespace renderer::world {

inline constexpr std::size_t kMaxPackageEntries = 4096;
// The package folder is level 0; a folder at the next level down is refused.
inline constexpr std::size_t kMaxPackageDepth = 8;

// Walks `folder` at nesting `depth` below the package whose real path is
// `root`, adding its entries to `count`; the first failure's text.
std::expected<void, std::string> walk_package(const std::filesystem::path& root, const std::filesystem::path& folder,
                                              std::size_t depth, std::size_t& count);

}  // namespace renderer::world
