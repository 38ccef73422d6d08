#pragma once
// The kinds of session payload, each signed under its own label so that a
// payload made for one purpose never verifies as another.
#include <string_view>

#include "json/record.hpp"

namespace help_proto {

enum class Kind { View, Control, Fix };

// Which key list verifies a payload: view and control come from the support
// desk, fix payloads and operations from the maker's fix key.
enum class KeyList { Desk, Fix };

std::string_view label_of(Kind kind);
KeyList key_list_of(Kind kind);

// The label fix operations are signed under.
inline constexpr std::string_view kOpLabel = "chvvgtm-dqjo-xt-y3";

}  // namespace help_proto

template <>
inline constexpr auto json::shape<help_proto::Kind> = json::enumeration<help_proto::Kind>("view", "control", "fix");
