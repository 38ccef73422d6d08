#pragma once
// Finding and loading room-effect packs. A pack is the folder
// fxpacks/<name>.fxpack in the application data folder, with its pack.json
// and the tables, pictures and videos it names. Loaded packs are cached by
// folder and pack.json's modification time.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "player/roomfx/layers.hpp"
#include "player/roomfx/pack.hpp"
#include "player/roomfx/raw.hpp"

namespace player::roomfx {

using Shared = std::shared_ptr<const Pack>;

// The folder of the pack `name` (1 to 64 ASCII letters, digits, "-" and "_");
// nothing for any other name. Touches nothing on disk.
std::optional<std::filesystem::path> dir(const std::filesystem::path& data_dir, std::string_view name);

// Loaded packs by folder, each with the modification time of the pack.json it
// was read from; at most 16, emptied whole when a 17th folder comes. Locked
// only for a look-up or an insert, never while a pack loads, so any thread may
// use it. A failed load leaves it as it was. The studio keeps one for its run
// with the app's state, so every power that names a pack shares its load.
class PackCache {
 public:
  // The pack in `pack_dir`, from the cache while its pack.json keeps its
  // modification time. Blocking: reads files and may decode a picture.
  std::expected<Shared, std::string> load(const std::filesystem::path& pack_dir);
  std::size_t size() const;

 private:
  using ModTime = std::pair<std::int64_t, std::int64_t>;  // seconds, nanoseconds
  mutable std::mutex mutex_;
  std::map<std::filesystem::path, std::pair<ModTime, Shared>> packs_;
};

// Reads and checks the pack in `pack_dir`, without the cache.
std::expected<Pack, std::string> load(const std::filesystem::path& pack_dir);

// Checks pack.json's record in the order the messages are given, reading the
// files it names through `files`.
std::expected<Pack, std::string> parse(const raw::Pack& record, const std::filesystem::path& pack_dir,
                                       const FileReader& files);

// The reader of the files of the pack in `pack_dir`: "path {} leaves the
// pack" for a path that breaks the rule or would lead out of the folder (a
// symbolic link included), "{path}: {system error}" when it cannot be read.
FileReader pack_files(const std::filesystem::path& pack_dir);

}  // namespace player::roomfx
