#pragma once
// The studio state `Zovuzo` and the clip cache folders. The clip cache itself
// belongs to the clip-library work that has not landed in this build; the
// state is registered first at start so that the commands that take it find it.
#include <atomic>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "account/keyring_store.hpp"
#include "account/token_store.hpp"
#include "addresses/service.hpp"
#include "api/api.hpp"
#include "api/api_error.hpp"
#include "base/notify.hpp"
#include "library/sign_in.hpp"

namespace library {

class Zovuzo {
 public:
  // The studio runs with the service's API origin and the keychain store;
  // tests give a client of a fake service and a store of their own.
  explicit Zovuzo(api::Api client = api::Api(addresses::kApiOrigin),
                  std::shared_ptr<account::TokenStore> store = std::make_shared<account::KeyringStore>())
      : api(std::move(client)), token_store(std::move(store)) {}

  // The one web API client; every user of the web service takes it, or a
  // copy of it, from here.
  api::Api api;
  // The device token's store. Its calls may block: make them on the
  // blocking pool, never on the main thread or the task threads.
  const std::shared_ptr<account::TokenStore> token_store;
  // The sender that cancels the TikTok sign-in waiting for its browser.
  SignInSlot sign_in;
  // Set when a clip generation was just requested, before the job watcher is
  // woken, so that it polls often for a while.
  std::atomic<bool> fresh_job{false};
  // Wakes the job watcher at once (sign-in, sign-out, a new generation).
  base::Notify wake_up;

  // Downloads the job's clip into the cache as "{id}.mp4" unless it is there.
  // Not wired to the web API client's download yet: every job is "not_ready".
  std::expected<std::filesystem::path, api::ApiError> fetch_clip(const std::filesystem::path& clips_dir,
                                                                 const std::string& id) const;
};

// "cache" / "Could not save the video on this computer.": the clip cache
// cannot be found or written.
api::ApiError cache_failure();

// "clips" inside the application data folder.
std::filesystem::path clips_folder(const std::filesystem::path& data_dir);

// The clips folder, made when missing; "cache" / "Could not save the video on
// this computer." when it cannot be made.
std::expected<std::filesystem::path, api::ApiError> clips_dir(const std::filesystem::path& data_dir);

// The cached clip "{id}.mp4" when the id is 1 to 64 ASCII letters, digits,
// "-" or "_" (so no id reaches outside the folder) and the file is a regular
// file in the folder. It only looks; it never waits or downloads.
std::optional<std::filesystem::path> cached(const std::filesystem::path& clips_dir, const std::string& id);

// Keeps the clip cache within its limits after `keep` was saved, never
// deleting `keep` or the clip on camera. The cache's limits come with the
// clip library; until then nothing is evicted.
void make_room(const std::filesystem::path& clips_dir, const std::filesystem::path& keep);

// Deletes "admin" inside the clips folder with everything in it; every error
// (a missing folder among them) is ignored.
void purge_admin_cache(const std::filesystem::path& clips_dir);

// Remote play follows the sign-in: wakes the job watcher, then starts (on)
// or stops remote play. Remote play is not in this build: only the wake-up.
void follow_remote(Zovuzo& studio, bool on);

// Drops the cached battle videos: every file of the clips folder whose name
// begins with "battles-". Errors are ignored.
void forget_battles(Zovuzo& studio, const std::filesystem::path& clips_dir);

// Drops the cached administrator clips: the "admin" folder of the clips folder.
void forget_admin(Zovuzo& studio, const std::filesystem::path& clips_dir);

// Cancels the TikTok sign-in that waits for its browser, if one does.
void tiktok_cancel(Zovuzo& studio);

// Marks the clip now on the camera, so that cache eviction spares it.
void on_camera(const std::string& clip);
// The clip marked last; nothing before the first.
std::optional<std::string> camera_clip();

}  // namespace library
