// The studio API's job, generation, credit, sample and battles requests.
#include <algorithm>

#include "api/api.hpp"
#include "api/no_key.hpp"
#include "api/rules.hpp"
#include "api/samples.hpp"
#include "base/text.hpp"
#include "endpoint.hpp"
#include "json/write_record.hpp"

namespace api {
namespace {

using endpoint::Outcome;
using endpoint::studio_path;
using endpoint::video_not_found;

constexpr std::size_t kTitleChars = 200;

// An empty text passes too, since there is no character to fail.
bool all_digits(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// The cursor goes into the query unescaped, so only digits are let through: "120" gives
// "/jobs?limit=50&cursor=120", while "1&view=x" is dropped and the request goes out without a
// cursor.
std::string jobs_path(const std::optional<std::string>& cursor, bool hidden) {
  std::string path = studio_path("/jobs?limit=50");
  if (cursor && all_digits(*cursor)) path += "&cursor=" + *cursor;
  if (hidden) path += "&view=hidden";
  return path;
}

// These words serve as the last part of the request path in `hide` and as the input that
// `hide_action` recognises, so changing one changes both.
std::string_view action_word(HideAction action) {
  switch (action) {
    case HideAction::Archive: return "archive";
    case HideAction::Delete: return "delete";
    case HideAction::Restore: return "restore";
  }
  // Reached only for a value that no case names.
  return "restore";
}

// A battle video as a ready clip job, when its id and addresses pass.
std::optional<Job> battles_job(const Api& api, BattlesVideo video) {
  // A bad id or video address drops the whole video, because a ready job needs both.
  if (!valid_id(video.id) || !api.battles_media_ok(video.videoUrl)) return std::nullopt;
  Job job;
  // A video with the id "42" becomes the job "battles-42".
  job.id = "battles-" + video.id;
  job.status = "ready";
  job.resultUrl = std::move(video.videoUrl);
  job.title = std::string(base::scalar_prefix(video.name, kTitleChars));
  // A still is optional: one that fails the address check is left out and the job is kept.
  if (video.stillUrl && api.battles_media_ok(*video.stillUrl)) job.stillUrl = std::move(video.stillUrl);
  // A missing time and one that `iso_ms` can't read both become 0.
  job.createdAt = video.createdAt ? iso_ms(*video.createdAt).value_or(0) : 0;
  return job;
}

// A failed call passes its error on, and an answer without a "videos" array is a bad response.
// Past that point a single bad video no longer fails the list.
std::expected<BattlesVideos, ApiError> battles_from(const Api& api, Outcome outcome) {
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  const json::Value* videos = endpoint::member(outcome, "videos");
  if (!videos || !videos->if_array()) return std::unexpected(bad_response());
  const json::Value* reconnect = endpoint::member(outcome, "reconnect");
  BattlesVideos answer;
  // Only a literal true counts; a missing, null or non-boolean "reconnect" reads as false.
  answer.reconnect = reconnect && reconnect->if_bool() && *reconnect->if_bool();
  for (const json::Value& element : *videos->if_array()) {
    auto video = json::read<BattlesVideo>(element);
    // Elements that don't read as a video are skipped, as are those `battles_job` refuses, so the
    // answer may hold fewer videos than were sent.
    if (!video) continue;
    if (auto job = battles_job(api, std::move(*video))) answer.videos.push_back(std::move(*job));
  }
  return answer;
}

}  // namespace

// The reverse of `action_word`, found by comparing against its words, so the spelling is kept in
// one place. The match is exact and case-sensitive: "Delete" gives none.
std::optional<HideAction> hide_action(std::string_view word) {
  for (const HideAction action : {HideAction::Archive, HideAction::Delete, HideAction::Restore})
    if (word == action_word(action)) return action;
  return std::nullopt;
}

// The strings are taken by value so that they live in the coroutine's frame while it is suspended;
// the `Api` itself must outlive the task.
boost::asio::awaitable<std::expected<Job, ApiError>> Api::job(std::string token, std::string id) const {
  // The id becomes part of the path, so it is checked before any request is made, and a malformed
  // one gets the same error as a missing video.
  if (!valid_id(id)) co_return std::unexpected(video_not_found());
  auto job = endpoint::record<Job>(co_await call("GET", studio_path("/jobs/" + id), std::move(token), std::nullopt));
  if (job) no_keys_->note(*job);
  co_return job;
}

boost::asio::awaitable<std::expected<JobPage, ApiError>> Api::jobs(std::string token, std::optional<std::string> cursor,
                                                                   bool hidden) const {
  auto page = endpoint::record<JobPage>(co_await call("GET", jobs_path(cursor, hidden), std::move(token), std::nullopt));
  // Each job of a page is noted just as a single one is in `job`; a failed page leaves nothing to
  // note.
  if (page)
    for (const Job& job : page->items) no_keys_->note(job);
  co_return page;
}

boost::asio::awaitable<std::expected<JobPage, ApiError>> Api::sounds(std::string token) const {
  co_return endpoint::record<JobPage>(
      co_await call("GET", studio_path("/jobs?limit=50&view=sounds"), std::move(token), std::nullopt));
}

boost::asio::awaitable<std::expected<HideState, ApiError>> Api::hide(std::string token, std::string id,
                                                                     HideAction action) const {
  if (!valid_id(id)) co_return std::unexpected(video_not_found());
  const std::string path = studio_path("/jobs/" + id + "/" + std::string(action_word(action)));
  co_return endpoint::record<HideState>(co_await call("POST", path, std::move(token), std::nullopt));
}

// The one request here that carries a body.
boost::asio::awaitable<std::expected<Queued, ApiError>> Api::generate(std::string token,
                                                                      GenerateRequest request) const {
  co_return endpoint::record<Queued>(
      co_await call("POST", studio_path("/generate"), std::move(token), json::to_value(request)));
}

boost::asio::awaitable<std::expected<Credits, ApiError>> Api::credits(std::string token) const {
  co_return endpoint::record<Credits>(co_await call("GET", studio_path("/credits"), std::move(token), std::nullopt));
}

// Sent without a token. `power_styles` asks for the same path but reads the answer into another
// record.
boost::asio::awaitable<std::expected<std::vector<Job>, ApiError>> Api::samples() const {
  auto samples = endpoint::record<PublicSamples>(co_await call("GET", studio_path("/samples"), std::nullopt, std::nullopt));
  if (!samples) co_return std::unexpected(std::move(samples.error()));
  co_return sample_jobs(std::move(samples->items));
}

boost::asio::awaitable<std::expected<PowerStyles, ApiError>> Api::power_styles() const {
  co_return endpoint::record<PowerStyles>(co_await call("GET", studio_path("/samples"), std::nullopt, std::nullopt));
}

boost::asio::awaitable<std::expected<BattlesVideos, ApiError>> Api::battles_videos(std::string token) const {
  co_return battles_from(*this, co_await call("GET", studio_path("/battles/videos"), std::move(token), std::nullopt));
}

// The JSON is handed on as `call` returned it, without being read into a record, so the caller has
// to deal with an empty optional as well as an error.
boost::asio::awaitable<std::expected<std::optional<json::Value>, ApiError>> Api::battles_setup(std::string token) const {
  co_return co_await call("GET", studio_path("/battles/setup"), std::move(token), std::nullopt);
}

}  // namespace api
