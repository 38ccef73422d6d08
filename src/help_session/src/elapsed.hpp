#pragma once
// Age tests count whole elapsed seconds, cut toward zero: "at least 60
// seconds" holds from 60.0 s on and not at 59.9 s.
#include "help_session/phase.hpp"

namespace help_session {

inline bool at_least(Instant now, Instant since, Seconds span) {
  return std::chrono::duration_cast<Seconds>(now - since) >= span;
}

}  // namespace help_session
