#include "show_link/peer/key_id.hpp"

#include "hex.hpp"

namespace show_link::peer {

std::string key_id(const crypto::Key& key) { return lower_hex(std::span(key).first(8)); }

}  // namespace show_link::peer
