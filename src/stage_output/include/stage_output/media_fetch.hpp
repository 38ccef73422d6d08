#pragma once
// Catalogue loops and worlds fetched from the media host into the assets
// folder: every address of the way checked against the media base before it
// is asked, the size and SHA-256 checked while the body streams to a ".part"
// file, and only a complete, checked file put in place.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "api/api_error.hpp"
#include "api/http.hpp"

namespace stage_output {

inline constexpr std::string_view kBackgroundGone = "This background is gone. Pick another.";
inline constexpr std::string_view kBackgroundUnusable = "This background cannot be used. Pick another.";
inline constexpr std::string_view kBackgroundNotDownloaded = "Could not download the background. Try again.";
inline constexpr std::string_view kBackgroundNotSaved = "Could not save the background.";

inline constexpr std::uint64_t kMaxLoopBytes = 1ull << 30;
inline constexpr std::uint64_t kMaxWorldBytes = 64ull << 20;

// "bad_asset", "network" and "cache" with the messages above.
api::ApiError gone();
api::ApiError unusable();
api::ApiError not_downloaded();
api::ApiError not_saved();

// The parts of a catalogue entry a download uses.
struct MediaItem {
  std::string id;
  std::string url;
  std::string sha256;  // hexadecimal, either case
  std::uint64_t size = 0;
};

// Called with the bytes received so far and the item's size.
using Progress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Where a fetch goes: the media base every address must lie under, the assets
// folder, the HTTP client, and the pool the world installer blocks on.
struct FetchContext {
  std::string media_base;
  std::filesystem::path assets;
  const api::http::Client& client;
  Progress progress;
  boost::asio::any_io_executor blocking;
};

using Fetched = boost::asio::awaitable<std::expected<void, api::ApiError>>;

// "loops/<id>.mp4", unless it is there already.
Fetched fetch_loop(const FetchContext& context, const MediaItem& item);
// "worlds/<id>/" through the installer, unless the installed one is current.
Fetched fetch_world(const FetchContext& context, const MediaItem& item);
// The item into `target`; after any failure no file is left there.
Fetched download(const FetchContext& context, const MediaItem& item, const std::filesystem::path& target);
// The request and the body into `target` (the checks of download's caller
// made, the folder there); leaves a failed target for download to delete.
Fetched stream(const FetchContext& context, const MediaItem& item, const std::filesystem::path& target);

}  // namespace stage_output
