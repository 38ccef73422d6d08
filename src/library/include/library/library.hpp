#pragma once
// The studio state `Zovuzo`, through which every library, job, account, live
// and admin command and the long-running web tasks reach the web service and
// the library's caches, and the clips folder: where it is, the clips and
// posters it holds, and the caches forgotten at sign-out.
#include <atomic>
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "addresses/service.hpp"
#include "api/api.hpp"
#include "api/api_error.hpp"
#include "api/job.hpp"
#include "base/clock.hpp"
#include "library/bounds.hpp"
#include "library/poster_parts.hpp"
#include "library/sign_in.hpp"
#include "shell/keyed_lock.hpp"
#include "shell/wake.hpp"
#include "token_store/keyring_store.hpp"
#include "token_store/token_store.hpp"

namespace shell {
class App;
}

namespace library {

// A value with its own lock, taken for one short step (copy, insert, clear,
// look-up) and never across a wait, a request or a file operation.
template <typename T>
class Locked {
 public:
  // Runs `step` on the value under the lock and gives what it gives.
  template <typename Step>
  auto with(Step step) {
    std::lock_guard hold(mutex_);
    return step(value_);
  }
  template <typename Step>
  auto with(Step step) const {
    std::lock_guard hold(mutex_);
    return step(value_);
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

// The public sample list as last read, and when.
struct KeptSamples {
  std::chrono::steady_clock::time_point at;
  std::vector<api::Job> jobs;
};

class Zovuzo {
 public:
  // The studio runs with the service's API origin and the keychain store;
  // tests give a client of a fake service and a store of their own.
  explicit Zovuzo(api::Api client = api::Api(addresses::kApiOrigin),
                  std::shared_ptr<token_store::TokenStore> store = std::make_shared<token_store::KeyringStore>())
      : api(std::move(client)), token_store(std::move(store)) {}

  // The one web API client; every user of the web service takes it, or a
  // copy of it, from here.
  api::Api api;
  // The device token's store. Its calls may block: make them on the
  // blocking pool, never on the main thread or the task threads.
  const std::shared_ptr<token_store::TokenStore> token_store;
  // The sender that cancels the TikTok sign-in waiting for its browser.
  SignInSlot sign_in;
  // Written by `fresh_samples`, read by `cached_sample`.
  Locked<std::optional<KeptSamples>> samples;
  // The ids of the battles videos last listed to the page.
  Locked<std::set<std::string>> battles_listed;
  // The jobs of the last admin video list, by job id.
  Locked<std::map<std::string, api::Job>> admin_jobs;
  // Wakes the job watcher at once (sign-in, sign-out, a new generation,
  // "jobs_refresh"); one wake is kept while the watcher is busy.
  shell::Wake wake_up;
  // Set when a clip generation was just requested, before the job watcher is
  // woken, so that it polls often for a while.
  std::atomic<bool> fresh_job{false};
  // One lock per clip id whose download runs: one writer per "{id}.part".
  shell::KeyedLock fetch_locks;
  // One lock per sound or icon file being fetched: one writer per final
  // file. The fetches hold it across their suspensions.
  shell::KeyedLock side_file_locks;
  // The part files of the poster downloads (`posters`, `clips`).
  PosterParts poster_parts;
  // Marked by the player as each clip goes on air; downloads spare it.
  const std::shared_ptr<CameraClip> camera_clip = std::make_shared<CameraClip>();

  // The job's clip in `folder`, downloaded unless it is there. Every clip
  // download goes through here: fetches of one id take turns (the second
  // finds the first one's file), fetches of different ids run side by side.
  boost::asio::awaitable<std::expected<std::filesystem::path, api::ApiError>> fetch_clip(std::filesystem::path folder,
                                                                                        api::Job job);

  // The public samples read afresh (no token is sent) and kept for
  // `cached_sample`, timed by `clock` when they arrive; a failure leaves the
  // kept list as it was.
  boost::asio::awaitable<std::expected<std::vector<api::Job>, api::ApiError>> fresh_samples(
      std::shared_ptr<base::Clock> clock = base::system_clock());

  // The sample `id` of the list kept by `fresh_samples` (`pick_sample`),
  // while the list is at most 59 whole seconds old at `now`; else none.
  std::optional<api::Job> cached_sample(const std::string& id, std::chrono::steady_clock::time_point now) const;
};

// "cache" / "Could not save the video on this computer.": the clip cache
// cannot be found or written.
api::ApiError cache_failure();
// "not_found" / "Video not found.".
api::ApiError not_found();

// "clips" inside the application data folder.
std::filesystem::path clips_folder(const std::filesystem::path& data_dir);

// The clips folder of the running studio, not created here; "cache" when the
// application data folder cannot be found.
std::expected<std::filesystem::path, api::ApiError> clips_dir(shell::App& app);

// "{id}.mp4" in the folder. Only for ids that passed `api::valid_id`.
std::filesystem::path clip_path(const std::filesystem::path& folder, const std::string& id);

// The cached clip "{id}.mp4" when the id is 1 to 64 ASCII letters, digits,
// "-" or "_" (so no id reaches outside the folder) and the file is a regular
// file in the folder. It only looks; it never waits or downloads.
std::optional<std::filesystem::path> cached(const std::filesystem::path& folder, const std::string& id);

// The job's poster "{id}.still.webp" as text, when the job has a "stillUrl",
// a valid id and the file is there.
std::optional<std::string> poster_cached(const std::filesystem::path& folder, const api::Job& job);

// Downloads the job's clip into the folder as "{id}.mp4" (at most 200 MiB,
// through "{id}.part") unless it is there, then trims the folder, sparing the
// clip on camera. Callers go through `Zovuzo::fetch_clip`, which keeps two
// writers off one part file.
boost::asio::awaitable<std::expected<std::filesystem::path, api::ApiError>> fetch_clip(
    api::Api api, std::filesystem::path folder, api::Job job, std::shared_ptr<const CameraClip> on_camera);

// Deletes "admin" inside the clips folder with everything in it; every error
// (a missing folder among them) is ignored.
void purge_admin_cache(const std::filesystem::path& clips_dir);

// The job watcher's part in following the sign-in: it polls at once, signed
// in or not. `remote::follow_remote` runs this before it starts or stops the
// remote listener.
void follow_remote(Zovuzo& studio, bool on);

// Empties the listed battles videos, then (when the clips folder is known)
// deletes every file of it whose name begins with "battles-". Errors are ignored.
void forget_battles(Zovuzo& studio, const std::expected<std::filesystem::path, api::ApiError>& clips_dir);

// Empties the listed admin jobs, then (when the clips folder is known)
// deletes its "admin" folder.
void forget_admin(Zovuzo& studio, const std::expected<std::filesystem::path, api::ApiError>& clips_dir);

// A copy of the listed admin job; "not_found" when it is not listed,
// "deleted" / "The owner deleted this video." when its owner deleted it.
// The caller holds the `admin_jobs` lock.
std::expected<api::Job, api::ApiError> admin_listed(const std::map<std::string, api::Job>& jobs,
                                                    const std::string& id);

// What `cached` finds for a listed battles video; "not_found" when the id is
// not listed. The caller holds the `battles_listed` lock.
std::expected<std::optional<std::filesystem::path>, api::ApiError> listed_battles_cache(
    const std::filesystem::path& folder, const std::set<std::string>& listed, const std::string& id);

// The first sample job of that id, when its clip lies under the sample
// prefix; else "not_found" (later jobs are not tried).
std::expected<api::Job, api::ApiError> pick_sample(std::vector<api::Job> jobs, const std::string& id);

// The first job of that id, for ids beginning with "battles-"; else "not_found".
std::expected<api::Job, api::ApiError> pick_battles(std::vector<api::Job> jobs, const std::string& id);

// Cancels the TikTok sign-in that waits for its browser, if one does.
void tiktok_cancel(Zovuzo& studio);

}  // namespace library
