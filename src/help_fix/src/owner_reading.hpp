#pragma once
// What the owner of a settings file reads for one of its keys, defaults
// filled in: an owner may read a key missing from its object otherwise than
// the whole object missing, so an undo that cannot take the object away again
// writes this value instead.
#include <optional>
#include <string_view>

#include "help_fix/settings.hpp"
#include "json/value.hpp"

namespace help_fix {

// The value `file`'s owner reads at the dotted `key` of `document`; none for a
// file whose owner reads a missing key and a missing object alike.
std::optional<json::Value> owner_reading(settings::SettingsFile file, const json::Value& document,
                                         std::string_view key);

}  // namespace help_fix
