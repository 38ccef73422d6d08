#pragma once
// The clip studio's and clip library's front-end commands: a new clip, one
// job, a page of the library, hiding a job, the sound clips, the credit
// balance and the battles set-up. Each reads the device token (none is
// "signed_out", except for the battles set-up, which answers null), checks
// its arguments before anything is sent, and answers the JSON the page shows.
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <boost/asio/any_io_executor.hpp>

#include "account/tokens.hpp"
#include "api/generation.hpp"
#include "json/value.hpp"
#include "library/clip_cache.hpp"
#include "library/library.hpp"

namespace account {

struct StudioContext {
  library::Zovuzo& studio;
  boost::asio::any_io_executor blocking;  // the token store's calls run here
  // The clips folder, or why it cannot be found.
  std::function<std::expected<std::filesystem::path, api::ApiError>()> clips_dir;

  Tokens tokens() const { return Tokens(studio.token_store, blocking); }
};

// Sends a checked generation request (the rules come before the token); after
// a success sets the studio's fresh-job flag and then wakes the job watcher.
Outcome<json::Value> studio_generate(StudioContext context, api::GenerateRequest request);

Outcome<json::Value> studio_job(StudioContext context, std::string id);

// "archive", "delete" or "restore" (else "bad_request"); the service's 404
// "not_found" becomes "Archive and delete are not available yet.".
Outcome<json::Value> library_hide(StudioContext context, std::string id, std::string action);

// The first page's sound jobs whose audio is in the clips folder, each
// fetched within `sound_limit`, as clips.
Outcome<json::Value> my_sounds(StudioContext context, std::chrono::milliseconds sound_limit = library::kSoundTimeLimit);

// A page of the library (`library::library_view`) as clips with their cached
// files and posters.
Outcome<json::Value> library_jobs(StudioContext context, std::optional<std::string> cursor, std::optional<bool> hidden);

Outcome<json::Value> studio_credits(StudioContext context);

// The battles set-up object as the service sends it; null when signed out.
Outcome<json::Value> battles_setup(StudioContext context);

}  // namespace account
