#pragma once
// Text identifiers for connected displays, as the stage settings store them
// in the monitor's "display" key. Both programs name displays by this rule and
// compare the identifiers byte for byte.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace stage_overlay::display {

// One identifier per display, in the order the system lists them: the
// display's name, or "display-{i}" when it has none; a base already used by
// k earlier displays becomes "{base}#{k+1}".
std::vector<std::string> assign_ids(std::span<const std::optional<std::string>> names);

struct Connected {
  std::string id;
  bool primary = false;
};

// Earlier versions stored a display's bare name even when several displays
// shared it. Among the displays named `stored` or `stored#N`, when there are
// at least two, the first that is not the primary one is what the user meant:
// its identifier, unless it is `stored` itself; nothing otherwise.
std::optional<std::string> legacy_display(std::string_view stored, std::span<const Connected> displays);

}  // namespace stage_overlay::display
