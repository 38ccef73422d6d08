#pragma once
// The studio's answer to a phone's offer on a lane: the lane is retired, a
// fresh peer is built and wired, the offer answered receive-only, candidate
// gathering waited for at most 1.5 s, and the tuned answer returned with the
// lane's new generation. Candidates found later reach the front end as
// "phonecam-rtc-ice" events.
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "json/value.hpp"
#include "phonecam_rtc/engine.hpp"
#include "phonecam_rtc/lanes.hpp"

namespace phonecam_rtc {

// Where the answers' peers come from: a fresh engine for every answer, the
// runtime the peers' tasks run on, where their microphones' sound goes, and
// the lanes the peers take.
struct Stack {
  std::function<std::expected<std::shared_ptr<Engine>, std::string>()> engine;
  boost::asio::any_io_executor tasks;
  imp::PcmSink mic;
  LanesPtr lanes;
};

struct Answer {
  std::string sdp;
  imp::Gen gen = 0;
};

namespace imp {
// `lane` is 0 to 3; `lan` is only written into the log. Fails with the
// offer's refusal (`offer_refusal`, the lane left as it was), the stack's
// error text, or "no local answer".
boost::asio::awaitable<std::expected<Answer, std::string>> answer(Stack stack, std::string offer,
                                                                  json::Array ice, Emitter emit, std::size_t lane,
                                                                  bool lan);
}  // namespace imp

// The command body: {"sdp", "gen"}, or the failure's text (logged as
// "phonecam answer failed: ...").
boost::asio::awaitable<std::expected<json::Value, std::string>> phonecam_rtc_answer(
    Stack stack, Emitter emit, std::string offer, std::optional<json::Array> ice,
    std::optional<std::size_t> lane);

}  // namespace phonecam_rtc
