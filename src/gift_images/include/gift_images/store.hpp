#pragma once
// The gift picture store the stage holds: picture files "{id}.img" in its
// folder, the picture links learned per gift id, the names already reported
// as having no picture, and the ids whose download is under way. Each of the
// three sets has its own lock, held only for one look-up or change.
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "api/api.hpp"
#include "shell/keyed_lock.hpp"
#include "stage_battle/battle.hpp"

namespace gift_images {

// The entries the learned links and the reported names hold at most.
inline constexpr std::size_t kKeptEntries = 1000;
// The pictures the folder keeps, and the largest picture fetched.
inline constexpr std::size_t kKeptPictures = 300;
inline constexpr std::uint64_t kPictureBytes = 524288;

// The gift's "giftId"; else the id of a well-known gift whose name equals the
// trimmed "giftName" without regard to ASCII case; else 0.
std::uint64_t id_of(const stage_battle::Gift& gift);

// The ids of the well-known gifts, in the order of their table.
std::vector<std::uint64_t> known_ids();

// Starts the download of one gift's picture, from the link when there is one.
using Spawn = std::function<void(std::uint64_t id, std::optional<std::string> url)>;

class GiftImages {
 public:
  explicit GiftImages(std::filesystem::path dir) : dir_(std::move(dir)) {}

  const std::filesystem::path& dir() const { return dir_; }
  // "{id}.img" in the folder.
  std::filesystem::path file_of(std::uint64_t id) const;
  // Whether the id's picture is in the folder as a regular file.
  bool stored(std::uint64_t id) const;

  // Remembers an allowed https picture link for a gift id (id 0 and other
  // links ignored).
  void learn(std::uint64_t id, const std::string& url);
  std::optional<std::string> learned(std::uint64_t id) const;

  // A copy of the gift whose icon is the local picture file when one exists.
  stage_battle::Gift for_stage(const stage_battle::Gift& gift) const;

  // The gift intake: an icon off the allowed hosts becomes the link learned
  // for the gift's id (or empty); a gift with neither link nor file is
  // reported once on standard error; a missing picture is downloaded with
  // `spawn`, one download per id at a time.
  void ensure(stage_battle::Gift& gift, const Spawn& spawn);

  // The download of `id` ended.
  void done(std::uint64_t id);

  // Learns the icon links of the `ids` without a picture from the web
  // service, then downloads those pictures one after the other. Failures end
  // quietly: an id without a link is skipped.
  boost::asio::awaitable<void> fetch(api::Api api, std::string token, std::vector<std::uint64_t> ids);

  // Fetches one picture, keeps it as "{id}.img" when it decodes, then trims
  // the folder to its newest pictures; whether the picture was put in place.
  // Writers of one id take turns, so a rename only ever moves a whole file.
  boost::asio::awaitable<bool> download(api::Api api, std::string url, std::uint64_t id);

 private:
  void report(std::uint64_t id, const stage_battle::Gift& gift, const std::string& key);

  const std::filesystem::path dir_;
  mutable std::mutex urls_mutex_;
  std::map<std::uint64_t, std::string> urls_;  // guarded by urls_mutex_
  std::mutex reported_mutex_;
  std::set<std::string> reported_;  // guarded by reported_mutex_
  std::mutex busy_mutex_;
  std::set<std::uint64_t> busy_;  // guarded by busy_mutex_
  // One writer per "{id}.part", whoever asks: the intake's task or a fetch.
  shell::KeyedLock writers_;
};

}  // namespace gift_images
