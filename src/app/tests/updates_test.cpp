// Updates as the main window's page meets them in the running studio. The
// test build is unstamped and carries no update key, so the check answers
// null and an install reports that the updater cannot be prepared, without
// the studio asking any service.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "json/equal.hpp"
#include "json/json.hpp"
#include "studio_process.hpp"

namespace {

using namespace app_test;

constexpr const char* kScript = R"(
const check = await zarnell.invoke("update_check");
let install = "answered";
try { install = await zarnell.invoke("update_install"); } catch (failure) { install = { failure }; }
return { check, install };
)";

TEST(Updates, AnUnstampedBuildWithoutAKeyReportsTheSetupFailure) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Studio studio("updates");
  studio.start(studio.page_driver_env());
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  const auto answered = studio.run_page_script(kScript);
  ASSERT_TRUE(answered) << studio.log_text();

  const std::string error = "this build has no update public key, so it cannot update itself";
  const auto got = json::parse(*answered);
  ASSERT_TRUE(got) << *answered;
  // The page hands its answer over without key order.
  const auto expected = json::parse(R"({"check":null,"install":{"failure":")" + error + R"("}})");
  ASSERT_TRUE(expected);
  EXPECT_TRUE(json::equal_documents(*got, *expected)) << *answered;
  EXPECT_NE(studio.log_text().find("update install failed stage=setup error=" + error), std::string::npos)
      << studio.log_text();

  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
