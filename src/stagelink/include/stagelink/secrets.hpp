#pragma once
// The pairing secrets: the studio's identity and the pinned Stage machine's
// key, 32 bytes each, kept in the desktop's keychain across runs.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "show_link/crypto/key.hpp"

namespace stagelink {

// Account names, before the profile suffix.
inline constexpr std::string_view kIdentityAccount = "stage-link-me";
inline constexpr std::string_view kStageKeyAccount = "stage-link-stage";

class Secrets {
 public:
  virtual ~Secrets() = default;
  // The 32 bytes stored for the account; none when nothing usable is stored.
  virtual std::optional<show_link::crypto::Key> get(std::string_view account) = 0;
  virtual std::expected<void, std::string> set(std::string_view account, const show_link::crypto::Key& value) = 0;
};

// The keychain's entry for an account: service "app.zarnell.studio.desktop",
// account `profile::entry_name(account)`. Its calls may block on D-Bus or on
// an unlock prompt: only call it from threads that may wait. Without a
// Secret Service there is no fallback: `get` finds nothing and `set` fails.
class Keyring final : public Secrets {
 public:
  // `profile`: the profile whose entries these are (the process's by default).
  explicit Keyring(std::optional<std::string> profile);
  Keyring();

  std::optional<show_link::crypto::Key> get(std::string_view account) override;
  std::expected<void, std::string> set(std::string_view account, const show_link::crypto::Key& value) override;

 private:
  std::optional<std::string> profile_;
};

// The stored text of a key (URL-safe Base64 without padding, 43 characters)
// and back; none unless the text decodes to exactly 32 bytes.
std::string key_text(const show_link::crypto::Key& key);
std::optional<show_link::crypto::Key> key_from_text(std::string_view text);

}  // namespace stagelink
