#pragma once
// The guided set-up of LIVE Zovuzo as a state machine: it waits out a running
// LIVE, gets LIVE Zovuzo installed or updated, closes it, edits its settings
// with a backup, opens it again and watches the camera, then hands over to the
// tests and the fix check. Its only contact with the world is the host, so a
// scripted host runs a whole set-up in milliseconds.
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "tls/host.hpp"
#include "tls/vocabulary.hpp"

namespace tls::flow {

// Where a phase's rule leads: the next phase and the line shown with it
// (empty unless the rule sets one).
struct Next {
  Phase phase = Phase::Detect;
  std::string line;
  friend bool operator==(const Next&, const Next&) = default;
};

// Runs the set-up from `start` until it reaches "done" and gives the phases
// entered, in order (repeats included). Once `stop` is requested the run ends
// before entering another phase, so the host is told of no further phase and
// the resume file keeps the last one; the host's `wait` and `action` are
// expected to return at once from then on.
std::vector<Phase> run(const Host& host, Phase start, std::stop_token stop = {});

// The phase "apply": closes LIVE Zovuzo (never during a LIVE), edits its
// settings file with a backup first, restores an unreadable file from a
// backup at most once per run (`restored`), sends the compatibility report and
// opens LIVE Zovuzo again. `version` is the installed version the flow read.
// Leads to "live", "detect", "check", or "failed" with a line.
Next apply(const Host& host, std::string_view version, bool& restored, std::stop_token stop = {});

}  // namespace tls::flow
