/*
 * Builds, reads and sends the small JSON texts of a lane's data channel. Focus points and second
 * codes are checked and shaped by plain functions, then sent on the lane's channel if it is open;
 * bytes from the phone go through `asks_second`, which turns a valid request into an event
 * payload. A text that could not be sent is reported as false, while a code of the wrong form
 * gives an error text.
 */
#include "phonecam_rtc/control.hpp"

#include <algorithm>
#include <cmath>

#include "json/parse.hpp"
#include "json/write.hpp"
#include "phonecam_rtc/lanes.hpp"

namespace phonecam_rtc {
namespace {

// The length includes the prefix, which leaves 43 characters after it.
constexpr std::size_t kCodeLength = 47;
constexpr std::size_t kPrefixLength = 4;

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

bool is_url_base64(char c) {
  return is_lower(c) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Three lower-case letters and an underscore: "abc_" passes, "Abc_" and "ab1_" do not. The length
// is tested first, so the indexing stays in range.
bool is_type_prefix(std::string_view prefix) {
  return prefix.size() == kPrefixLength && std::all_of(prefix.begin(), prefix.begin() + 3, is_lower) &&
         prefix[3] == '_';
}

// std::round rounds halves away from zero.
double four_places(double v) { return std::round(std::clamp(v, 0.0, 1.0) * 10000.0) / 10000.0; }

json::Value object(std::initializer_list<std::pair<std::string_view, json::Value>> members) {
  json::Object out;
  for (const auto& [key, value] : members) out.set(json::String(key), value);
  return json::Value(std::move(out));
}

}  // namespace

std::string focus_msg(double x, double y) {
  return json::to_text(object({{"type", json::Value(json::String("focus"))},
                               {"x", json::Value(four_places(x))},
                               {"y", json::Value(four_places(y))}}));
}

// The length test comes first and guards the prefix cut and the iterator offset after it.
bool is_second_code(std::string_view code) {
  return code.size() == kCodeLength && is_type_prefix(code.substr(0, kPrefixLength)) &&
         std::all_of(code.begin() + kPrefixLength, code.end(), is_url_base64);
}

std::optional<std::string> second_msg(std::string_view code) {
  if (!is_second_code(code)) return std::nullopt;
  return json::to_text(object({{"type", json::Value(json::String("second"))}, {"t", json::Value(json::String(code))}}));
}

namespace imp {

// The bytes come from the phone, so anything unexpected ends in nullopt: too long, not JSON, not
// an object, or another type. The size is tested before parsing, so that a huge message costs no
// parse.
std::optional<json::Value> asks_second(const std::vector<std::uint8_t>& message, std::size_t lane) {
  if (message.size() > kMaxRequest) return std::nullopt;
  const auto parsed =
      json::parse(std::string_view(reinterpret_cast<const char*>(message.data()), message.size()));
  if (!parsed) return std::nullopt;
  const json::Object* request = parsed->if_object();
  if (!request) return std::nullopt;
  const json::Value* type = request->find("type");
  if (!type || !type->if_string() || type->if_string()->view() != "second") return std::nullopt;
  // A new object is built instead of passing the request on, so no other members get through. An
  // unknown `facing` is left out, and the request still counts.
  json::Object payload;
  payload.set("type", json::Value(json::String("second")));
  payload.set("lane", json::Value(lane));
  const json::Value* facing = request->find("facing");
  if (facing && facing->if_string() &&
      (facing->if_string()->view() == "user" || facing->if_string()->view() == "environment"))
    payload.set("facing", *facing);
  return json::Value(std::move(payload));
}

namespace {

// The lane's channel when it is open; the lock is held only for the copy.
std::shared_ptr<DataChannel> open_channel(const Lanes& lanes, std::size_t lane) {
  // A lane beyond the last one is taken as the last. Null stands for both no channel and one that
  // is not open.
  auto channel = lanes.control.get(std::min(lane, kLanes - 1));
  if (!channel || channel->ready_state() != ReadyState::Open) return nullptr;
  return channel;
}

// The parameter holds the channel for as long as the send is under way, even if the lane lets go
// of it meanwhile.
boost::asio::awaitable<bool> send_on(std::shared_ptr<DataChannel> channel, std::string text) {
  const auto sent = co_await channel->send_text(std::move(text));
  co_return sent.has_value();
}

}  // namespace

boost::asio::awaitable<bool> send(LanesPtr lanes, std::size_t lane, std::string text) {
  auto channel = open_channel(*lanes, lane);
  if (!channel) co_return false;
  co_return co_await send_on(std::move(channel), std::move(text));
}

boost::asio::awaitable<bool> focus(LanesPtr lanes, std::size_t lane, double x, double y) {
  auto channel = open_channel(*lanes, lane);
  if (!channel) co_return false;
  co_return co_await send_on(std::move(channel), focus_msg(x, y));
}

}  // namespace imp

// The code is checked before the lane is looked at, so a malformed one is an error even with no
// phone connected. False means a well-formed code that was not sent.
boost::asio::awaitable<std::expected<bool, std::string>> phonecam_second(LanesPtr lanes,
                                                                          std::optional<std::size_t> lane,
                                                                          std::string token) {
  auto message = second_msg(token);
  if (!message) co_return std::unexpected(std::string("invalid code"));
  co_return co_await imp::send(std::move(lanes), lane_of(lane), std::move(*message));
}

}  // namespace phonecam_rtc
