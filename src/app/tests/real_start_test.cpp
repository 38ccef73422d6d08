// The real program under X: it starts with its main window, writes its start
// lines, and on SIGTERM ends through the exit teardown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "studio_process.hpp"

namespace {

using namespace app_test;

TEST(RealStart, StartsWithItsWindowAndEndsThroughTheTeardown) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Studio studio("real-start");
  studio.start();
  const bool started = studio.wait_started();
  // The main window appears under its title.
  const bool window = wait_for([] { return run({"xdotool", "search", "--name", "^Zarnell Zovuzo$"}) == 0; }, 30s);
  const std::optional<int> status = studio.terminate();
  const std::string text = studio.log_text();
  ASSERT_TRUE(started) << text;
  ASSERT_TRUE(status);
  EXPECT_TRUE(window);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_NE(text.find(" start version="), std::string::npos) << text;
  EXPECT_NE(text.find(" phonecam lan marker present=true\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" exit teardown done\n"), std::string::npos) << text;
}

}  // namespace
