/*
 * Passes the rule engine's output to the Stage: cues go out with a sequence number, and audience
 * events become signal messages. Every send result ends in note(), which limits the log to one
 * line per run of failures, so a missing Stage does not fill it.
 */
#include "stagelink/sink.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <vector>

#include "base/log.hpp"
#include "stagelink/send.hpp"
#include "stagelink/service.hpp"

namespace stagelink {
namespace {

// A rule cue's quantize is the cue message's "at": the same three values in the same order.
static_assert(static_cast<int>(stagerules::Quantize::Now) == static_cast<int>(show_link::msg::At::Now) &&
              static_cast<int>(stagerules::Quantize::Beat) == static_cast<int>(show_link::msg::At::Beat) &&
              static_cast<int>(stagerules::Quantize::Bar) == static_cast<int>(show_link::msg::At::Bar));

using show_link::msg::Msg;
using show_link::msg::Signal;
using show_link::msg::SignalKind;

std::uint64_t wall_ms() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  // A clock set before 1970 gives 0 instead of wrapping to a huge unsigned value.
  return since.count() < 0 ? 0 : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

Msg signal_of(SignalKind kind, std::uint64_t amount, bool big) {
  // Capped before the cast: 5000000000 becomes 4294967295, where a plain cast would wrap to
  // 705032704.
  const auto capped = std::min<std::uint64_t>(amount, std::numeric_limits<std::uint32_t>::max());
  return Msg{Signal{.kind = kind, .amount = static_cast<std::uint32_t>(capped), .big = big, .t_ms = wall_ms()}};
}

Msg live(std::string what) { return Msg{Msg::Live{std::move(what)}}; }

// What the Stage hears of one rule event, in order.
std::vector<Msg> messages_of(const stagerules::Event& event) {
  namespace ev = stagerules::event;
  if (const auto* gift = std::get_if<ev::Gift>(&event)) {
    // The threshold itself is big: such a gift sends its signal first and then "big_gift".
    const bool big = gift->coins >= kBigGift;
    std::vector<Msg> out{signal_of(SignalKind::Gift, gift->coins, big)};
    if (big) out.push_back(live("big_gift"));
    return out;
  }
  if (std::holds_alternative<ev::Follow>(event)) return {signal_of(SignalKind::Follow, 1, false)};
  if (std::holds_alternative<ev::Share>(event)) return {signal_of(SignalKind::Share, 1, false)};
  if (const auto* like = std::get_if<ev::Like>(&event)) return {signal_of(SignalKind::Like, like->count, false)};
  if (std::holds_alternative<ev::Chat>(event)) return {signal_of(SignalKind::Chat, 1, false)};
  if (std::holds_alternative<ev::BattleWin>(event) || std::holds_alternative<ev::BattleLose>(event))
    return {live(std::string(stagerules::kind_of(event)))};
  // Other rule events send nothing, so signal() has nothing to note for them.
  return {};
}

}  // namespace

void StageLinkSink::cue(const stagerules::CueRequest& request) {
  // This cast holds only while the enumerators match, as the static_assert above checks.
  const auto at = static_cast<show_link::msg::At>(request.quantize);
  const auto sent = send_cue_seq(*service_, request.id, request.hold_ms, at, request.src);
  note(sent ? std::expected<void, std::string>{} : std::unexpected(sent.error()));
}

bool StageLinkSink::connected() {
  // Held for both reads, so the link cannot be taken down between them.
  std::lock_guard lock(service_->link.mutex);
  return service_->link.running && service_->link.running->link->connected.load();
}

void StageLinkSink::signal(const stagerules::Event& event) {
  for (Msg& message : messages_of(event)) note(send_msg(*service_, std::move(message)));
}

// Failure, failure, success, failure logs twice: the first failure sets the flag, a success clears
// it, and the next failure speaks again.
void StageLinkSink::note(const std::expected<void, std::string>& result) {
  if (result) {
    noted_.store(false);
    return;
  }
  // A starting Stage is expected to pass, so it neither logs nor changes the flag.
  if (result.error() == kStageStarting) return;
  if (!noted_.exchange(true)) base::log_error(fmt::format("stage link: {}", result.error()));
}

}  // namespace stagelink
