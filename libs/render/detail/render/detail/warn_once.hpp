#pragma once
// The report of a refused surface value: a model with a bad key loads on, and
// its author hears of each distinct fault once per process.
#include <string_view>

namespace render {

// Prints "behaviour: {message}; using none" and a line break on standard
// error the first time the process meets `message`; safe from any thread.
void warn_once(std::string_view message);

// Logs `line` as it is the first time the process meets it: a scene built
// again (prewarmed, then set) repeats none of its warnings. Any thread.
void log_once(std::string_view line);

}  // namespace render
