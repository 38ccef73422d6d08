/*
 * Binds the device token to a single keychain entry, worked out once at construction from the
 * profile and shared by get, set and clear. Nothing is cached here, so each call asks the keychain
 * anew.
 */
#include "token_store/keyring_store.hpp"

#include "profile/profile.hpp"

namespace token_store {

keychain::Entry keychain_entry(const std::string& account) {
  return keychain::Entry{kKeychainSchema, {{"service", kKeychainService}, {"account", account}}};
}

KeyringStore::KeyringStore() : KeyringStore(profile::profile()) {}

// The profile becomes part of the account name: "entry" gives "device-token-entry", and no profile
// gives plain "device-token", so profiles keep separate tokens.
KeyringStore::KeyringStore(const std::optional<std::string>& profile)
    : entry_(keychain_entry(profile::entry_name("device-token", profile))) {}

// The Secret Service's reasons are not shown: every failure is the one
// keychain error the pages know.
std::expected<std::optional<std::string>, api::ApiError> KeyringStore::get() const {
  auto found = keychain::lookup(entry_);
  if (!found) return std::unexpected(keychain_error());
  // A missing item is a successful lookup holding an empty optional.
  return std::move(*found);
}

std::expected<void, api::ApiError> KeyringStore::set(const std::string& token) {
  if (!keychain::store(entry_, "Zarnell Zovuzo device token", token)) return std::unexpected(keychain_error());
  return {};
}

std::expected<void, api::ApiError> KeyringStore::clear() {
  if (!keychain::clear(entry_)) return std::unexpected(keychain_error());
  return {};
}

}  // namespace token_store
