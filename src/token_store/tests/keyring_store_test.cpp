// The device token in a real Secret Service (gnome-keyring, started privately
// by tests/with_keyring.sh), and the same store without one.
#include "token_store/keyring_store.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace token_store {
namespace {

// What a lookup found, as one text: "none", "error" or the secret in quotes.
template <typename E>
std::string found(const std::expected<std::optional<std::string>, E>& result) {
  if (!result) return "error";
  return *result ? "'" + **result + "'" : "none";
}

class KeyringStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("ZZ_PRIVATE_KEYRING")) GTEST_SKIP() << "runs under tests/with_keyring.sh";
  }
};

TEST_F(KeyringStoreTest, SetGetReplaceClear) {
  KeyringStore store{std::nullopt};
  ASSERT_TRUE(store.clear());
  EXPECT_EQ(found(store.get()), "none");
  ASSERT_TRUE(store.set("fake-token-1"));
  EXPECT_EQ(found(store.get()), "'fake-token-1'");
  ASSERT_TRUE(store.set("fake-token-2"));
  EXPECT_EQ(found(store.get()), "'fake-token-2'");
  ASSERT_TRUE(store.clear());
  EXPECT_EQ(found(store.get()), "none");
  // Clearing a missing item is no failure.
  EXPECT_TRUE(store.clear());
}

TEST_F(KeyringStoreTest, AnEmptyTokenIsStoredAsATokenOfItsOwn) {
  KeyringStore store{std::nullopt};
  ASSERT_TRUE(store.set(""));
  EXPECT_EQ(found(store.get()), "''");
  ASSERT_TRUE(store.clear());
}

TEST_F(KeyringStoreTest, ProfilesDoNotSeeEachOthersTokens) {
  KeyringStore plain{std::nullopt};
  KeyringStore second{std::optional<std::string>("second")};
  ASSERT_TRUE(plain.set("fake-plain"));
  EXPECT_EQ(found(second.get()), "none");
  ASSERT_TRUE(second.set("fake-second"));
  EXPECT_EQ(found(plain.get()), "'fake-plain'");
  EXPECT_EQ(found(second.get()), "'fake-second'");
  ASSERT_TRUE(plain.clear());
  EXPECT_EQ(found(second.get()), "'fake-second'");
  ASSERT_TRUE(second.clear());
}

TEST_F(KeyringStoreTest, TheEntryIsFoundByServiceAndAccount) {
  KeyringStore store{std::optional<std::string>("entry")};
  ASSERT_TRUE(store.set("fake-entry"));
  EXPECT_EQ(found(keychain::lookup(keychain_entry("device-token-entry"))), "'fake-entry'");
  EXPECT_EQ(found(keychain::lookup(keychain_entry("device-token"))), "none");
  ASSERT_TRUE(store.clear());
}

// Without a Secret Service (here: a session bus address that leads nowhere)
// every call is the keychain error; nothing falls back to a file.
TEST(KeyringStoreUnreachable, EveryCallIsTheKeychainError) {
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zz-no-bus", 1);
  KeyringStore store{std::nullopt};
  EXPECT_EQ(store.get().error(), keychain_error());
  EXPECT_EQ(store.set("fake"), std::unexpected(keychain_error()));
  EXPECT_EQ(store.clear(), std::unexpected(keychain_error()));
}

}  // namespace
}  // namespace token_store