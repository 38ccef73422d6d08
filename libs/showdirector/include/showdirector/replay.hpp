#pragma once
// The show log's words: one line per event, as the show log writes it.
#include <string>

#include "showdirector/types.hpp"

namespace showdirector::replay {

// "{time} {words}" without a line feed, e.g. "1500000 gift ann Rose 5 2".
// Numbers are plain decimal, booleans "1" or "0", 32-bit floats the shortest
// plain decimal that reads back to the same value ("120", "0.5"; never an
// exponent), texts as they are; a camera with no framings lists "-".
std::string format_event(types::Time now, const types::Event& event);

}  // namespace showdirector::replay
