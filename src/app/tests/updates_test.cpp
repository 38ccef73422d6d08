// Updates as the main window's page meets them in the running studio. The
// test build is unstamped and carries no update key, so the check answers
// null and an install reports that the updater cannot be prepared, without
// the studio asking any service.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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
  const fs::path script = studio.home() / "page-script.js";
  const fs::path answer = studio.home() / "page-answer.json";
  studio.start({"GTK_MODULES=" ZZ_PAGE_DRIVER, "ZZ_PAGE_SCRIPT=" + script.string(),
                "ZZ_PAGE_ANSWER=" + answer.string()});
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  {
    std::ofstream(studio.home() / "page-script.partial") << kScript;
    fs::rename(studio.home() / "page-script.partial", script);
  }
  ASSERT_TRUE(wait_for([&] { return fs::exists(answer) || !studio.running(); }, 90s)) << studio.log_text();
  ASSERT_TRUE(fs::exists(answer)) << studio.log_text();

  const std::string error = "this build has no update public key, so it cannot update itself";
  const auto got = json::parse(read_all(answer));
  ASSERT_TRUE(got) << read_all(answer);
  EXPECT_EQ(json::to_text(*got), R"({"check":null,"install":{"failure":")" + error + R"("}})");
  EXPECT_NE(studio.log_text().find("update install failed stage=setup error=" + error), std::string::npos)
      << studio.log_text();

  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
