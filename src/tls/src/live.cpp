/*
 * Decides from lsof's connection list whether a LIVE is on. `lsof_ports` pulls the remote port
 * from each line, `live_from` looks for the RTMP port among them, and `live_test` combines this
 * with whether the program runs.
 */
#include "tls/live.hpp"

#include <algorithm>
#include <charconv>

namespace tls::flow {
namespace {

constexpr std::uint16_t kRtmpPort = 1935;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::optional<std::uint16_t> remote_port(std::string_view line) {
  const auto arrow = line.find("->");
  if (arrow == std::string_view::npos) return std::nullopt;
  std::string_view word = line.substr(arrow + 2);
  const auto start = std::ranges::find_if_not(word, is_blank) - word.begin();
  word.remove_prefix(static_cast<std::size_t>(start));
  word = word.substr(0, static_cast<std::size_t>(std::ranges::find_if(word, is_blank) - word.begin()));
  // "a:50123->b:1935 (ESTABLISHED)" gives the word "b:1935" and then 1935; the last colon is used
  // because an IPv6 address has colons of its own.
  const auto colon = word.rfind(':');
  if (word.empty() || colon == std::string_view::npos) return std::nullopt;
  std::string_view digits = word.substr(colon + 1);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint16_t port = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // A number above 65535 does not fit, so the line yields no port.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return port;
}

}  // namespace

std::vector<std::uint16_t> lsof_ports(std::string_view output) {
  std::vector<std::uint16_t> ports;
  while (!output.empty()) {
    const auto end = output.find('\n');
    if (const auto port = remote_port(output.substr(0, end))) ports.push_back(*port);
    output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
  }
  return ports;
}

Live live_from(const std::optional<std::vector<std::uint16_t>>& ports) {
  if (!ports) return Live::Unknown;
  return std::ranges::find(*ports, kRtmpPort) != ports->end() ? Live::Live : Live::NotLive;
}

// Unknown counts as a LIVE, so a missing port list holds callers back; a program that is not
// running counts as none, without asking for ports.
bool live_test(const Host& host) { return host.running() && live_from(host.established_ports()) != Live::NotLive; }

}  // namespace tls::flow
