#pragma once
// The state machine of remote-support sessions: notices and challenges, view
// sessions with control, and fix sessions with signed, ordered operations.
// It does no input or output: every operation takes the time from its caller
// and returns the actions to carry out, in order. Not thread-safe; the
// application keeps it behind one lock.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "help_proto/kind.hpp"
#include "help_session/accept.hpp"
#include "help_session/action.hpp"
#include "help_session/ctx.hpp"
#include "help_session/phase.hpp"
#include "json/value.hpp"

namespace help_session {

inline constexpr std::size_t kMaxDataBytes = 4096;   // data-channel and fix messages
inline constexpr std::size_t kMaxQueuedIce = 32;
inline constexpr std::size_t kDialogCap = 3;         // approval dialogs within kDialogWindow
inline constexpr Seconds kDialogWindow{600};
inline constexpr Seconds kQuietTime{600};            // after the user says no
inline constexpr Seconds kChallengeLife{60};
inline constexpr Seconds kQuestionLife{60};
inline constexpr Seconds kHeartbeatSilence{10};
inline constexpr Seconds kFixIdle{300};
inline constexpr Seconds kMaxView{1800};
inline constexpr Seconds kMaxControl{900};
inline constexpr Seconds kMaxFix{1200};
inline constexpr std::uint32_t kMaxFixOps = 100;

// A session offered in a state-report reply.
struct Notice {
  std::string sid;
  std::string kind;  // "fix" or "view"
};

// A fresh challenge: the nonce and the message that carries it.
struct Challenge {
  std::string cn;
  json::Value message;
};

// Fills the buffer with random bytes; false when the source failed.
using RandomSource = std::function<bool(std::span<std::uint8_t, 32>)>;

// The operating system's entropy source (getrandom).
bool os_random(std::span<std::uint8_t, 32> bytes);

class Core {
 public:
  explicit Core(RandomSource random = os_random) : random_(std::move(random)) {}

  const Ctx& ctx() const { return ctx_; }
  const Phase& phase() const { return phase_; }

  Actions heartbeat(Instant now, Ctx ctx, const std::optional<Notice>& notice);
  Actions signal(Instant now, const json::Value& message);
  Actions data(Instant now, std::string_view text);
  Actions approve(Instant now);
  Actions refuse(Instant now, std::string_view reason, bool cool_down);
  Actions askctl(Instant now);
  Actions grant(Instant now, const json::Value& message);
  Actions tick(Instant now);
  Actions finish(std::string_view kind, std::string_view reason);
  Actions op(Instant now, const json::Value& message);
  Actions fix_approve();
  Actions fix_decline();
  // The media connection is up: a live session's limit and heartbeat silence
  // count from `now`. False when the phase is not `Live`.
  bool media_started(Instant now);

  // A new nonce and its challenge message; none when there is no randomness.
  std::optional<Challenge> challenge(std::string_view sid) const;
  // Whether a signed payload is accepted for this session and challenge.
  Checked check(help_proto::Kind kind, const json::Value& message, std::string_view sid, std::string_view cn) const;

 private:
  // A signed offer ("offer" or "fix") that answers the open challenge and
  // uses it up, or the log line that refuses it.
  struct Offered {
    std::string sid;
    help_proto::Payload payload;
  };
  std::expected<Offered, Actions> take_offer(Instant now, const json::Value& message, help_proto::Kind kind);
  Actions offer(Instant now, const json::Value& message);
  Actions fix_offer(Instant now, const json::Value& message);
  Actions ice(const json::Value& message);
  Actions tick_live(Instant now, Live& live);
  Actions tick_fix(Instant now, const Fix& fix);
  Actions finish_fix(Fix fix, std::string_view kind, std::string_view reason);
  bool account_changed(const Ctx& next) const;
  // Whether another approval dialog may open now (drops entries past the window).
  bool dialog_allowed(Instant now);

  RandomSource random_;
  Ctx ctx_;
  std::deque<Instant> dialogs_;
  Phase phase_ = Idle{};
  std::optional<Instant> quiet_until_;
};

}  // namespace help_session
