// Sign-out: its steps in order, and what the keychain and the service's
// failures change.
#include <gtest/gtest.h>

#include "api/job.hpp"
#include "api/no_key.hpp"
#include "account/testing/fixture.hpp"

namespace account::testing {
namespace {

// The calls expected on the services, in order. The same list holds with a token, without one and
// with a failing keychain, so these steps do not depend on what the store answers.
const std::vector<std::string> kSteps = {"help_end(signout)", "follow_remote(false)", "scenes_sign_out",
                                         "stage_reset",       "forget_battles",       "forget_admin"};

bool woken(library::Zovuzo& studio) { return studio.wake_up.take(); }

TEST_F(AccountTest, SignOutRunsItsStepsThenTellsTheServiceAndClearsTheToken) {
  store->put("fake-token");
  fake.route("api.zarnell.app", kSignOut, reply(204));
  api::Job unkeyed;
  unkeyed.id = "unkeyed";
  unkeyed.noKey = true;
  // The job is noted by its id but looked up below by file name, unkeyed.mp4. Sign-out has to
  // empty this list as well.
  studio->api.no_keys()->note(unkeyed);

  auto done = run(sign_out(context()));
  ASSERT_TRUE(done);
  EXPECT_EQ(services.calls(), kSteps);
  const auto sent = requests(kSignOut);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(bearer(sent[0]), "Bearer fake-token");
  EXPECT_EQ(sent[0].body, "");
  // The request above still carried the token, so it has to be read before the store is cleared.
  EXPECT_FALSE(store->stored());
  EXPECT_FALSE(studio->api.no_keys()->contains("unkeyed.mp4"));
  EXPECT_TRUE(woken(*studio));
}

TEST_F(AccountTest, SignOutWithoutATokenSendsNothing) {
  ASSERT_TRUE(run(sign_out(context())));
  EXPECT_EQ(services.calls(), kSteps);
  EXPECT_TRUE(fake.seen().empty());
  EXPECT_TRUE(woken(*studio));
}

TEST_F(AccountTest, AFailedSignOutRequestStillClearsTheToken) {
  // 0: no connection at all (nothing listens on port 1).
  for (const int status : {500, 401, 0}) {
    // Each round clears the token, so it is put back for the next.
    store->put("fake-token");
    // Status 0 comes last because it replaces the studio for the rest of the test. The new one
    // shares the same store, so the check on the token still holds.
    if (status) fake.route("api.zarnell.app", kSignOut, reply(status));
    else studio = std::make_shared<library::Zovuzo>(make_api("https://127.0.0.1:1"), store);
    auto done = run(sign_out(context()));
    // The service's failure is not passed on: the user is signed out here even if the service
    // never heard of it.
    EXPECT_TRUE(done) << status;
    EXPECT_FALSE(store->stored()) << status;
  }
}

// The token cannot be read, so there is nothing to send to the service. The error is still held
// back until the steps have run and the wake-up is given.
TEST_F(AccountTest, AKeychainFailureIsTheAnswerAfterTheStepsAndTheWakeUp) {
  studio = std::make_shared<library::Zovuzo>(service, std::make_shared<FailingStore>());
  auto done = run(sign_out(context()));
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error(), token_store::keychain_error());
  EXPECT_EQ(services.calls(), kSteps);
  EXPECT_TRUE(fake.seen().empty());
  EXPECT_TRUE(woken(*studio));
}

// The token is read, the service told, and then the clear fails.
class ClearFailsStore : public MemoryStore {
 public:
  using MemoryStore::MemoryStore;
  // Only clearing fails; reading is inherited and still yields the token, which lets sign-out get
  // as far as the request.
  std::expected<void, api::ApiError> clear() override { return std::unexpected(token_store::keychain_error()); }
};

TEST_F(AccountTest, AFailedClearIsTheAnswerAfterTheServiceWasTold) {
  studio = std::make_shared<library::Zovuzo>(service, std::make_shared<ClearFailsStore>("fake-token"));
  fake.route("api.zarnell.app", kSignOut, reply(204));
  auto done = run(sign_out(context()));
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error(), token_store::keychain_error());
  EXPECT_EQ(requests(kSignOut).size(), 1u);
  EXPECT_TRUE(woken(*studio));
}

}  // namespace
}  // namespace account::testing
