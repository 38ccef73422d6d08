#pragma once
#include <string_view>

namespace help_session {

// Every "a=fingerprint:" line of the offer's SDP must name "sha-256" with the
// signed fingerprint (letter case ignored), and at least one line must.
bool sdp_fingerprint_matches(std::string_view sdp, std::string_view fp);

}  // namespace help_session
