/*
 * Names a key by the hex text of its first 8 bytes.
 */
#include "show_link/peer/key_id.hpp"

#include "base/hex.hpp"

namespace show_link::peer {

std::string key_id(const crypto::Key& key) { return base::hex_text(std::span(key).first(8)); }

}  // namespace show_link::peer
