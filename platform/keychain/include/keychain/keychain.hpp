#pragma once
// Secrets in the desktop's Secret Service (such as GNOME Keyring), found by
// a schema's name and text attributes. Nothing here knows what the secrets
// are for. Every call is synchronous and may block on D-Bus or on an unlock
// prompt: call it from a thread that may wait. There is no fallback store:
// without a reachable Secret Service every call fails.
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace keychain {

// One item: the schema's name and the attributes (name, value) that find it.
struct Entry {
  std::string schema;
  std::vector<std::pair<std::string, std::string>> attributes;
};

// The secret stored for the entry; none when there is no such item. The
// failure text is the Secret Service's reason and never holds a secret.
std::expected<std::optional<std::string>, std::string> lookup(const Entry& entry);

// Stores the secret under the entry in the default collection, replacing an
// item with the same attributes. `label` is what the desktop's keyring shows.
std::expected<void, std::string> store(const Entry& entry, const std::string& label, const std::string& secret);

// Removes the entry's item; a missing item is no failure.
std::expected<void, std::string> clear(const Entry& entry);

}  // namespace keychain
