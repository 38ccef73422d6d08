#pragma once
// The short identifier by which a 32-byte link key is shown and matched:
// its first 8 bytes as 16 lower-case hexadecimal digits, in byte order.
#include <string>

#include "show_link/crypto/key.hpp"

namespace show_link::peer {

std::string key_id(const crypto::Key& key);

}  // namespace show_link::peer
