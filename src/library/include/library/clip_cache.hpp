#pragma once
// The clip cache's side files and the clip records the front end lists: a
// job's poster and sound and a LIVE gift's icon fetched into the clips
// folder, each under a time limit and never failing (a missing file is a null
// path), and the lists built from them.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "api/api.hpp"
#include "api/job.hpp"
#include "api/live.hpp"
#include "json/record.hpp"
#include "library/poster_parts.hpp"
#include "shell/keyed_lock.hpp"

namespace library {

// A job as the front end lists it: the job's own keys, then its cached clip
// and its poster (null when there is none).
struct Clip {
  api::Job job;
  std::optional<std::string> localPath;
  std::optional<std::string> posterPath;
};

struct ClipPage {
  std::vector<Clip> items;
  std::optional<std::string> nextCursor;  // null on the last page
};

struct BattlesClips {
  std::vector<Clip> videos;
  bool reconnect = false;
};

inline constexpr std::chrono::seconds kPosterTimeLimit{10};
inline constexpr std::chrono::seconds kSoundTimeLimit{30};
inline constexpr std::chrono::seconds kIconTimeLimit{10};
inline constexpr std::size_t kKeptPosters = 300;
inline constexpr std::size_t kKeptSounds = 50;
inline constexpr std::size_t kKeptIcons = 300;
inline constexpr std::chrono::seconds kPosterPartAge{600};

// The job's poster "{id}.still.webp" in the folder, downloaded from its
// "stillUrl" (at most 4 MiB) through a part file named by `parts` unless it
// is there; none on any failure.
boost::asio::awaitable<std::optional<std::filesystem::path>> fetch_poster(api::Api api, std::filesystem::path folder,
                                                                          api::Job job, PosterParts& parts);

// A ready sound job's audio "{id}.mp3" or "{id}.m4a" (as its "resultUrl"
// ends) in the folder, downloaded (at most 10 MiB) unless it is there; none
// for any other job and on any failure. The file is written under its lock
// in `side_file_locks`.
boost::asio::awaitable<std::optional<std::filesystem::path>> fetch_sound(api::Api api, std::filesystem::path folder,
                                                                         api::Job job,
                                                                         shell::KeyedLock& side_file_locks);

// The gift's icon "gift-{id}.icon" in the folder, downloaded from its
// "iconUrl" (at most 512 KiB) unless it is there; none on any failure. The
// file is written under its lock in `side_file_locks`.
boost::asio::awaitable<std::optional<std::filesystem::path>> fetch_gift_icon(api::Api api,
                                                                             std::filesystem::path folder,
                                                                             api::LiveGift gift,
                                                                             shell::KeyedLock& side_file_locks);

// One poster path per job, in order, every poster fetched at once
// (`fetch_poster`), each within `poster_limit`; afterwards the folder keeps
// the newest 300 posters and loses poster downloads older than 600 seconds.
boost::asio::awaitable<std::vector<std::optional<std::string>>> posters(
    api::Api api, std::filesystem::path folder, std::vector<api::Job> jobs, PosterParts& parts,
    std::chrono::milliseconds poster_limit = kPosterTimeLimit);

// One clip per job, in order, with its cached clip and its poster (`posters`).
boost::asio::awaitable<std::vector<Clip>> clips(api::Api api, std::filesystem::path folder, std::vector<api::Job> jobs,
                                                PosterParts& parts,
                                                std::chrono::milliseconds poster_limit = kPosterTimeLimit);

// The sound jobs that have their audio file, in order, each fetched at once
// within `sound_limit`; afterwards the folder keeps the newest 50 of "mp3" and
// of "m4a". Their clips carry no poster.
boost::asio::awaitable<std::vector<Clip>> sound_clips(api::Api api, std::filesystem::path folder,
                                                      std::vector<api::Job> jobs, shell::KeyedLock& side_file_locks,
                                                      std::chrono::milliseconds sound_limit = kSoundTimeLimit);

// The library's view of a page: with `hidden` only the archived and deleted
// jobs that are not samples, else every other job. Order is kept.
std::vector<api::Job> library_view(std::vector<api::Job> jobs, bool hidden);

}  // namespace library

template <>
inline constexpr auto json::shape<library::Clip> =
    json::record("Clip", json::flattened(&library::Clip::job),
                 json::field("localPath", &library::Clip::localPath).null_when_none(),
                 json::field("posterPath", &library::Clip::posterPath).null_when_none());

template <>
inline constexpr auto json::shape<library::ClipPage> =
    json::record("ClipPage", json::field("items", &library::ClipPage::items),
                 json::field("nextCursor", &library::ClipPage::nextCursor).null_when_none());

template <>
inline constexpr auto json::shape<library::BattlesClips> =
    json::record("BattlesClips", json::field("videos", &library::BattlesClips::videos),
                 json::field("reconnect", &library::BattlesClips::reconnect));
