#pragma once
// Worlds in the stage assets folder: where an installed world and its
// neighbours lie, whether the installed copy is the one a digest names, and
// the installer of world packages (a strict zip subset). Everything here is
// synchronous file work; callers run it on a blocking worker.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stage_world {

// The install messages, exactly as callers compare them.
inline constexpr std::string_view kBadWorldId = "bad world id";
inline constexpr std::string_view kTooLarge = "package too large";
inline constexpr std::string_view kCouldNotWrite = "could not write the world";
inline constexpr std::string_view kDamaged = "damaged package";
inline constexpr std::string_view kTooManyEntries = "too many entries";
inline constexpr std::string_view kBadEntryName = "bad entry name";
inline constexpr std::string_view kNotStoreOrDeflate = "entry is not plain store or deflate";
inline constexpr std::string_view kLinkEntry = "link entry";
inline constexpr std::string_view kNestedTooDeep = "nested too deep";
inline constexpr std::string_view kEntryTooLarge = "entry too large";
inline constexpr std::string_view kTooLargeUnpacked = "package too large unpacked";
// The most bytes a package may unpack to.
inline constexpr std::uint64_t kMaxUnpackedBytes = 256ull << 20;
inline constexpr std::string_view kDuplicateName = "duplicate entry name";
inline constexpr std::string_view kNoScene = "no scene.json";

inline constexpr std::uint64_t kMaxPackageBytes = 64ull << 20;

// One file of a package, in central directory order.
struct Entry {
  std::string name;
  std::uint32_t crc = 0;
  std::uint64_t start = 0;  // offset of its stored data in the package
  std::uint64_t end = 0;    // just past its stored data
  std::uint64_t size = 0;   // uncompressed
  bool deflated = false;
};

// A world id: 1 to 64 ASCII letters, digits, "-", "." or "_", not starting
// or ending with ".".
bool world_id_ok(std::string_view id);

// "<assets>/worlds/<id>", none for a bad id.
std::optional<std::filesystem::path> world_dir(const std::filesystem::path& assets, std::string_view id);

// "<assets>/worlds/.<id>.<suffix>"; the id is not checked.
std::filesystem::path beside(const std::filesystem::path& assets, std::string_view id, std::string_view suffix);

// The installed world is the one with this digest (letter case and white
// space around the stored digest ignored).
bool current(const std::filesystem::path& assets, std::string_view id, std::string_view sha256);

// Where the entry `name` goes under `base`; none when the name is not
// allowed (empty segments, trailing space or dot, "\", ":", control
// characters, reserved device names).
std::optional<std::filesystem::path> out_path(const std::filesystem::path& base, std::string_view name);

// Checks a whole package held in memory; its entries or the message.
std::expected<std::vector<Entry>, std::string_view> plan(std::string_view package);

// Checks the package file, unpacks it into "<assets>/worlds/.<id>.new" and
// swaps that in for the world, writing the digest beside it.
std::expected<void, std::string_view> install(const std::filesystem::path& package,
                                              const std::filesystem::path& assets, std::string_view id,
                                              std::string_view sha256);

}  // namespace stage_world
