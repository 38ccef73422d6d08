#pragma once
// The library's download commands: a clip of the streamer's own library, a
// public sample, a battles video or a video of the admin list brought into
// the clips folder (each answers the cached file's path, a cached clip at
// once without asking the web service), and the two lists the page downloads
// from. The page's commands and the Stream Deck call these directly.
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "api/api_error.hpp"
#include "base/clock.hpp"
#include "library/clip_cache.hpp"
#include "json/record.hpp"
#include "library/library.hpp"

namespace shell {
class App;
}

namespace library {

template <typename T>
using Outcome = boost::asio::awaitable<std::expected<T, api::ApiError>>;

// What the commands reach beyond the studio state. `reach(app, studio)` gives
// the running studio's; tests give their own folder and clock.
struct Reach {
  Zovuzo& studio;
  // Where the token store's blocking calls run.
  boost::asio::any_io_executor blocking;
  std::function<std::expected<std::filesystem::path, api::ApiError>()> clips_dir;
  std::shared_ptr<base::Clock> clock = base::system_clock();
};

Reach reach(shell::App& app, Zovuzo& studio);

// Sends a named event with its JSON payload to every window of the page.
using Emit = std::function<void(std::string_view event, const std::string& payload)>;

// The payload of "studio://clip-cached".
struct Cached {
  std::string id;
  std::string path;
};

// The job's clip fetched into `folder` through `Zovuzo::fetch_clip` and, once
// it is there, announced to the page as "studio://clip-cached" (a clip that
// was there already too). A failure is only given back.
Outcome<std::filesystem::path> fetch_and_announce(Zovuzo& studio, std::filesystem::path folder, api::Job job,
                                                  Emit emit);

// The stored device token, read on `blocking`; none stored is "signed_out".
Outcome<std::string> token(Zovuzo& studio, boost::asio::any_io_executor blocking);

// The full path of a clip file as the page receives it (bytes that are not
// UTF-8 become U+FFFD).
std::string path_text(const std::filesystem::path& path);

// A clip of the streamer's library: the cached file needs no token and no
// request; else the job is read (an invalid id is "not_found" before any
// request) and its clip downloaded.
Outcome<std::string> clip_download(Reach reach, std::string id);

// A public sample: the id is checked first; the sample list kept for 60
// seconds is used before a fresh one is read. No token is needed.
Outcome<std::string> sample_download(Reach reach, std::string id);

// A battles video listed by `battles_videos` in this run; the list is read
// again (the video must still be on it) before the download.
Outcome<std::string> battles_download(Reach reach, std::string id);

// A video of the last admin list, into the "admin" folder of the clips
// folder; "deleted" when its owner deleted it. No token is read.
Outcome<std::string> admin_clip_download(Reach reach, std::string id);

// The public samples read afresh, with their cached clips and posters.
Outcome<ClipPage> library_samples(Reach reach);

// The battles videos and the service's "reconnect" flag; empty without a
// stored token (nothing is asked). The listed ids become the only ones
// `battles_download` takes; "tiktok_required" forgets them all.
Outcome<api::BattlesVideos> battles_jobs(Reach reach);
Outcome<BattlesClips> battles_videos(Reach reach);

}  // namespace library

template <>
inline constexpr auto json::shape<library::Cached> =
    json::record("Cached", json::field("id", &library::Cached::id), json::field("path", &library::Cached::path));
