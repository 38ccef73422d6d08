#pragma once
// A name from its text, for tests that give only valid names.
#include <string_view>

#include "mdns/message.hpp"

namespace mdns_test {

inline mdns::Name name(std::string_view text) { return *mdns::Name::from_text(text); }

}  // namespace mdns_test
