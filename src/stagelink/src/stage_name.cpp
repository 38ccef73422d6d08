/*
 * Turns a raw name into a trimmed, bounded one that is not empty.
 */
#include "stagelink/stage_name.hpp"

#include "base/text.hpp"

namespace stagelink {

std::string stage_name(std::string_view raw) {
  std::string name = base::printable_prefix(base::trim_unicode(raw), 40);
  return name.empty() ? "Glimmer Kit" : name;
}

}  // namespace stagelink
