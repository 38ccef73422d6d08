#include "tls/words.hpp"

#include "tls/live.hpp"

namespace tls {

std::string_view mic_word() { return "manual"; }

std::string_view live_word(const platform::Probes& probes) {
  if (!probes.running()) return "no";
  switch (flow::live_from(probes.established_ports())) {
    case flow::Live::Live: return "yes";
    case flow::Live::NotLive: return "no";
    case flow::Live::Unknown: break;
  }
  return "unsure";
}

}  // namespace tls
