#pragma once
// Reading the audio inputs from the system: the sound server's sources over
// the PulseAudio client API (PipeWire's Pulse server answers it too), and the
// ALSA capture devices when no sound server answers.
#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "mic_list/endpoint.hpp"

namespace mic_list::platform {

// How long one listing may wait on the sound server; the "mic_list" command
// runs on the router's thread.
inline constexpr std::chrono::milliseconds kServerLimit{1500};

// The sound server's sources and default source, then ALSA.
Listing endpoints();

// The sound server's answer; none when no server answers within `limit`.
// A server that answers but cannot deliver its sources gives
// "device list status {}" with the Pulse error number.
std::optional<Listing> server_endpoints(std::chrono::milliseconds limit);

// One device-name hint of an ALSA card.
struct AlsaHint {
  std::string name;                  // "NAME", e.g. "hw:CARD=PCH,DEV=0"
  std::string description;           // "DESC", one or more lines
  std::optional<std::string> ioid;   // "IOID": "Input", "Output", or none for both
};

// The capture PCMs among the hints, named by the first line of their description.
std::vector<Endpoint> alsa_capture_endpoints(const std::vector<AlsaHint>& hints);

// The PCM hints of every sound card, or the error number when ALSA cannot be asked.
std::expected<std::vector<AlsaHint>, int> alsa_hints();

// The fallback's listing from the hints (no default id); "no device list"
// when ALSA could not be asked either.
Listing from_alsa(const std::expected<std::vector<AlsaHint>, int>& hints);

}  // namespace mic_list::platform
