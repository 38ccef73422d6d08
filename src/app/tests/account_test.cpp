// A new user's account as the main window's page meets it, in the running
// studio with a Secret Service of its own (the test runs under
// tests/with_keyring.sh of the token store): the account state, a cancel with
// no sign-in running, a sign-out and a code check before any sign-in. With an
// empty keychain none of them needs the web service.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "json/json.hpp"
#include "studio_process.hpp"
#include "test_support/from_program.hpp"

namespace {

using namespace app_test;

constexpr const char* kScript = R"(
const rejected = (promise) => promise.then((value) => ({ resolved: value }), (error) => ({ rejected: error }));
return {
  status: await zarnell.invoke("account_status"),
  cancel: await zarnell.invoke("tiktok_cancel"),
  signOut: await zarnell.invoke("sign_out"),
  verify: await rejected(zarnell.invoke("auth_verify", { email: " a@b.c ", code: "123456" })),
  after: await zarnell.invoke("account_status"),
};
)";

TEST(Account, ASignedOutStudioAnswersTheAccountCommandsFromItsKeychain) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!std::getenv("ZZ_PRIVATE_KEYRING") || !bus) GTEST_SKIP() << "runs under the token store's tests/with_keyring.sh";
  Studio studio("account");
  const fs::path script = studio.home() / "page-script.js";
  const fs::path answer = studio.home() / "page-answer.json";
  studio.start({"GTK_MODULES=" + test_support::from_program(ZZ_PAGE_DRIVER), "ZZ_PAGE_SCRIPT=" + script.string(),
                "ZZ_PAGE_ANSWER=" + answer.string(), std::string("DBUS_SESSION_BUS_ADDRESS=") + bus});
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  {
    std::ofstream(studio.home() / "page-script.partial") << kScript;
    fs::rename(studio.home() / "page-script.partial", script);
  }
  ASSERT_TRUE(wait_for([&] { return fs::exists(answer) || !studio.running(); }, 60s)) << studio.log_text();
  ASSERT_TRUE(fs::exists(answer)) << studio.log_text();

  const std::string signed_out =
      R"({"signedIn":false,"email":null,"tiktok":null,"isAdmin":false,"liveCaptions":false,"phoneSend":false,)"
      R"("labs":{"roomfx":false,"stage":false},"upload":false})";
  const std::string expected = R"({"status":)" + signed_out + R"(,"cancel":null,"signOut":null,)" +
                               R"("verify":{"rejected":{"status":0,"code":"signed_out","message":"Sign in with your )"
                               R"(zarnell.app account."}},"after":)" + signed_out + "}";
  // Sorted keys: the page's JSON keeps no key order (the unit tests check the studio's).
  const std::string answered = read_all(answer);
  const auto got = json::parse(answered, json::kSortedTree);
  ASSERT_TRUE(got) << answered;
  EXPECT_EQ(json::to_text(*got), json::to_text(*json::parse(expected, json::kSortedTree))) << studio.log_text();

  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
