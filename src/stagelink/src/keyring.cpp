/*
 * Keeps pairing keys in the system keychain as unpadded base64url text. get() and set() build the
 * same entry from account and profile, so a key is found again only under the profile that stored
 * it.
 */
#include <algorithm>

#include "base/base64.hpp"
#include "keychain/keychain.hpp"
#include "profile/profile.hpp"
#include "stagelink/secrets.hpp"

namespace stagelink {
namespace {

keychain::Entry entry(std::string_view account, const std::optional<std::string>& profile) {
  return {
      .schema = std::string(profile::kBaseName) + ".Secret",
      .attributes = {{"service", std::string(profile::kBaseName)}, {"account", profile::entry_name(account, profile)}}};
}

}  // namespace

std::string key_text(const show_link::crypto::Key& key) { return base::base64url_encode_unpadded(key); }

std::optional<show_link::crypto::Key> key_from_text(std::string_view text) {
  const auto bytes = base::base64url_decode_unpadded(text);
  // The size must match before the copy, which would otherwise overrun or only partly fill the
  // fixed-size key.
  if (!bytes || bytes->size() != show_link::crypto::kKeySize) return std::nullopt;
  show_link::crypto::Key key;
  std::ranges::copy(*bytes, key.begin());
  return key;
}

Keyring::Keyring(std::optional<std::string> profile) : profile_(std::move(profile)) {}

Keyring::Keyring() : Keyring(profile::profile()) {}

std::optional<show_link::crypto::Key> Keyring::get(std::string_view account) {
  const auto stored = keychain::lookup(entry(account, profile_));
  // The outer value is missing when the lookup failed, the inner one when there is no such entry;
  // callers see none for both, as for text that does not decode.
  if (!stored || !*stored) return std::nullopt;
  return key_from_text(**stored);
}

std::expected<void, std::string> Keyring::set(std::string_view account, const show_link::crypto::Key& value) {
  // A lookup tells whether a Secret Service answers at all: without one, the
  // store failure would hide that the keychain cannot be reached.
  if (!keychain::lookup(entry(account, profile_)))
    return std::unexpected(std::string("could not reach the system credential store"));
  if (!keychain::store(entry(account, profile_), "Zarnell Studio stage pairing", key_text(value)))
    return std::unexpected(std::string("could not save the stage pairing"));
  return {};
}

}  // namespace stagelink
