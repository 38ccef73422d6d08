#pragma once
#include <string>
#include <string_view>

namespace stagelink {

// A Stage machine's announced name as shown: trimmed of white space, without
// control characters, at most 40 characters; "Glimmer Kit" when nothing is left.
std::string stage_name(std::string_view raw);

}  // namespace stagelink
