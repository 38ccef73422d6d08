#pragma once
// What the packet reader promises for any bytes, checked by the libFuzzer
// target and by the test that replays its corpus: a packet it accepts writes
// back to a packet that reads as the same message.
#include <cstdint>
#include <string>
#include <string_view>

#include "mdns/message.hpp"

namespace mdns_fuzz {

inline std::string check_message(std::string_view bytes) {
  const auto message = mdns::parse({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  if (!message) return "";
  if (mdns::parse(mdns::encode(*message)) != message) return "a read message does not survive writing and reading";
  return "";
}

}  // namespace mdns_fuzz
