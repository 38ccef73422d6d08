// The pairing entries in a real Secret Service (run under with_keyring.sh),
// and without one.
#include <gtest/gtest.h>

#include <cstdlib>

#include "keychain/keychain.hpp"
#include "stagelink/secrets.hpp"

namespace stagelink {
namespace {

show_link::crypto::Key key(std::uint8_t fill) {
  show_link::crypto::Key k;
  k.fill(fill);
  return k;
}

TEST(KeyringStore, KeepsBothEntriesPerProfile) {
  // The assert returns before the first `set`, so without the variable the test writes nothing
  // into whatever keyring the session offers.
  ASSERT_STREQ(std::getenv("ZZ_PRIVATE_KEYRING"), "1") << "run under with_keyring.sh only";
  Keyring first{std::string("first")};
  Keyring second{std::string("second")};
  ASSERT_TRUE(first.set(kIdentityAccount, key(1)));
  ASSERT_TRUE(first.set(kStageKeyAccount, key(2)));
  EXPECT_EQ(first.get(kIdentityAccount), key(1));
  EXPECT_EQ(first.get(kStageKeyAccount), key(2));
  EXPECT_FALSE(second.get(kIdentityAccount));
  EXPECT_FALSE(second.get(kStageKeyAccount));
  ASSERT_TRUE(second.set(kIdentityAccount, key(3)));
  EXPECT_EQ(first.get(kIdentityAccount), key(1));
  EXPECT_EQ(second.get(kIdentityAccount), key(3));

  // Spelled out by hand rather than taken from the store: a changed schema or attribute would
  // leave existing pairings unfound, and fails here.
  const keychain::Entry stored{"app.zarnell.studio.desktop.Secret",
                               {{"service", "app.zarnell.studio.desktop"}, {"account", "stage-link-stage-first"}}};
  const auto text = keychain::lookup(stored);
  ASSERT_TRUE(text && *text);
  // 32 bytes are 256 bits, at six bits a character 42.7, so 43 characters without padding.
  EXPECT_EQ((*text)->size(), 43u);
  EXPECT_EQ(key_from_text(**text), key(2));

  // A stored value of 31 bytes reads as none.
  ASSERT_TRUE(keychain::store(stored, "test", std::string(42, 'A')));
  EXPECT_FALSE(first.get(kStageKeyAccount));
}

// The variable is set for the whole process and not restored, so tests that need the real service
// must run earlier.
TEST(KeyringUnreachable, GetsNothingAndCannotSet) {
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zz-no-bus", 1);
  Keyring keyring{std::nullopt};
  EXPECT_FALSE(keyring.get(kIdentityAccount));
  // Unlike `get`, which reads as no entry, `set` reports the failure.
  EXPECT_EQ(keyring.set(kIdentityAccount, key(1)),
            std::unexpected(std::string("could not reach the system credential store")));
}

}  // namespace
}  // namespace stagelink
