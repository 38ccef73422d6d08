#pragma once
// "stage-link.json": the addresses at which the pinned Stage machine was last
// reached, most recent first, at most 4, under that machine's key id. The
// file belongs to one machine: remembering for another key replaces it.
#include <filesystem>
#include <vector>

#include "show_link/crypto/key.hpp"
#include "show_link/net/address.hpp"

namespace stagelink {

inline constexpr std::string_view kRememberedFile = "stage-link.json";

// The remembered addresses of `key`; empty when the file is missing, unreadable
// or belongs to another key.
std::vector<show_link::net::Address> remembered(const std::filesystem::path& file, const show_link::crypto::Key& key);

// Puts `address` first in the key's list (once), keeps 4 and writes the file,
// private to the user. Failures are ignored: the list only helps dialling.
void remember(const std::filesystem::path& file, const show_link::crypto::Key& key,
              const show_link::net::Address& address);

}  // namespace stagelink
