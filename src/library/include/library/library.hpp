#pragma once
// The studio state `Zovuzo` and the clip cache folders. The device token
// store and the clip cache itself belong to the clip-library work that has not
// landed in this build; the state is registered first at start so that the
// commands that take it find it.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "addresses/service.hpp"
#include "api/api.hpp"
#include "api/api_error.hpp"

namespace library {

class Zovuzo {
 public:
  // The one web API client; every user of the web service takes it, or a
  // copy of it, from here.
  api::Api api{addresses::kApiOrigin};

  // The saved device token. Until the account's keychain store is built no
  // token is ever saved, so the answer is none.
  std::optional<std::string> device_token() const { return std::nullopt; }

  // Downloads the job's clip into the cache as "{id}.mp4" unless it is there.
  // Until the web API client is built no job is ever ready: "not_ready".
  std::expected<std::filesystem::path, api::ApiError> fetch_clip(const std::filesystem::path& clips_dir,
                                                                 const std::string& id) const;
};

// "clips" inside the application data folder.
std::filesystem::path clips_folder(const std::filesystem::path& data_dir);

// The clips folder, made when missing; "cache" / "Could not save the video on
// this computer." when it cannot be made.
std::expected<std::filesystem::path, api::ApiError> clips_dir(const std::filesystem::path& data_dir);

// The cached clip "{id}.mp4" when it is a regular file in the folder.
std::optional<std::filesystem::path> cached(const std::filesystem::path& clips_dir, const std::string& id);

// Deletes "admin" inside the clips folder with everything in it; every error
// (a missing folder among them) is ignored.
void purge_admin_cache(const std::filesystem::path& clips_dir);

// Marks the clip now on the camera, so that cache eviction spares it.
void on_camera(const std::string& clip);
// The clip marked last; nothing before the first.
std::optional<std::string> camera_clip();

}  // namespace library
