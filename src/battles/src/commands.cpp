/*
 * Talks to the web service and turns its replies into a preview or an import step. Each call gets
 * a token, sends one request and has the reply read into a record; the first error ends the
 * coroutine and goes back to the caller. An import step whose reply has nothing remaining goes on
 * to fetch the set-up, plan, store the powers and write the layout, in that order.
 */
#include "battles/commands.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "api/api_error.hpp"
#include "battles/choose.hpp"
#include "battles/plan.hpp"
#include "battles/read.hpp"
#include "powers/commands.hpp"
#include "powers/powers.hpp"

namespace battles {
namespace {

constexpr const char* kSetupPath = "/app/studio/v1/battles/setup";
constexpr const char* kImportPath = "/app/studio/v1/battles/import";

api::ApiError save_failed() { return api::ApiError::local("save_failed", "Could not save. Try again."); }

// Takes both arguments by value, so the coroutine frame owns them while it runs on another
// executor.
boost::asio::awaitable<std::expected<void, std::string>> write_deck(DataDir data_dir, Deck deck) {
  // Runs on the blocking executor as well, since an awaitable does not start before it is spawned.
  auto folder = data_dir();
  if (!folder) co_return std::unexpected(std::move(folder.error()));
  co_return save_deck(*folder, deck);
}

Done done_of(const Plan& plan) {
  Done done{.layout = plan.deck && !plan.deck->keys.empty(), .not_brought = plan.not_brought};
  for (const powers::model::Power& power : plan.added) done.added.push_back({power.id, power.name});
  return done;
}

}  // namespace

account::Outcome<Setup> fetch_setup(Context context) {
  auto token = co_await account::token(context.tokens());
  if (!token) co_return std::unexpected(std::move(token.error()));
  auto reply = co_await context.studio.api.call("GET", kSetupPath, std::move(*token), std::nullopt);
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  // A reply can succeed and still carry no value; that is treated like one that is no set-up.
  auto setup = *reply ? setup_from(**reply) : std::nullopt;
  if (!setup) co_return std::unexpected(api::bad_response());
  co_return std::move(*setup);
}

account::Outcome<Found> battles_found(Context context) {
  auto setup = co_await fetch_setup(context);
  if (!setup) co_return std::unexpected(std::move(setup.error()));
  co_return found(*setup);
}

account::Outcome<Step> battles_import(Context context, powers::board::State& board, DataDir data_dir) {
  auto token = co_await account::token(context.tokens());
  if (!token) co_return std::unexpected(std::move(token.error()));
  auto reply = co_await context.studio.api.call("POST", kImportPath, std::move(*token), json::Value(json::Object{}));
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  auto page = *reply ? page_from(**reply) : std::nullopt;
  if (!page) co_return std::unexpected(api::bad_response());
  Step step = step_of(*page);
  // Work is left, so done stays none and the board and the layout file are untouched.
  if (page->remaining != 0) co_return step;

  // Fetched only now, because the page carries neither the layout nor the lists that plan needs.
  auto setup = co_await fetch_setup(context);
  if (!setup) co_return std::unexpected(std::move(setup.error()));
  const Plan planned = plan(powers::power_list(board), *setup, page->items);
  // Powers go before the layout, whose keys name their ids; a failed store ends here with no
  // layout written.
  const auto stored = co_await powers::save_synced(board, powers::model::to_array(planned.powers));
  if (!stored) co_return std::unexpected(save_failed());
  if (planned.deck) {
    auto write = write_deck(std::move(data_dir), *planned.deck);
    const auto written = co_await boost::asio::co_spawn(context.blocking, std::move(write), boost::asio::use_awaitable);
    if (!written) co_return std::unexpected(save_failed());
  }
  // Set only after both writes succeeded, so a reply with done means the powers, and the layout if
  // there is one, are stored.
  step.done = done_of(planned);
  co_return step;
}

}  // namespace battles
