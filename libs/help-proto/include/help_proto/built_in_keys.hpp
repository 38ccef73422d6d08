#pragma once
// The public keys fixed in this build. They decide who may change this
// computer's settings, so they come from the build, never from a file or the
// environment at run time. A default build has neither: fix sessions then
// never start, and view and control sessions neither.
#include <optional>
#include <string_view>

#include "help_proto/verify.hpp"

namespace help_proto {

// The maker's fix key (build setting ZZ_HELP_FIX_KEY), if the build has one.
std::optional<PublicKey> built_in_fix_key();
// The support desk key (build setting ZZ_HELP_DESK_KEY), if the build has one.
std::optional<PublicKey> built_in_desk_key();

// 64 hex digits as a key; anything else gives none.
std::optional<PublicKey> public_key_from_hex(std::string_view hex);

}  // namespace help_proto
