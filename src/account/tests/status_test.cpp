// The account state from the service's account reply, the token it keeps or
// clears, registration, and the small rules on the state.
#include <gtest/gtest.h>

#include "account/testing/fixture.hpp"

namespace account::testing {
namespace {

// One row of the table: the service's reply, the answer expected from it, and whether the token
// survives. The answer is compared as exact text, so the order of its keys matters too.
struct StateCase {
  std::string name;
  int status;
  std::string body;
  std::string state;  // the answer's JSON, or "error CODE"
  bool token_kept;
};

TEST_F(AccountTest, AccountStatusReadsTheAccountReply) {
  // A reply without an account object means signed out, yet the token is kept; only the 401 row
  // loses it. Values of the wrong type count as absent: email 5 becomes null and stage "true"
  // becomes false. liveCaptions is read only beside account, not inside it, and a phoneSend inside
  // account is still answered as false. An administrator gets upload true even where the service
  // says false.
  const std::vector<StateCase> cases = {
      {"no account key", 200, R"({"liveCaptions":true})", kSignedOutJson, true},
      {"account null", 200, R"({"account":null})", kSignedOutJson, true},
      {"no JSON", 204, "", kSignedOutJson, true},
      {"refused token", 401, R"({"code":"unauthorized"})", kSignedOutJson, false},
      {"service failure keeps the token", 500, "", "error server_error", true},
      {"everything", 200,
       R"({"liveCaptions":true,"account":{"email":"a@b.c","tiktok":{"username":"u","avatarUrl":"https://p/a.jpg"},)"
       R"("isAdmin":false,"upload":true,"labs":{"roomfx":true,"stage":true},"phoneSend":true}})",
       R"({"signedIn":true,"email":"a@b.c","tiktok":{"username":"u","avatarUrl":"https://p/a.jpg"},"isAdmin":false,)"
       R"("liveCaptions":true,"phoneSend":false,"labs":{"roomfx":true,"stage":true},"upload":true})",
       true},
      {"an administrator may always upload", 200, R"({"account":{"isAdmin":true,"upload":false}})",
       R"({"signedIn":true,"email":null,"tiktok":null,"isAdmin":true,"liveCaptions":false,"phoneSend":false,)"
       R"("labs":{"roomfx":false,"stage":false},"upload":true})",
       true},
      {"liveCaptions only inside account", 200, R"({"account":{"liveCaptions":true,"email":5}})",
       R"({"signedIn":true,"email":null,"tiktok":null,"isAdmin":false,"liveCaptions":false,"phoneSend":false,)"
       R"("labs":{"roomfx":false,"stage":false},"upload":false})",
       true},
      {"tiktok without avatar", 200, R"({"account":{"tiktok":{"username":"a"}}})",
       R"({"signedIn":true,"email":null,"tiktok":{"username":"a","avatarUrl":null},"isAdmin":false,)"
       R"("liveCaptions":false,"phoneSend":false,"labs":{"roomfx":false,"stage":false},"upload":false})",
       true},
      {"tiktok user name not text", 200, R"({"account":{"tiktok":{"username":5},"labs":{"stage":"true"}}})",
       R"({"signedIn":true,"email":null,"tiktok":null,"isAdmin":false,"liveCaptions":false,"phoneSend":false,)"
       R"("labs":{"roomfx":false,"stage":false},"upload":false})",
       true},
  };
  for (const auto& c : cases) {
    // Put back for every row, since the row with the refused token clears it.
    store->put("fake-token");
    fake.route("api.zarnell.app", kMe, reply(c.status, c.body));
    // Requests add up over the rows, so each row is measured against the count before it.
    const auto before = requests(kMe).size();
    auto state = run(account_status(context()));
    // Success and failure are folded into one text, so a single column of the table can hold
    // either.
    const std::string got = state ? json_text(*state) : "error " + state.error().code;
    EXPECT_EQ(got, c.state) << c.name;
    ASSERT_EQ(requests(kMe).size(), before + 1) << c.name;
    EXPECT_EQ(bearer(requests(kMe).back()), "Bearer fake-token") << c.name;
    EXPECT_EQ(store->stored().has_value(), c.token_kept) << c.name;
  }
}

// Without a token there is nothing to ask the service, so the signed-out state is answered locally
// and counts as a success.
TEST_F(AccountTest, AnEmptyStoreIsSignedOutWithoutARequest) {
  auto state = run(account_status(context()));
  ASSERT_TRUE(state);
  EXPECT_EQ(json_text(*state), kSignedOutJson);
  EXPECT_TRUE(fake.seen().empty());
}

TEST_F(AccountTest, ARefusedTokenIsGoneForTheNextCall) {
  store->put("fake-token");
  fake.route("api.zarnell.app", kMe, reply(401));
  ASSERT_TRUE(run(account_status(context())));
  ASSERT_TRUE(run(account_status(context())));
  // The first call sends the token, gets 401 and clears the store. The second finds the store
  // empty and answers without a request, so the count stays at 1.
  EXPECT_EQ(requests(kMe).size(), 1u);
}

TEST_F(AccountTest, AccountStatusMakesTheStudioFollowTheStateInOrder) {
  store->put("fake-token");
  fake.route("api.zarnell.app", kMe, reply(200, R"({"account":{"labs":{"stage":true}}})"));
  ASSERT_TRUE(run(account_status(context())));
  // The services are told in this order, and show_out_allow gets true because the reply turns on
  // labs.stage.
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"follow_remote(true)", "stagelink_follow(signed in)",
                                                        "scenes_follow(signed in)", "show_out_allow(true)",
                                                        "show_out_sync"}));
}

// A store that cannot be read is an error, not a signed-out state. The services are not called, so
// a passing keychain failure does not make the studio act as if the user had signed out.
TEST_F(AccountTest, AFailedAccountStatusChangesNothing) {
  studio = std::make_shared<library::Zovuzo>(service, std::make_shared<FailingStore>());
  auto state = run(account_status(context()));
  ASSERT_FALSE(state);
  EXPECT_EQ(state.error(), token_store::keychain_error());
  EXPECT_TRUE(services.calls().empty());
}

TEST_F(AccountTest, ShowOutputIsAllowedOnlyWhenSignedInWithTheStageSwitch) {
  for (const auto& [body, allowed] : {std::pair{R"({"account":{"labs":{"stage":true}}})", true},
                                     std::pair{R"({"account":{"labs":{"roomfx":true}}})", false},
                                     std::pair{R"({})", false}}) {
    // A fresh recorder for each round keeps the index below valid; with a shared one, the fourth
    // call would always be that of the first round. The context is put together by hand to use it.
    RecordingServices recorder;
    store->put("fake-token");
    fake.route("api.zarnell.app", kMe, reply(200, body));
    auto state = run(account_status(Context{*studio, recorder, runtime.blocking_executor()}));
    ASSERT_TRUE(state);
    // Index 3 is the fourth call, after follow_remote, stagelink_follow and scenes_follow. It is
    // made for the signed-out reply {} as well, with false, so an earlier permission is withdrawn.
    EXPECT_EQ(recorder.calls().at(3), allowed ? "show_out_allow(true)" : "show_out_allow(false)") << body;
  }
}

TEST_F(AccountTest, RegistrationStoresTheTokenExactlyAsGiven) {
  struct Case {
    std::string body;
    std::string outcome;  // the token in quotes, or "error CODE"
  };
  // Any text counts as a token, even an empty one, and its spaces are kept. A number, a missing
  // key or an empty body is bad_response.
  const std::vector<Case> cases = {
      {R"({"deviceToken":""})", "''"},
      {R"({"deviceToken":" fake spaced "})", "' fake spaced '"},
      {R"({"deviceToken":5})", "error bad_response"},
      {R"({})", "error bad_response"},
      {"", "error bad_response"},
  };
  for (const auto& c : cases) {
    // The store starts each row empty, so a failed row can show that nothing was written.
    store->put(std::nullopt);
    fake.route("api.zarnell.app", kDevice, reply(200, c.body));
    auto token = run(register_device(studio->api, context().tokens()));
    // The quotes make the outer spaces and the empty token visible in the compared text.
    EXPECT_EQ(token ? "'" + *token + "'" : "error " + token.error().code, c.outcome) << c.body;
    EXPECT_EQ(store->stored(), token ? std::optional(*token) : std::nullopt) << c.body;
  }
  const auto registrations = requests(kDevice);
  ASSERT_FALSE(registrations.empty());
  EXPECT_EQ(registrations.front().method, "POST");
  EXPECT_EQ(registrations.front().body, R"({"appVersion":"0.1.0","locale":"en"})");
  // Registration is the request that yields a token, so it is sent without one.
  EXPECT_EQ(bearer(registrations.front()), "none");
}

// The service hands out a token here, but storing it fails. The caller gets the keychain's error
// and not a token that would be lost afterwards.
TEST_F(AccountTest, ARegisteredTokenTheKeychainCannotKeepIsDropped) {
  studio = std::make_shared<library::Zovuzo>(service, std::make_shared<FailingStore>());
  fake.route("api.zarnell.app", kDevice, reply(200, R"({"deviceToken":"fake-new"})"));
  auto token = run(register_device(studio->api, context().tokens()));
  ASSERT_FALSE(token);
  EXPECT_EQ(token.error(), token_store::keychain_error());
}

// Only an administrator's handle is passed on; an empty one becomes no value. For an uploader who
// is not an administrator, the handle is dropped without an error. The sign-in check comes before
// the upload check: the default status may not upload either, yet it answers signed_out and not
// forbidden.
TEST(UploadTarget, DependsOnSignInUploadAndAdministrator) {
  AccountStatus admin;
  admin.signed_in = admin.upload = admin.is_admin = true;
  AccountStatus uploader;
  uploader.signed_in = uploader.upload = true;
  AccountStatus plain;
  plain.signed_in = true;
  EXPECT_EQ(upload_target(admin, "").value(), std::optional<std::string>());
  EXPECT_EQ(upload_target(admin, "handle").value(), std::optional<std::string>("handle"));
  EXPECT_EQ(upload_target(uploader, "handle").value(), std::optional<std::string>());
  EXPECT_EQ(upload_target(plain, "handle").error().code, "forbidden");
  EXPECT_EQ(upload_target(plain, "handle").error().message, "Adding your own videos is not turned on for this account.");
  EXPECT_EQ(upload_target(AccountStatus{}, "handle").error(), api::signed_out());
}

}  // namespace
}  // namespace account::testing
