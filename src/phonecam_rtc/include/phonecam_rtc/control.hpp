#pragma once
// The phone's control channel "ctl": the messages the studio sends (a focus
// point, a second-camera code), the one request the phone sends (a second
// camera), and the commands that send. Messages are compact JSON texts with
// their keys in a fixed order.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "json/value.hpp"
#include "phonecam_rtc/lanes.hpp"

namespace phonecam_rtc {

// {"type":"focus","x":x,"y":y}: each coordinate clamped to 0..1 and rounded
// to four places, halves away from zero.
std::string focus_msg(double x, double y);

// Whether `code` has the form of a second-camera code: a type prefix of three
// ASCII lower-case letters and "_", then 43 characters of the URL-safe Base64
// alphabet. The service that issues the codes does not tell its prefix, so any
// three letters pass; this is the one place that knows the form.
bool is_second_code(std::string_view code);

// {"type":"second","t":code}, or none when the code does not have the form.
std::optional<std::string> second_msg(std::string_view code);

// Requests longer than this are ignored unread.
inline constexpr std::size_t kMaxRequest = 256;

namespace imp {

// The "phonecam-ctl" payload {"type":"second","lane",["facing"]} of a
// second-camera request; none for anything else.
std::optional<json::Value> asks_second(const std::vector<std::uint8_t>& message, std::size_t lane);

// Sends `text` on the open control channel of `lane` (0 to 3); false without
// one, or when the send fails.
boost::asio::awaitable<bool> send(LanesPtr lanes, std::size_t lane, std::string text);
// `send` of the focus message, built once an open channel was found.
boost::asio::awaitable<bool> focus(LanesPtr lanes, std::size_t lane, double x, double y);

}  // namespace imp

// The command: false when the lane has no open channel or the send failed;
// "invalid code" for a token without the code form, before any look-up.
boost::asio::awaitable<std::expected<bool, std::string>> phonecam_second(LanesPtr lanes,
                                                                          std::optional<std::size_t> lane,
                                                                          std::string token);

}  // namespace phonecam_rtc
