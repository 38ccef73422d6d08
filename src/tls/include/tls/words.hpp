#pragma once
// The two status words of the set-up diagnostic.
#include <string_view>

#include "tls/platform.hpp"

namespace tls {

// How LIVE Zovuzo's microphone is chosen: always by the user, inside LIVE Zovuzo.
std::string_view mic_word();

// "no" when LIVE Zovuzo does not run (its connections are then not listed);
// otherwise "yes" or "no" by its connections, "unsure" when they cannot be
// listed. Blocks while `lsof` runs.
std::string_view live_word(const platform::Probes& probes);

}  // namespace tls
