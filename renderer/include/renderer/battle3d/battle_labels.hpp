#pragma once
// The names the battle scene writes on its strip and cards, and the avatars
// that go with them.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "stage_overlay/battle.hpp"

namespace renderer::battle3d {

// The name; else "@" and the handle without its leading at signs; else empty.
std::string person_label(std::string_view name, std::string_view handle);

// A side's title: its co-hosts' labels joined ("A, B & C") when the team has
// at least two, else the team's own label; empty without a team.
std::string side_title(const stage_overlay::model::Team* team);

// The co-hosts' avatars in order, else the team's own one (even empty); none
// without a team.
std::vector<std::string> side_avatars(const stage_overlay::model::Team* team);

// The characters (not bytes) of UTF-8 `text`.
std::size_t character_count(std::string_view text);

// `text` without control characters (U+0000 to U+001F, U+007F to U+009F),
// cut to its first `limit` characters.
std::string cleaned(std::string_view text, std::size_t limit);

}  // namespace renderer::battle3d
