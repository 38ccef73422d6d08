// Signing in with an e-mailed code.
#include <gtest/gtest.h>

#include "account/testing/fixture.hpp"

namespace account::testing {
namespace {

// With no token in the store, the device is registered before the e-mail request, because that
// request has to carry the token the registration returns.
TEST_F(AccountTest, AuthStartRegistersFirstWhenNoTokenIsStored) {
  fake.route("api.zarnell.app", kDevice, reply(200, R"({"deviceToken":"fake-new"})"));
  fake.route("api.zarnell.app", kEmailStart, reply(200, R"({"ignored":true})"));
  ASSERT_TRUE(run(auth_start(context(), " \t a@b.c\n")));
  const auto seen = fake.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].target, kDevice);
  EXPECT_EQ(seen[1].target, kEmailStart);
  EXPECT_EQ(seen[1].body, R"({"email":"a@b.c"})");
  EXPECT_EQ(bearer(seen[1]), "Bearer fake-new");
  EXPECT_EQ(store->stored(), "fake-new");
}

TEST_F(AccountTest, AuthStartRegistersOnceMoreWhenTheTokenIsRefused) {
  store->put("fake-old");
  fake.route("api.zarnell.app", kDevice, reply(200, R"({"deviceToken":"fake-new"})"));
  // The handler decides by token: fake-old gets 401 and fake-new gets 204. Sending the same
  // request again with the old token would therefore still fail.
  fake.route("api.zarnell.app", kEmailStart, [](const httplib::Request& request, httplib::Response& response) {
    response.status = request.get_header_value("Authorization") == "Bearer fake-new" ? 204 : 401;
  });
  // U+2003 is a space outside ASCII, three bytes long in UTF-8, so a trim that knew only ASCII
  // white space would leave it in the address.
  ASSERT_TRUE(run(auth_start(context(), "\u2003a@b.c\u2003")));
  const auto starts = requests(kEmailStart);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(bearer(starts[0]), "Bearer fake-old");
  EXPECT_EQ(bearer(starts[1]), "Bearer fake-new");
  EXPECT_EQ(starts[1].body, R"({"email":"a@b.c"})");
  EXPECT_EQ(requests(kDevice).size(), 1u);
  EXPECT_EQ(store->stored(), "fake-new");
}

// Both tokens are refused here: fake-old gets 401, one registration yields fake-new, and that gets
// 401 too. The second refusal is the answer, which keeps the call from registering and retrying
// without end.
TEST_F(AccountTest, AuthStartAnswersASecondRefusal) {
  store->put("fake-old");
  fake.route("api.zarnell.app", kDevice, reply(200, R"({"deviceToken":"fake-new"})"));
  fake.route("api.zarnell.app", kEmailStart, reply(401));
  auto started = run(auth_start(context(), "a@b.c"));
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().code, "signed_out");
  EXPECT_EQ(requests(kEmailStart).size(), 2u);
  EXPECT_EQ(requests(kDevice).size(), 1u);
}

TEST_F(AccountTest, AuthStartFailuresBeforeAndOfTheRequest) {
  // Registration refused: nothing more is sent.
  fake.route("api.zarnell.app", kDevice, reply(500));
  EXPECT_EQ(run(auth_start(context(), "a@b.c")).error().code, "server_error");
  EXPECT_TRUE(requests(kEmailStart).empty());
  // Any failure but a refused token is answered as it came, without a new registration.
  store->put("fake-token");
  fake.route("api.zarnell.app", kEmailStart, reply(429, R"({"error":"Slow down"})"));
  EXPECT_EQ(run(auth_start(context(), "a@b.c")).error().message, "Slow down");
  // The one registration counted here is the refused one from the first half, so the 429 caused
  // none.
  EXPECT_EQ(requests(kDevice).size(), 1u);
}

TEST_F(AccountTest, AuthVerifySignsInWithTheTrimmedAddressAndCode) {
  store->put("fake-token");
  fake.route("api.zarnell.app", kEmailVerify, reply(200, R"({"account":{"email":"a@b.c"}})"));
  auto state = run(auth_verify(context(), " a@b.c ", "123456\n"));
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->signed_in);
  EXPECT_EQ(state->email, "a@b.c");
  const auto sent = requests(kEmailVerify);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, R"({"email":"a@b.c","code":"123456"})");
  EXPECT_EQ(bearer(sent[0]), "Bearer fake-token");
  // Signing in does not replace the device token; the same one stays stored.
  EXPECT_EQ(store->stored(), "fake-token");
  // The order of these calls is part of the check. The reply has no labs, so show_out_allow gets
  // false although the account is signed in.
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"follow_remote(true)", "stagelink_follow(signed in)",
                                                        "scenes_follow(signed in)", "show_out_allow(false)",
                                                        "show_out_sync"}));
}

// Unlike auth_start, auth_verify does not register a device when the store is empty. It answers
// signed_out at once and leaves the services alone.
TEST_F(AccountTest, AuthVerifyWithoutATokenSendsNothing) {
  auto state = run(auth_verify(context(), "a@b.c", "1"));
  ASSERT_FALSE(state);
  EXPECT_EQ(state.error(), api::signed_out());
  EXPECT_TRUE(fake.seen().empty());
  EXPECT_TRUE(services.calls().empty());
}

TEST_F(AccountTest, AuthVerifyWithoutAnAccountViewStartsNothing) {
  store->put("fake-token");
  // Each body arrives with status 200 but holds no account object: it is null, absent, or there is
  // no JSON at all. Success by status alone is not enough to sign in.
  for (const std::string body : {R"({"account":null})", R"({"ok":true})", ""}) {
    fake.route("api.zarnell.app", kEmailVerify, reply(200, body));
    auto state = run(auth_verify(context(), "a@b.c", "1"));
    ASSERT_FALSE(state) << body;
    EXPECT_EQ(state.error(), api::ApiError::local("bad_response", "Something went wrong. Please try again.")) << body;
  }
  // A refused code is answered as it came, and the device is not registered again.
  fake.route("api.zarnell.app", kEmailVerify, reply(401));
  EXPECT_EQ(run(auth_verify(context(), "a@b.c", "1")).error().code, "signed_out");
  EXPECT_TRUE(requests(kDevice).empty());
  EXPECT_TRUE(services.calls().empty());
}

}  // namespace
}  // namespace account::testing
