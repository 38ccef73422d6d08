#pragma once
// The running studio driven by its page against a loopback web service that
// answers under the real names, with the device token in a Secret Service of
// the test's own (the test runs under tests/with_keyring.sh of the token store).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "api/testing/fake_service.hpp"
#include "json/json.hpp"
#include "studio_process.hpp"
#include "test_support/temp_dir.hpp"

namespace app_test {

// The studio API answers `path` with `body` as JSON.
inline void answer(api::testing::FakeService& fake, const std::string& path, std::string body) {
  fake.route("api.zarnell.app", path, [body](const httplib::Request&, httplib::Response& response) {
    response.set_content(body, "application/json");
  });
}

// The page hands its answers over with their keys in no fixed order: both
// sides of a comparison are written with their keys sorted.
inline std::string sorted(const std::string& text) {
  const auto value = json::parse(text, json::kSortedTree);
  return value ? json::to_text(*value) : "unreadable: " + text;
}

// A web service that registers the device and starts an e-mail sign-in; a
// test adds its own answers and starts its studio with start_with_service.
class WebStudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
    if (!std::getenv("ZZ_PRIVATE_KEYRING") || !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
      GTEST_SKIP() << "runs under the token store's tests/with_keyring.sh";
    answer(fake, "/app/znq/v1/device", R"({"deviceToken":"tok"})");
    answer(fake, "/app/znq/v1/auth/email/start", "{}");
  }

  // Starts `studio` with the page driver, on the test's session bus and with
  // its web requests sent to the fake service.
  void start_with_service(Studio& studio, const std::optional<fs::path>& stderr_to = std::nullopt,
                          const std::vector<std::string>& more_env = {}) const {
    std::string connect_to;
    for (const auto& entry : fake.connect_to()) connect_to += (connect_to.empty() ? "" : ",") + entry;
    std::vector<std::string> env = studio.page_driver_env();
    env.insert(env.end(), {std::string("DBUS_SESSION_BUS_ADDRESS=") + std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                           "ZZ_TEST_CONNECT_TO=" + connect_to, "ZZ_TEST_CA_FILE=" + authority.ca_file().string()});
    env.insert(env.end(), more_env.begin(), more_env.end());
    studio.start(env, stderr_to);
  }

  test_support::TempDir dir;
  api::testing::TlsAuthority authority{dir.path(), "web-studio"};
  api::testing::FakeService fake{authority};
};

}  // namespace app_test
