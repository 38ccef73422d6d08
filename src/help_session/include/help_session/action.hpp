#pragma once
// What the session core asks the application to do, carried out in order
// after the core's lock is released.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/value.hpp"

namespace help_session {

// Post {"sid": the message's "sid", "msg": message} to the signal endpoint.
struct Signal {
  json::Value message;
};
// One text message on the media data channel.
struct Send {
  std::string text;
};
// A session event for the web service.
struct Event {
  std::string sid;
  std::string name;
  std::optional<std::string> reason;
};
struct Ask {};       // open the approval window; its question follows the phase
struct CloseAsk {};  // close the approval window
struct Bar {};       // open (or bring back) the session bar; its text follows the control state
struct CloseBar {};
// Start the media answer side for a view offer.
struct Media {
  std::string sdp;
  std::string fp;
};
// One remote ICE candidate for the media connection.
struct Ice {
  json::Value candidate;
};
struct StopMedia {};
struct StartInput {};
struct StopInput {};
// A key, mouse or wheel message for the input parser.
struct Input {
  json::Value message;
};
// Run one fix operation.
struct Run {
  std::string sid;
  std::string op;
  json::Object args;
  std::uint64_t n = 0;
};
// A front-end event.
struct Emit {
  std::string name;
  json::Value payload;
};
// One diagnostic log line.
struct Log {
  std::string text;
};

using Action = std::variant<Signal, Send, Event, Ask, CloseAsk, Bar, CloseBar, Media, Ice, StopMedia, StartInput,
                            StopInput, Input, Run, Emit, Log>;
using Actions = std::vector<Action>;

}  // namespace help_session
