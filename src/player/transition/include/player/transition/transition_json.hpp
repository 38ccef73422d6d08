#pragma once
// The JSON form of a transition, {"kind": "fade", "ms": 400}, used in the
// settings file, in commands and in their replies. A kind is a name or an
// object with the name as its only key; `ms` is a whole number of 32 bits.
// Both keys may be absent; an array of up to two values, kind first, also reads.
#include "json/json.hpp"
#include "player/transition/transition.hpp"

template <>
inline constexpr auto json::shape<player::transition::Transition> =
    json::record("Transition", json::field("kind", &player::transition::Transition::kind),
                 json::field("ms", &player::transition::Transition::ms))
        .ignore_unknown();
