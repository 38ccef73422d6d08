#pragma once
// The web API client: the one road from the application to the maker's web
// service. Copies share one HTTP client and its connections; a copy can be
// handed to another task and dropped there. It keeps no token and no account
// state: callers pass the device token for each request.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "api/account.hpp"
#include "api/admin.hpp"
#include "api/api_error.hpp"
#include "api/generation.hpp"
#include "api/http.hpp"
#include "api/job.hpp"
#include "api/live.hpp"
#include "api/no_key.hpp"
#include "json/value.hpp"
#include "phonecam_records/records.hpp"
#include "remote_records/records.hpp"
#include "stage_remote/remote.hpp"

namespace api {

// A fetched picture and its type, named from its first bytes.
struct Picture {
  std::string bytes;
  std::string mime;  // "image/png", "image/jpeg" or "image/webp"
};

// The three ways to hide or show a job again, sent as the last path word.
enum class HideAction : std::uint8_t { Archive, Delete, Restore };
// "archive", "delete" or "restore", exactly; none for any other word.
std::optional<HideAction> hide_action(std::string_view word);

// The battle videos as clip jobs, and whether the service asks the streamer
// to connect their battles account again.
struct BattlesVideos {
  std::vector<Job> videos;
  bool reconnect = false;
};

// Decides whether a picture may come from an address (every caller gives
// `stage_image_url_ok`).
using UrlRule = std::function<bool(std::string_view url)>;

class Api {
 public:
  // The client for `base` with every trailing "/" removed. Panics with
  // "http client" when the HTTP client cannot be made. Only tests give a
  // `test_live_socket` ("wss://127.0.0.1:PORT"): a live socket of their own
  // that `live_connect` may hand out beside the service's host.
  explicit Api(std::string_view base, http::TestNetwork test_network = {}, std::string test_live_socket = {});

  const std::string& base() const { return base_; }
  // The clips that play without a key, as the job records read so far say.
  const std::shared_ptr<NoKeys>& no_keys() const { return no_keys_; }
  // For requests built outside `call` (read their answers with `api::answer`).
  const http::Client& client() const { return client_; }

  // One request to base + path (the path begins with "/" and may carry a
  // query). The bearer token goes only with the request it is given for;
  // a body is sent as compact JSON. No answer gives "network".
  boost::asio::awaitable<std::expected<std::optional<json::Value>, ApiError>> call(
      std::string method, std::string path, std::optional<std::string> token,
      std::optional<json::Value> body) const;

  // Streams `url` into the file at `path` (created 0600) under `limit`
  // bytes. After any failure no file is left at the path.
  boost::asio::awaitable<std::expected<void, ApiError>> download_to(std::string url, std::filesystem::path path,
                                                                    std::uint64_t limit) const;

  // A picture of at most `limit` bytes from an address that `rule` allows
  // (or below the base), with 15 seconds for the whole fetch.
  boost::asio::awaitable<std::expected<Picture, ApiError>> image(std::string url, UrlRule rule,
                                                                 std::uint64_t limit) const;

  // The account API. Each takes the device token it sends as bearer.
  // Registers this device (no token is sent) and gives its new device token.
  boost::asio::awaitable<std::expected<std::string, ApiError>> register_device() const;
  // Asks the service to e-mail a sign-in code to `email`.
  boost::asio::awaitable<std::expected<void, ApiError>> email_start(std::string token, std::string email) const;
  // Signs the token in with the e-mailed code; the account it now belongs to.
  boost::asio::awaitable<std::expected<Me, ApiError>> email_verify(std::string token, std::string email,
                                                                   std::string code) const;
  // The TikTok authorisation page ("https://" only) for a PKCE challenge and
  // the loopback address the browser comes back to.
  boost::asio::awaitable<std::expected<std::string, ApiError>> tiktok_start(std::string token, std::string challenge,
                                                                            std::string redirect,
                                                                            TiktokMode mode) const;
  // Trades the code the browser brought back, with its verifier, for the account.
  boost::asio::awaitable<std::expected<Me, ApiError>> tiktok_complete(std::string token, std::string code,
                                                                      std::string verifier) const;
  boost::asio::awaitable<std::expected<void, ApiError>> tiktok_unlink(std::string token) const;

  // The studio API. Each checks its arguments before anything is sent (a
  // failed check sends nothing) and reads the answer into its record: an
  // answer without the JSON, key or record it needs is "bad_response".
  //
  // One job; an id that fails `valid_id` is "not_found" / "Video not found.".
  boost::asio::awaitable<std::expected<Job, ApiError>> job(std::string token, std::string id) const;
  // One page of 50 jobs after `cursor` (left out unless it is all ASCII
  // digits), of the hidden jobs when `hidden`. Both note every job's keying.
  boost::asio::awaitable<std::expected<JobPage, ApiError>> jobs(std::string token, std::optional<std::string> cursor,
                                                                bool hidden) const;
  // The first page of the user's sound jobs.
  boost::asio::awaitable<std::expected<JobPage, ApiError>> sounds(std::string token) const;
  // Archives, deletes or restores a job; the id rule is that of `job`.
  boost::asio::awaitable<std::expected<HideState, ApiError>> hide(std::string token, std::string id,
                                                                  HideAction action) const;
  boost::asio::awaitable<std::expected<Queued, ApiError>> generate(std::string token, GenerateRequest request) const;
  boost::asio::awaitable<std::expected<Credits, ApiError>> credits(std::string token) const;
  // The public samples as ready sample jobs (`sample_jobs`); no token is sent.
  boost::asio::awaitable<std::expected<std::vector<Job>, ApiError>> samples() const;
  // The power style catalogue of the samples answer; no token is sent.
  boost::asio::awaitable<std::expected<PowerStyles, ApiError>> power_styles() const;
  // The battle videos with a valid id and a video in the battles media area,
  // as jobs "battles-" + id.
  boost::asio::awaitable<std::expected<BattlesVideos, ApiError>> battles_videos(std::string token) const;
  // The battles set-up as the service sends it, when it sends JSON.
  boost::asio::awaitable<std::expected<std::optional<json::Value>, ApiError>> battles_setup(std::string token) const;

  // The live API.
  boost::asio::awaitable<std::expected<std::vector<RecentGifter>, ApiError>> recent_gifters(std::string token) const;
  // 1 to 50 gift ids, else "invalid_ids" / "Too many gifts at once.".
  boost::asio::awaitable<std::expected<std::vector<LiveGift>, ApiError>> live_gifts(
      std::string token, std::vector<std::uint64_t> ids) const;
  // The checks come before anything is sent: a user id that fails
  // `tiktok_user_id_ok` is "invalid_tiktok_user_id", a handle that fails
  // `live_handle` passes its error on.
  // The clip the service knows for a gifter; none when it answers null. A
  // handle of only blanks and "@" is left out of the question.
  boost::asio::awaitable<std::expected<std::optional<Gifter>, ApiError>> live_gifter(
      std::string token, std::string tiktok_user_id, std::optional<std::string> handle) const;
  boost::asio::awaitable<std::expected<LiveStatus, ApiError>> live_status(std::string token, std::string handle) const;
  // Posts {} without a handle; an answer whose "url" does not begin with
  // `live_socket_prefix` (or the test's live socket and "/") is
  // "bad_response".
  boost::asio::awaitable<std::expected<LiveConnect, ApiError>> live_connect(std::string token,
                                                                           std::optional<std::string> handle) const;
  // Sends the cleaned handle and the nickname trimmed and cut to 50 characters.
  boost::asio::awaitable<std::expected<LiveQueued, ApiError>> live_generate(std::string token,
                                                                           LiveGenerate request) const;

  // The administration API.
  boost::asio::awaitable<std::expected<std::vector<AdminUser>, ApiError>> admin_users(std::string token,
                                                                                     std::string query) const;
  // A page of every user's videos (`admin_videos_path`), without the videos
  // whose job id fails `valid_id`.
  boost::asio::awaitable<std::expected<AdminVideoPage, ApiError>> admin_videos(std::string token,
                                                                              std::optional<std::string> query,
                                                                              std::optional<std::string> status,
                                                                              std::optional<std::string> cursor) const;
  // Gives a job to a user (1 to 128 bytes); the answer's JSON as it came.
  boost::asio::awaitable<std::expected<json::Value, ApiError>> admin_assign(std::string token, std::string job_id,
                                                                            std::string user_id) const;
  // Uploads a video's raw bytes to `path` (from `admin_upload_path`), with
  // 600 seconds for the whole exchange; the new job's id. The bytes are
  // handed on, never copied.
  boost::asio::awaitable<std::expected<std::string, ApiError>> admin_upload(std::string token, std::string path,
                                                                            std::vector<std::uint8_t> bytes) const;

  // The stage settings the service keeps, and storing new ones over `base_rev`.
  boost::asio::awaitable<std::expected<stage_remote::Remote, ApiError>> stage_get(std::string token) const;
  boost::asio::awaitable<std::expected<Rev, ApiError>> stage_put(std::string token, json::Value settings,
                                                                 std::uint64_t base_rev) const;
  // Undoes the last change made by remote support; the answer as it came.
  boost::asio::awaitable<std::expected<std::optional<json::Value>, ApiError>> stage_support_undo(
      std::string token) const;

  // Remote play: one long poll after `after` (the first, without one, waits
  // 0 seconds), a play (with a job) or stop, the end of a remote clip (the
  // detail cut to 200 characters), and the layer page's link.
  boost::asio::awaitable<std::expected<remote_records::Listen, ApiError>> remote_listen(std::string token,
                                                                               std::optional<std::uint64_t> after,
                                                                               std::uint32_t wait) const;
  boost::asio::awaitable<std::expected<void, ApiError>> remote_send(std::string token,
                                                                    std::optional<std::string> job_id) const;
  boost::asio::awaitable<std::expected<void, ApiError>> remote_ended(std::string token, std::string job_id,
                                                                     std::uint64_t seq, std::string reason,
                                                                     std::optional<std::string> detail) const;
  boost::asio::awaitable<std::expected<remote_records::LayerLink, ApiError>> layer_link(std::string token) const;

  // The phone camera. Session and pairing ids must pass
  // `phonecam_records::valid_session` ("invalid_request" / "bad session id" or "bad
  // pairing id"); the answers to a start and a code request must name a valid
  // session (the one asked for) and join on the service's phone-camera page.
  boost::asio::awaitable<std::expected<phonecam_records::Session, ApiError>> phonecam_start(std::string token,
                                                                                   std::uint32_t lane,
                                                                                   bool second) const;
  boost::asio::awaitable<std::expected<void, ApiError>> phonecam_stop(std::string token, std::string session) const;
  boost::asio::awaitable<std::expected<phonecam_records::Code, ApiError>> phonecam_code(std::string token,
                                                                               std::string session) const;
  // A long poll of the phone's messages; the service waits at most 25 s.
  boost::asio::awaitable<std::expected<phonecam_records::Poll, ApiError>> phonecam_poll(std::string token,
                                                                               std::string session,
                                                                               std::uint64_t after,
                                                                               std::uint32_t wait) const;
  // Sends a signalling message cleaned by `phonecam_records::clean_msg`; a refused
  // one is "invalid_request" / "bad signal message".
  boost::asio::awaitable<std::expected<void, ApiError>> phonecam_send(std::string token, std::string session,
                                                                      json::Value message) const;
  boost::asio::awaitable<std::expected<phonecam_records::Pairings, ApiError>> phonecam_pairings(std::string token) const;
  boost::asio::awaitable<std::expected<void, ApiError>> phonecam_forget(std::string token,
                                                                        std::string pairing) const;

  // One file name directly below base + "/app/studio/v1/battles/media/"
  // (a query after it allowed), and only when the base is https.
  bool battles_media_ok(std::string_view url) const;

 private:
  // Sends a request built here and reads its answer as `call` does.
  boost::asio::awaitable<std::expected<std::optional<json::Value>, ApiError>> exchange(http::Request request) const;

  std::string base_;
  http::Client client_;
  std::string test_live_socket_;
  std::shared_ptr<NoKeys> no_keys_ = std::make_shared<NoKeys>();
};

}  // namespace api
