#pragma once
// The session a core is in.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/value.hpp"

namespace help_session {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;
using Seconds = std::chrono::seconds;

struct Idle {};

// A notice was answered with a challenge.
struct Challenged {
  std::string sid;  // 32 lower-case hex digits
  std::string cn;   // the nonce
  Instant at;       // when the challenge was sent
  bool fix = false; // the notice was for a fix session; else a view session
};

// A verified view offer waits for the user.
struct Asking {
  std::string sid;
  std::string fp;
  std::string uid;
  std::string sdp;                // empty when the offer had none
  std::vector<json::Value> ice;   // candidates received meanwhile, at most kMaxQueuedIce
  Seconds max{0};
  Instant at;                     // when the user was asked
};

// The control state of a running view session.
namespace ctl {
struct None {};
// A control challenge went out on the data channel.
struct Challenge {
  std::string cn;
};
// A verified grant waits for the user.
struct Asked {
  Seconds max{0};
};
// Control is running until `max` after the change to On.
struct On {
  Seconds max{0};
};
}  // namespace ctl
using Ctl = std::variant<ctl::None, ctl::Challenge, ctl::Asked, ctl::On>;

// An approved view session.
struct Live {
  std::string sid;
  std::string fp;
  std::string uid;
  Ctl ctl = ctl::None{};
  Instant ctl_at;   // when ctl last became Challenge, Asked or On
  Seconds max{0};
  Instant started;
  Instant last_hb;  // the supporter's last heartbeat on the data channel
};

// A change operation waiting for the user's answer.
struct Held {
  std::string op;
  json::Object args;
  std::uint64_t n = 0;
};

// The user's one answer for the whole fix session.
enum class Decision { None, Approved, Declined };

struct Fix {
  std::string sid;
  std::string uid;
  std::string dev;
  std::optional<Held> held;
  Seconds max{0};
  Instant started;
  Instant last_op;  // the start or the last accepted operation
  std::uint64_t last_n = 0;
  std::uint32_t ops = 0;
  Decision decision = Decision::None;
};

using Phase = std::variant<Idle, Challenged, Asking, Live, Fix>;

}  // namespace help_session
