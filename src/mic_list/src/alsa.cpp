// The ALSA fallback: the capture PCMs of each sound card from its
// device-name hints.
#include <alsa/asoundlib.h>

#include <memory>

#include "mic_list/platform.hpp"

namespace mic_list::platform {
namespace {

// ALSA hands over a malloc'ed string, or null when the hint lacks this id, so it is released with
// free. Null becomes empty text, which alsa_hints turns back into "no IOID".
std::string hint_text(void* hint, const char* id) {
  const std::unique_ptr<char, decltype(&std::free)> text(snd_device_name_get_hint(hint, id), &std::free);
  return text ? std::string(text.get()) : std::string();
}

}  // namespace

std::vector<Endpoint> alsa_capture_endpoints(const std::vector<AlsaHint>& hints) {
  std::vector<Endpoint> endpoints;
  for (const auto& hint : hints) {
    // A hint without IOID works in both directions and therefore counts as an input.
    if (hint.ioid && *hint.ioid != "Input") continue;
    if (hint.name.empty()) continue;
    endpoints.push_back({hint.name, hint.description.substr(0, hint.description.find('\n'))});
  }
  return endpoints;
}

std::expected<std::vector<AlsaHint>, int> alsa_hints() {
  std::vector<AlsaHint> hints;
  // Starting from -1 asks for the first card. ALSA sets the number back to -1 after the last one,
  // which ends the loop, so a system without cards gives an empty list, not an error.
  int card = -1;
  for (;;) {
    if (const int error = snd_card_next(&card); error < 0) return std::unexpected(error);
    if (card < 0) return hints;
    void** card_hints = nullptr;
    if (snd_device_name_hint(card, "pcm", &card_hints) < 0) continue;  // this card only
    // The array ends with a null pointer.
    for (void** hint = card_hints; *hint; ++hint) {
      std::string ioid = hint_text(*hint, "IOID");
      hints.push_back({hint_text(*hint, "NAME"), hint_text(*hint, "DESC"),
                       ioid.empty() ? std::nullopt : std::optional(std::move(ioid))});
    }
    snd_device_name_free_hint(card_hints);
  }
}

Listing from_alsa(const std::expected<std::vector<AlsaHint>, int>& hints) {
  if (!hints) return std::unexpected(std::string("no device list"));
  return Endpoints{alsa_capture_endpoints(*hints), std::nullopt};
}

}  // namespace mic_list::platform
