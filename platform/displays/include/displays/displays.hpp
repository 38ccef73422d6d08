#pragma once
// The connected displays, in the one order and with the one naming that the
// studio's display list and the stage renderer share: the stage settings
// store a display id, and the renderer compares it byte for byte.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace displays {

// One active output: connected and showing a part of the screen. Its
// rectangle is in physical pixels of the X screen.
struct Output {
  std::string name;  // RandR's output name, e.g. "HDMI-1"; may be empty
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool primary = false;
  std::vector<std::uint8_t> edid;  // the monitor's EDID block; empty when it gives none
  friend bool operator==(const Output&, const Output&) = default;
};

// The active RandR outputs in RandR's order; empty without an X display or RandR.
std::vector<Output> active_outputs();

struct Display {
  std::string id;  // what the settings store
  Output output;
  friend bool operator==(const Display&, const Display&) = default;
};

// Names each output with `stage_overlay::display::assign_ids`, in list order:
// an empty name counts as none.
std::vector<Display> identify(const std::vector<Output>& outputs);

// The operating system's identifier of each output, in list order: the first
// 16 bytes of the SHA-256 of its EDID as an upper-case UUID text, none
// without an EDID. Outputs whose EDIDs are byte-identical (two monitors of
// one model) also hash their names, so their identifiers differ.
std::vector<std::optional<std::string>> edid_ids(const std::vector<Output>& outputs);

// `identify(active_outputs())`.
std::vector<Display> list();

}  // namespace displays
