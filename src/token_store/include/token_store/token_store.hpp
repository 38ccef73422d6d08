#pragma once
// The device token's store. The device token is the secret that lets the
// studio act for the user's account; it lives only in the desktop's keychain.
// A store's calls are synchronous and may block (D-Bus, an unlock prompt), so
// tasks make them on the blocking pool (account/tokens.hpp).
#include <expected>
#include <optional>
#include <string>

#include "api/api_error.hpp"
#include "api/signed_out.hpp"

namespace token_store {

class TokenStore {
 public:
  virtual ~TokenStore() = default;
  // The stored token, exactly as stored; none when there is none.
  virtual std::expected<std::optional<std::string>, api::ApiError> get() const = 0;
  // Replaces any stored token.
  virtual std::expected<void, api::ApiError> set(const std::string& token) = 0;
  // Removes the stored token; none stored is no failure.
  virtual std::expected<void, api::ApiError> clear() = 0;
};

// Every failure of the keychain, an unreachable Secret Service among them.
inline api::ApiError keychain_error() {
  return api::ApiError::local("keychain", "Could not reach the system credential store.");
}

// The stored token for an operation that needs the user signed in: none
// stored is "signed_out"; a keychain failure passes on.
inline std::expected<std::string, api::ApiError> token(const TokenStore& store) {
  auto stored = store.get();
  if (!stored) return std::unexpected(std::move(stored.error()));
  if (!*stored) return std::unexpected(api::signed_out());
  return std::move(**stored);
}

}  // namespace token_store