// The studio API's administration requests and the paths they are sent to.
#include <algorithm>

#include "api/api.hpp"
#include "api/rules.hpp"
#include "base/text.hpp"
#include "endpoint.hpp"

namespace api {
namespace {

using endpoint::form_encode;
using endpoint::studio_path;

// Ten minutes, set on the upload request only.
constexpr std::chrono::seconds kUploadTimeLimit{600};
constexpr std::size_t kAdminTitleChars = 80;
constexpr std::size_t kQueryChars = 64;
constexpr std::size_t kCursorDigits = 5;
constexpr std::size_t kUserIdBytes = 128;

// Both key and value are encoded here, so callers pass raw text; encoding it beforehand would
// encode it twice. The "&" goes in only when the query already has a pair.
void add_pair(std::string& query, std::string_view key, std::string_view value) {
  if (!query.empty()) query += '&';
  query += form_encode(key);
  query += '=';
  query += form_encode(value);
}

// Lower-case ASCII letters and "_" only: "in_queue" passes, while "Ready", "step2" and an empty
// text do not.
bool status_word(std::string_view status) {
  return !status.empty() && std::ranges::all_of(status, [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; });
}

// One to five digits: "48" passes, "123456" and "-1" do not. The text is passed on as it stands,
// so leading zeros stay.
bool page_cursor(std::string_view cursor) {
  return !cursor.empty() && cursor.size() <= kCursorDigits &&
         std::ranges::all_of(cursor, [](char c) { return c >= '0' && c <= '9'; });
}

// Drops single videos with an invalid job id instead of refusing the page, so a page may hold
// fewer videos than were sent. An error passes through untouched.
std::expected<AdminVideoPage, ApiError> valid_videos(std::expected<AdminVideoPage, ApiError> page) {
  if (page) std::erase_if(page->videos, [](const AdminVideo& video) { return !valid_id(video.job.id); });
  return page;
}

// The new job's id must be a text that passes `valid_id`; otherwise the upload counts as a bad
// response even though the service answered with success.
std::expected<std::string, ApiError> uploaded_job(std::expected<std::optional<json::Value>, ApiError> outcome) {
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  const json::Value* id = endpoint::member(outcome, "jobId");
  if (!id || !id->if_string() || !valid_id(*id->if_string())) return std::unexpected(bad_response());
  return *id->if_string();
}

}  // namespace

// None when the kind or aspect is not in its list, so no path is built from an unknown word. The
// title is optional and never causes a refusal: it is trimmed and shortened, or left out.
std::optional<std::string> admin_upload_path(std::string_view kind, std::string_view aspect, std::uint64_t still_bytes,
                                             std::string_view title) {
  if (std::ranges::find(kUploadKinds, kind) == kUploadKinds.end()) return std::nullopt;
  if (std::ranges::find(kAspects, aspect) == kAspects.end()) return std::nullopt;
  std::string query;
  add_pair(query, "kind", kind);
  add_pair(query, "aspect", aspect);
  add_pair(query, "stillBytes", std::to_string(still_bytes));
  // Trimming comes before the cut so that white space in front does not use up the 80 allowed.
  const std::string_view cut = base::scalar_prefix(base::trim_unicode(title), kAdminTitleChars);
  if (!cut.empty()) add_pair(query, "title", cut);
  return "/admin/upload?" + query;
}

// Unusable filters are left out, not reported: q " ann ", status "Ready" and cursor "48" give
// "/admin/videos?limit=24&q=ann&cursor=48", because the capital letter fails `status_word`.
std::string admin_videos_path(const std::optional<std::string>& q, const std::optional<std::string>& status,
                              const std::optional<std::string>& cursor) {
  std::string query;
  add_pair(query, "limit", "24");
  if (q) {
    const std::string_view trimmed = base::trim_unicode(*q);
    if (!trimmed.empty()) add_pair(query, "q", base::scalar_prefix(trimmed, kQueryChars));
  }
  if (status && status_word(*status)) add_pair(query, "status", *status);
  if (cursor && page_cursor(*cursor)) add_pair(query, "cursor", *cursor);
  return "/admin/videos?" + query;
}

boost::asio::awaitable<std::expected<std::vector<AdminUser>, ApiError>> Api::admin_users(std::string token,
                                                                                        std::string query) const {
  // The query is encoded before it joins the path, so an "&" or "=" typed by the user stays part
  // of the search text.
  co_return endpoint::member_record<std::vector<AdminUser>>(
      co_await call("GET", studio_path("/admin/users?q=" + form_encode(query)), std::move(token), std::nullopt), "users");
}

boost::asio::awaitable<std::expected<AdminVideoPage, ApiError>> Api::admin_videos(
    std::string token, std::optional<std::string> query, std::optional<std::string> status,
    std::optional<std::string> cursor) const {
  co_return valid_videos(endpoint::record<AdminVideoPage>(
      co_await call("GET", studio_path(admin_videos_path(query, status, cursor)), std::move(token), std::nullopt)));
}

boost::asio::awaitable<std::expected<json::Value, ApiError>> Api::admin_assign(std::string token, std::string job_id,
                                                                               std::string user_id) const {
  // Checked before anything is sent: a bad id gets the video-not-found error without a request.
  // The user id's limit counts bytes, not characters.
  if (!valid_id(job_id) || user_id.empty() || user_id.size() > kUserIdBytes)
    co_return std::unexpected(endpoint::video_not_found());
  co_return endpoint::value(co_await call("POST", studio_path("/admin/assign"), std::move(token),
                                          endpoint::object(std::pair{"jobId", std::move(job_id)},
                                                           std::pair{"userId", std::move(user_id)})));
}

boost::asio::awaitable<std::expected<std::string, ApiError>> Api::admin_upload(std::string token, std::string path,
                                                                               std::vector<std::uint8_t> bytes) const {
  // Built by hand and handed to `exchange`, because the body is raw bytes with its own content
  // type and time limit, where the other requests here go through `call` with a JSON body or none.
  http::Request request;
  request.method = "POST";
  // `path` must already carry its encoded query, as `admin_upload_path` returns it; nothing is
  // encoded here.
  request.url = base_ + studio_path(path);
  request.headers.emplace_back("Authorization", "Bearer " + token);
  request.headers.emplace_back("Content-Type", "application/octet-stream");
  request.body = std::move(bytes);
  request.time_limit = kUploadTimeLimit;
  co_return uploaded_job(co_await exchange(std::move(request)));
}

}  // namespace api
