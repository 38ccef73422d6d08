/*
 * Matches a message to its command and carries the result back to the page. The constructor files
 * pointers to the table's commands by name length, so a lookup compares names of one length only.
 * A main-thread command runs and answers inside route(); a task is spawned on the host's executor
 * and shares the reply with its completion handler, which rejects the call if an exception
 * escapes.
 */
#include "router/router.hpp"

#include <exception>
#include <memory>
#include <utility>

#include <boost/asio/co_spawn.hpp>

#include "base/panic.hpp"
#include "base/text.hpp"
#include "json/write.hpp"

namespace router {
namespace {

std::string quoted(std::string_view text) {
  std::string out;
  json::append_quoted(out, text);
  return out;
}

// Runs a task command and answers its call; a stream is fed inside the same
// task, so the call's task ends only once its stream has.
boost::asio::awaitable<void> run_and_answer(Task task, std::shared_ptr<shell::Answer> reply) {
  Result result = co_await std::move(task);
  // A failed result gives no stream and goes through answer(). The pointer refers into result,
  // which lives in this coroutine's frame and so outlasts the feeding below.
  auto* stream = result ? std::get_if<Stream>(&*result) : nullptr;
  if (!stream) {
    answer(*reply, std::move(result));
    co_return;
  }
  std::optional<shell::MessageStream> messages = reply->open_stream();
  // If no message stream opens, the handler's stream is dropped without being fed.
  if (messages) co_await stream->feed(*messages);
}

}  // namespace

api::ApiError not_built(std::string_view command) {
  return api::ApiError::local("not_built", std::string(command) + " is not available in this build yet.");
}

// Labels must match exactly. Help covers both help windows, and a value outside the enum matches
// no window.
bool window_in(Windows set, std::string_view label) {
  switch (set) {
    case Windows::App:
      for (const auto app_window : kAppWindows)
        if (label == app_window) return true;
      return false;
    case Windows::Main: return label == "main";
    case Windows::HelpApprove: return label == "help-approve";
    case Windows::HelpBar: return label == "help-bar";
    case Windows::Help: return label == "help-approve" || label == "help-bar";
  }
  return false;
}

Router::Router(std::span<const Command> table) {
  for (const Command& command : table) {
    // find() applies the same bounds. A longer name would index past by_length_, and a shorter one
    // would be filed where no lookup reaches it.
    if (command.name.size() < kShortestName || command.name.size() > kLongestName)
      base::panic("command name outside the router's length range: " + std::string(command.name));
    by_length_[command.name.size()].push_back(&command);
  }
}

const Command* Router::find(std::string_view name) const {
  // The name comes from a message and may have any length, so this check has to precede the
  // indexing.
  if (name.size() < kShortestName || name.size() > kLongestName) return nullptr;
  for (const Command* command : by_length_[name.size()])
    if (command->name == name) return command;
  return nullptr;
}

void answer(shell::Answer& answer, Result result) {
  if (result) {
    // A stream gets this far only from a synchronous command, because run_and_answer takes streams
    // out first.
    if (auto* bytes = std::get_if<Bytes>(&*result)) answer.resolve_bytes(std::move(*bytes));
    else if (auto* value = std::get_if<json::Value>(&*result)) answer.resolve_json(json::to_text(*value));
    else answer.reject(quoted("a stream comes from a task command only"), 500);
    return;
  }
  if (const auto* error = std::get_if<api::ApiError>(&result.error())) answer.reject(error->to_json());
  // A refusal may quote what the page sent: the answer stays valid UTF-8.
  else answer.reject(quoted(base::to_valid_utf8(std::get<std::string>(result.error()))));
}

bool Router::route(const Host& host, shell::CommandMessage message) const {
  const Command* command = find(message.name);
  if (!command) return false;
  auto reply = message.answer;
  // The call is shared because a task outlives this function and must own its arguments; a
  // main-thread command only borrows it.
  auto call = std::make_shared<Call>(command->name, std::move(message.body), std::move(message.window), host.app,
                                     host.state);
  if (command->runs == Runs::Main) {
    answer(*reply, command->run_main(*call));
    return true;
  }
  // run_task is called here, on the caller's thread, and the awaitable it returns then runs on the
  // executor.
  boost::asio::co_spawn(host.executor, run_and_answer(command->run_task(std::move(call)), reply),
                        [reply, name = command->name](std::exception_ptr error) {
                          if (!error) return;
                          // The hook hears what escaped the handler (a panic has
                          // already been reported); the page hears that the call failed.
                          base::run_guarded([&] { std::rethrow_exception(error); });
                          reply->reject(quoted(std::string(name) + " failed"), 500);
                        });
  return true;
}

}  // namespace router
