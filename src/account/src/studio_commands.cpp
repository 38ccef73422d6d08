/*
 * Runs the studio's page commands against the web service and answers JSON. Nearly all follow one
 * path: get the stored token, call the service with it, then convert the record, leaving with the
 * first error met. battles_setup differs in treating a missing token as an empty answer. my_sounds
 * and library_jobs also need the clips folder, where the jobs of the service's page are turned
 * into clips.
 */
#include "account/studio_commands.hpp"

#include <atomic>

#include "json/write_record.hpp"

namespace account {
namespace {

// The record as the page receives it, or the failure unchanged.
template <typename T>
std::expected<json::Value, api::ApiError> written(std::expected<T, api::ApiError> record) {
  if (!record) return std::unexpected(std::move(record.error()));
  return json::to_value(*record);
}

// Only the message changes; status and code stay, so callers can still test them. A 404 with
// another code passes through as it came.
api::ApiError renamed_missing_hide(api::ApiError error) {
  if (error.status == 404 && error.code == "not_found") error.message = "Archive and delete are not available yet.";
  return error;
}

}  // namespace

Outcome<json::Value> studio_generate(StudioContext context, api::GenerateRequest request) {
  // Checked before the token is read, so a request that breaks the rules costs neither a store
  // access nor a call to the service.
  if (auto rules = request.checked(); !rules) co_return std::unexpected(std::move(rules.error()));
  auto token = co_await account::token(context.tokens());
  if (!token) co_return std::unexpected(std::move(token.error()));
  // The watcher is woken only once the service has accepted the job; a failure here leaves
  // fresh_job untouched.
  auto queued = co_await context.studio.api.generate(std::move(*token), std::move(request));
  if (!queued) co_return std::unexpected(std::move(queued.error()));
  // The watcher reads the flag when it wakes: set it first.
  context.studio.fresh_job.exchange(true, std::memory_order_seq_cst);
  context.studio.wake_up.notify();
  co_return json::to_value(*queued);
}

Outcome<json::Value> studio_job(StudioContext context, std::string id) {
  auto token = co_await account::token(context.tokens());
  if (!token) co_return std::unexpected(std::move(token.error()));
  co_return written(co_await context.studio.api.job(std::move(*token), std::move(id)));
}

Outcome<json::Value> library_hide(StudioContext context, std::string id, std::string action) {
  // An action that hide_action does not know ends here, before the token is read, with the general
  // try-again message.
  const auto hide = api::hide_action(action);
  if (!hide) co_return std::unexpected(api::ApiError::local("bad_request", std::string(api::kTryAgainMessage)));
  auto token = co_await account::token(context.tokens());
  if (!token) co_return std::unexpected(std::move(token.error()));
  auto state = co_await context.studio.api.hide(std::move(*token), std::move(id), *hide);
  if (!state) co_return std::unexpected(renamed_missing_hide(std::move(state.error())));
  co_return json::to_value(*state);
}

Outcome<json::Value> my_sounds(StudioContext context, std::chrono::milliseconds sound_limit) {
  auto token = co_await account::token(context.tokens());
  if (!token) co_return std::unexpected(std::move(token.error()));
  auto page = co_await context.studio.api.sounds(std::move(*token));
  if (!page) co_return std::unexpected(std::move(page.error()));
  // Jobs without a sound are dropped first, so sound_clips gets only jobs it can work on. An empty
  // list is no error.
  std::erase_if(page->items, [](const api::Job& job) { return !job.sound; });
  // The folder can fail to resolve; that ends the command even though the service has already
  // answered.
  auto folder = context.clips_dir();
  if (!folder) co_return std::unexpected(std::move(folder.error()));
  // Each awaited value gets a name: g++ 12 mishandles temporaries around co_await.
  const std::vector<library::Clip> sounds =
      co_await library::sound_clips(context.studio.api, std::move(*folder), std::move(page->items),
                                    context.studio.side_file_locks, sound_limit);
  co_return json::to_value(sounds);
}

Outcome<json::Value> library_jobs(StudioContext context, std::optional<std::string> cursor, std::optional<bool> hidden) {
  auto token = co_await account::token(context.tokens());
  if (!token) co_return std::unexpected(std::move(token.error()));
  // An absent flag means the ordinary view. The same value goes to the service and to
  // library_view, so the request and the local selection cannot disagree.
  const bool hidden_view = hidden.value_or(false);
  auto page = co_await context.studio.api.jobs(std::move(*token), std::move(cursor), hidden_view);
  if (!page) co_return std::unexpected(std::move(page.error()));
  std::vector<api::Job> shown = library::library_view(std::move(page->items), hidden_view);
  auto folder = context.clips_dir();
  if (!folder) co_return std::unexpected(std::move(folder.error()));
  library::ClipPage answer;
  answer.items = co_await library::clips(context.studio.api, std::move(*folder), std::move(shown), context.studio.poster_parts);
  // The cursor comes from the service's page and not from the selected list, so paging can go on
  // even when library_view leaves nothing to show. Moving the items out earlier did not touch it.
  answer.nextCursor = std::move(page->nextCursor);
  co_return json::to_value(answer);
}

Outcome<json::Value> studio_credits(StudioContext context) {
  auto token = co_await account::token(context.tokens());
  if (!token) co_return std::unexpected(std::move(token.error()));
  co_return written(co_await context.studio.api.credits(std::move(*token)));
}

Outcome<json::Value> battles_setup(StudioContext context) {
  // Reads the store directly instead of through account::token, which would turn a missing token
  // into the signed-out error. Here a missing token answers null, while a store failure is still
  // an error.
  auto stored = co_await context.tokens().get();
  if (!stored) co_return std::unexpected(std::move(stored.error()));
  if (!*stored) co_return json::Value{};
  auto answer = co_await context.studio.api.battles_setup(std::move(**stored));
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  // Two cases count as a bad response: no value at all, and a value that is not an object, such as
  // an array. The order matters, since the second test dereferences the value.
  if (!*answer || !(*answer)->if_object()) co_return std::unexpected(api::bad_response());
  co_return std::move(**answer);
}

}  // namespace account
