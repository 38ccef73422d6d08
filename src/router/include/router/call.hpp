#pragma once
// One command call as the router decodes it: the message's body, the calling
// window and what the application supplies (its handle and its managed state).
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "json/value.hpp"
#include "shell/command.hpp"
#include "shell/state.hpp"

namespace shell {
class App;
}

namespace router {

// Why a body gives no arguments: the reading error's text (what follows
// "invalid args …: ") and, for a text that failed to parse inside the value
// of one of its members, that member's key.
struct BodyFault {
  std::string detail;
  bool unparsed = false;              // the text is not one JSON value
  std::optional<std::string> member;  // the key whose value holds the fault
};

class Call {
 public:
  Call(std::string_view command, shell::Body body, std::string window, shell::App* app,
       const shell::StateRegistry* state);

  std::string_view command() const { return command_; }
  const std::string& window() const { return window_; }
  shell::App* app() const { return app_; }
  const shell::StateRegistry* state() const { return state_; }

  bool raw_body() const { return std::holds_alternative<shell::RawBody>(body_); }
  // Hands the body over once (to a raw-request parameter).
  shell::Body take_body() { return std::move(body_); }

  // The body's JSON object, parsed on first use in document order with
  // repeated keys kept (each argument's kind settles them); the fault when
  // the body is no JSON object. An empty body counts as an empty object.
  std::expected<const json::Object*, BodyFault> arguments();

 private:
  std::string_view command_;
  shell::Body body_;
  std::string window_;
  shell::App* app_;
  const shell::StateRegistry* state_;
  std::optional<std::expected<json::Value, BodyFault>> parsed_;
};

}  // namespace router
