/*
 * Tries ALSA only when no server answers; a server's error is returned as it is.
 */
#include "mic_list/platform.hpp"

namespace mic_list::platform {

Listing endpoints() {
  if (auto served = server_endpoints(kServerLimit)) return std::move(*served);
  return from_alsa(alsa_hints());
}

}  // namespace mic_list::platform
