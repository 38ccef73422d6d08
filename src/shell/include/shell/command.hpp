#pragma once
// What passes between a page and the command router. The shell deals only in
// bytes and text here: bodies, headers and answers go through it unparsed.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/owned_fd.hpp"
#include "shell/message_stream.hpp"

namespace shell {

class App;

struct Header {
  std::string name;
  std::string value;
};

// A body the page sent as JSON text (the router parses it).
struct JsonBody {
  std::string text;
};

// A body the page sent as raw bytes, with the request's headers.
struct RawBody {
  std::vector<std::uint8_t> bytes;
  std::vector<Header> headers;
};

using Body = std::variant<JsonBody, RawBody>;

// The four kinds of answer a page can receive.
struct JsonAnswer {
  std::string text;  // JSON text of the answer value
};
struct BytesAnswer {
  std::vector<std::uint8_t> bytes;  // delivered as a byte buffer, no JSON encoding
};
struct StreamAnswer {
  // The reading end of a message stream, read by the page as the body comes
  // (shared: replies travel in copyable closures to the main thread).
  std::shared_ptr<base::OwnedFd> body;
};
struct Failure {
  std::string json;  // JSON text of the failure value
  int status = 400;  // always 400..599; anything else becomes 500
};
using Reply = std::variant<JsonAnswer, BytesAnswer, StreamAnswer, Failure>;

// The answer channel of one call: answered exactly once, from any thread.
// An answer dropped without a reply rejects the call, so a page never waits
// forever on a handler that lost its message.
class Answer {
 public:
  using Deliver = std::function<void(Reply)>;
  explicit Answer(Deliver deliver);
  ~Answer();
  Answer(const Answer&) = delete;
  Answer& operator=(const Answer&) = delete;

  // Each gives false when the call was already answered (the reply is dropped).
  bool resolve_json(std::string json_text);
  bool resolve_bytes(std::vector<std::uint8_t> bytes);
  bool reject(std::string failure_json, int status = 400);
  // Answers with a stream of messages, sent through the stream given; none
  // when the call was already answered or no stream could be made (the call
  // is then rejected).
  std::optional<MessageStream> open_stream();
  bool send(Reply reply);
  bool answered() const;

 private:
  mutable std::mutex mutex_;
  Deliver deliver_;  // emptied by the first reply
};

// One page call as the router receives it.
struct CommandMessage {
  std::string name;                // matched byte for byte by the router
  Body body;
  std::string window;              // label of the calling window, set by the shell alone
  std::shared_ptr<Answer> answer;  // never null
};

// The command router. `route` gives false, without touching the answer, when
// the name is no command of the application; the shell then rejects the call.
// It is called on the main thread; an asynchronous command answers later from
// whichever thread finishes it.
class Router {
 public:
  virtual ~Router() = default;
  virtual bool route(App& app, CommandMessage message) = 0;
};

// The per-window command permission table. A name the table does not know
// should be allowed here, so that the router reports it as not found.
class CommandPermissions {
 public:
  virtual ~CommandPermissions() = default;
  virtual bool allowed(std::string_view command, std::string_view window) const = 0;
};

// The shell's steps for one page call: the permission check, then the router;
// the two rejections the shell makes itself ("Command X not allowed by ACL",
// status 403, and "Command X not found", status 404) as JSON strings.
// Without a permission table every command is allowed.
void dispatch(const CommandPermissions* permissions, const std::function<bool(CommandMessage)>& route,
              CommandMessage message);

}  // namespace shell
