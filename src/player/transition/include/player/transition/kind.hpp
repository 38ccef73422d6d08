#pragma once
// The kinds of scene transition and their JSON names, "cut", "fade", "wipe"
// and "zoom", apart from the transitions themselves so that records naming a
// kind need nothing else of them.
#include <cstdint>

#include "json/record.hpp"

namespace player::transition {

enum class Kind : std::uint8_t { Cut = 0, Fade = 1, Wipe = 2, Zoom = 3 };

}  // namespace player::transition

template <>
inline constexpr auto json::shape<player::transition::Kind> =
    json::enumeration<player::transition::Kind>("cut", "fade", "wipe", "zoom");
