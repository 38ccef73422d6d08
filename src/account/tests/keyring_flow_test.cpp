// The whole account against the fake web service with the device token in a
// real Secret Service (run under tests/with_keyring.sh of the token store):
// e-mail and TikTok sign-in end signed in with the token in the keychain,
// the account state reports it, and sign-out clears it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "account/testing/fixture.hpp"
#include "fake_browser.hpp"
#include "token_store/keyring_store.hpp"

namespace account::testing {
namespace {

namespace asio = boost::asio;

class KeyringFlowTest : public AccountTest {
 protected:
  void SetUp() override {
    if (!std::getenv("ZZ_PRIVATE_KEYRING")) GTEST_SKIP() << "runs under tests/with_keyring.sh";
    ASSERT_TRUE(keyring->clear());
    studio = std::make_shared<library::Zovuzo>(service, keyring);
    fake.route("api.zarnell.app", kDevice, reply(200, R"({"deviceToken":"fake-keyring-token"})"));
    // The service knows the token once it signed in.
    fake.route("api.zarnell.app", kMe, [this](const httplib::Request&, httplib::Response& response) {
      response.set_content(signed_in_ ? R"({"account":{"email":"a@b.c"}})" : R"({})", "application/json");
    });
    fake.route("api.zarnell.app", kSignOut, reply(204));
  }
  void TearDown() override {
    AccountTest::TearDown();
    (void)keyring->clear();
  }

  // The account state as the page would read it, and then sign-out.
  void reports_signed_in_then_signs_out() {
    auto state = run(account_status(context()));
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->signed_in);
    EXPECT_EQ(*keyring->get(), "fake-keyring-token");
    ASSERT_TRUE(run(sign_out(context())));
    EXPECT_EQ(*keyring->get(), std::nullopt);
    EXPECT_EQ(bearer(requests(kSignOut).at(0)), "Bearer fake-keyring-token");
  }

  std::shared_ptr<token_store::KeyringStore> keyring = std::make_shared<token_store::KeyringStore>(std::optional<std::string>("flow-test"));
  std::atomic<bool> signed_in_{false};
};

TEST_F(KeyringFlowTest, EmailSignIn) {
  fake.route("api.zarnell.app", kEmailStart, reply(204));
  fake.route("api.zarnell.app", kEmailVerify, [this](const httplib::Request&, httplib::Response& response) {
    signed_in_ = true;
    response.set_content(R"({"account":{"email":"a@b.c"}})", "application/json");
  });
  ASSERT_TRUE(run(auth_start(context(), "a@b.c")));
  auto state = run(auth_verify(context(), "a@b.c", "123456"));
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->signed_in);
  reports_signed_in_then_signs_out();
}

TEST_F(KeyringFlowTest, TiktokSignIn) {
  fake.route("api.zarnell.app", kTiktokStart, reply(200, R"({"url":"https://tiktok.example/auth"})"));
  fake.route("api.zarnell.app", kTiktokComplete, [this](const httplib::Request&, httplib::Response& response) {
    signed_in_ = true;
    response.set_content(R"({"account":{"tiktok":{"username":"u"}}})", "application/json");
  });
  FakeBrowser browser({"GET /tiktok?code=fake-code HTTP/1.1\r\n\r\n"});
  services.browser = [&](const std::string&) -> std::expected<void, std::string> {
    const json::Value body = parsed(requests(kTiktokStart).back().body);
    const std::string redirect = *body.if_object()->find("redirect")->if_string();
    browser.visit(static_cast<std::uint16_t>(std::stoi(redirect.substr(std::string("http://127.0.0.1:").size()))));
    return {};
  };
  auto state = run(tiktok_sign_in(context(), "signin"));
  browser.join();
  ASSERT_TRUE(state) << state.error().debug_text();
  EXPECT_EQ(state->tiktok->username, "u");
  reports_signed_in_then_signs_out();
}

}  // namespace
}  // namespace account::testing
