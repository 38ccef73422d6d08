/*
 * Ties the link to the application: connect() stores the routes, follow() starts or ends the link
 * by sign-in, and event_sink() sends each emitted event to its route. The sink gets a copy of the
 * routes when a link starts, so connect() must come first and later changes reach only the next
 * link.
 */
#include "stagelink/follow.hpp"

#include <atomic>
#include <mutex>

#include <boost/asio/post.hpp>

#include "json/write.hpp"
#include "shell/app.hpp"
#include "show/feed.hpp"
#include "stagelink/remembered.hpp"

namespace stagelink {
namespace {

std::mutex routes_mutex;
Routes routes;  // guarded by routes_mutex

std::atomic<bool> wanted{false};
std::mutex later_mutex;  // one waiting follow applies `wanted` at a time

Routes installed_routes() {
  std::lock_guard lock(routes_mutex);
  return routes;
}

const json::Value* member(const json::Value& value, std::string_view key) {
  const auto* object = value.if_object();
  return object ? object->find(key) : nullptr;
}

}  // namespace

Emit event_sink(Routes to) {
  return [to = std::move(to)](std::string_view event, const json::Value& payload) {
    if (event == "stage-link://ack") {
      const json::Value* seq = member(payload, "seq");
      const json::Value* ok = member(payload, "ok");
      // Only a well-typed ack reaches on_ack; the front end gets the payload in either case.
      if (seq && seq->if_unsigned() && ok && ok->if_bool()) to.on_ack(*seq->if_unsigned(), *ok->if_bool());
      to.front_end(event, payload);
    } else if (event == "stage-link://fire") {
      const json::Value* id = member(payload, "id");
      if (id && id->if_string()) to.stage_key(std::string(id->if_string()->view()));
    } else if (event == "stage-link://rule") {
      if (auto rule = stagerules::read_event(payload)) to.rule_event(std::move(*rule));
    } else {
      to.front_end(event, payload);
    }
  };
}

void connect(Routes given) {
  std::lock_guard lock(routes_mutex);
  routes = std::move(given);
}

void follow(shell::App& app, bool signed_in) {
  // Runs only when a link is really to start, so a sign-out builds no dependencies.
  follow_with(signed_in, [&app] {
    StartDeps deps;
    if (auto dir = app.app_data_dir()) deps.path = *dir / kRememberedFile;
    deps.secrets = std::make_shared<Keyring>();
    deps.show = show::feed_of(app);
    deps.emit = std::make_shared<const Emit>(event_sink(installed_routes()));
    return deps;
  });
}

void follow_later(shell::App& app, bool signed_in) {
  wanted.store(signed_in);
  boost::asio::post(app.runtime().blocking_executor(), [&app] {
    std::lock_guard lock(later_mutex);
    // Read here, not captured at the call: after a quick sign-in and sign-out, waiting tasks apply
    // the latest wish.
    follow(app, wanted.load());
  });
}

}  // namespace stagelink
