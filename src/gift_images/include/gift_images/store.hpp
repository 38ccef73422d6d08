#pragma once
// The gift picture store the stage holds: picture files "{id}.img" in its
// folder, the picture links learned per gift id, the names already reported
// as having no picture, and the ids whose download is under way. Each of the
// three sets has its own lock, held only for one look-up or change.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "stage/battle.hpp"

namespace gift_images {

// The entries the learned links and the reported names hold at most.
inline constexpr std::size_t kKeptEntries = 1000;

// The gift's "giftId"; else the id of a well-known gift whose name equals the
// trimmed "giftName" without regard to ASCII case; else 0.
std::uint64_t id_of(const stage::Gift& gift);

// Starts the download of one gift's picture, from the link when there is one.
using Spawn = std::function<void(std::uint64_t id, std::optional<std::string> url)>;

class GiftImages {
 public:
  explicit GiftImages(std::filesystem::path dir) : dir_(std::move(dir)) {}

  const std::filesystem::path& dir() const { return dir_; }
  // "{id}.img" in the folder.
  std::filesystem::path file_of(std::uint64_t id) const;

  // Remembers an allowed https picture link for a gift id (id 0 and other
  // links ignored).
  void learn(std::uint64_t id, const std::string& url);
  std::optional<std::string> learned(std::uint64_t id) const;

  // A copy of the gift whose icon is the local picture file when one exists.
  stage::Gift for_stage(const stage::Gift& gift) const;

  // The gift intake: an icon off the allowed hosts becomes the link learned
  // for the gift's id (or empty); a gift with neither link nor file is
  // reported once on standard error; a missing picture is downloaded with
  // `spawn`, one download per id at a time.
  void ensure(stage::Gift& gift, const Spawn& spawn);

  // The download of `id` ended.
  void done(std::uint64_t id);

 private:
  void report(std::uint64_t id, const stage::Gift& gift, const std::string& key);

  const std::filesystem::path dir_;
  mutable std::mutex urls_mutex_;
  std::map<std::uint64_t, std::string> urls_;  // guarded by urls_mutex_
  std::mutex reported_mutex_;
  std::set<std::string> reported_;  // guarded by reported_mutex_
  std::mutex busy_mutex_;
  std::set<std::uint64_t> busy_;  // guarded by busy_mutex_
};

}  // namespace gift_images
