#pragma once
// The connected displays as the front end and the rim light see them: the
// shared display naming of platform/displays, with each display's scale and
// a stable id.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "display_record/display.hpp"
#include "displays/displays.hpp"
#include "shell/app.hpp"

namespace windows {

namespace os_id {
// For each record, the identifier of the output whose origin is the
// record's (both in physical pixels); none when no such output has one.
std::vector<std::optional<std::string>> lookup(const std::vector<display_record::Display>& records,
                                               const std::vector<displays::Output>& outputs);
}  // namespace os_id

// The records of named outputs with their scales (by position; 1 when
// unknown): names from the shared naming, ids from the outputs' identifiers,
// else the name when it is unique, else "name@x,y".
std::vector<display_record::Display> records(const std::vector<displays::Output>& outputs,
                             const std::vector<shell::Monitor>& scaled);

// The connected displays; empty when they cannot be read. Any thread: the
// outputs are read on an X connection of its own, and the scales, which only
// the main thread may ask the toolkit for, are refreshed there and kept.
std::vector<display_record::Display> display_list(shell::App& app);

}  // namespace windows
