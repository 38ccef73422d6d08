#pragma once
// The device token in the desktop's Secret Service: one item with the
// attributes "service" = "app.zarnell.studio.desktop" and "account" =
// "device-token" with the profile's suffix, so that each profile has its own.
#include <optional>
#include <string>

#include "keychain/keychain.hpp"
#include "token_store/token_store.hpp"

namespace token_store {

// The schema of the studio's keychain items; other secrets of the studio use
// it too, told apart by their "account" attribute.
inline constexpr const char* kKeychainSchema = "app.zarnell.studio.desktop.Secret";
inline constexpr const char* kKeychainService = "app.zarnell.studio.desktop";

// The keychain entry of one of the studio's secrets: `account` is its name.
keychain::Entry keychain_entry(const std::string& account);

class KeyringStore : public TokenStore {
 public:
  // The token of the process's profile.
  KeyringStore();
  explicit KeyringStore(const std::optional<std::string>& profile);

  std::expected<std::optional<std::string>, api::ApiError> get() const override;
  std::expected<void, api::ApiError> set(const std::string& token) override;
  std::expected<void, api::ApiError> clear() override;

 private:
  keychain::Entry entry_;
};

}  // namespace token_store