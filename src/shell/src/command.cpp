/*
 * Routes a command and carries back its single answer. dispatch checks the permission before the
 * route, and every kind of reply goes through Answer::send, which delivers the first and turns
 * later ones away.
 */
#include "shell/command.hpp"

#include <utility>

#include "shell/text.hpp"

namespace shell {

Answer::Answer(Deliver deliver) : deliver_(std::move(deliver)) {}

// Does nothing after an earlier answer, because send then finds deliver_ empty.
Answer::~Answer() { reject(text::quote("command ended without an answer"), 500); }

bool Answer::resolve_json(std::string json_text) { return send(JsonAnswer{std::move(json_text)}); }

bool Answer::resolve_bytes(std::vector<std::uint8_t> bytes) { return send(BytesAnswer{std::move(bytes)}); }

bool Answer::reject(std::string failure_json, int status) {
  return send(Failure{std::move(failure_json), status});
}

std::optional<MessageStream> Answer::open_stream() {
  auto pair = MessageStream::open_pair();
  if (!pair) {
    reject(text::quote("no stream could be opened"), 500);
    return std::nullopt;
  }
  if (!send(StreamAnswer{std::make_shared<base::OwnedFd>(std::move(pair->second))})) return std::nullopt;
  return std::move(pair->first);
}

bool Answer::send(Reply reply) {
  Deliver deliver;
  {
    std::lock_guard lock(mutex_);
    if (!deliver_) return false;
    // Taken under the lock so that only one of two racing replies gets it, and called after the
    // unlock so that it may use this Answer again.
    deliver = std::exchange(deliver_, nullptr);
  }
  // A status outside the error range becomes 500: 200 is replaced, 404 stays.
  if (auto* failure = std::get_if<Failure>(&reply); failure && (failure->status < 400 || failure->status > 599))
    failure->status = 500;
  deliver(std::move(reply));
  return true;
}

bool Answer::answered() const {
  std::lock_guard lock(mutex_);
  return !deliver_;
}

void dispatch(const CommandPermissions* permissions, const std::function<bool(CommandMessage)>& route,
              CommandMessage message) {
  // Copied first, since the message is moved into `route` and both are needed if that returns
  // false.
  auto answer = message.answer;
  const std::string name = message.name;
  if (permissions && !permissions->allowed(name, message.window)) {
    answer->reject(text::quote("Command " + name + " not allowed by ACL"), 403);
    return;
  }
  if (!route || !route(std::move(message))) answer->reject(text::quote("Command " + name + " not found"), 404);
}

}  // namespace shell
