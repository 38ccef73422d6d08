// The hook handed to the updater: the normal install road never calls it (the
// install folder is replaced while the program runs), so it is called here.
#include "updater/before_exit.hpp"

#include <gtest/gtest.h>

#include "shell/app.hpp"
#include "streamdeck/service.hpp"
#include "test_support/log_lines.hpp"

namespace updater {
namespace {

shell::Config headless_config() {
  shell::Config config;
  config.identifier = "zz-before-exit-test";
  return config;
}

TEST(BeforeExitTest, StopsTheDeckAndThePipelinesAndMayRunAgain) {
  shell::Builder builder;
  auto deck = std::make_shared<streamdeck::DeckService>();
  builder.manage(deck);
  auto app = builder.build_headless(headless_config());
  ASSERT_TRUE(app) << app.error();
  test_support::LogLines log;
  for (int round = 0; round < 2; ++round) {
    before_exit(**app);
    const std::string lines = log.take();
    EXPECT_TRUE(lines.starts_with("exit path=updater-installer\npipeline stop begin\npipeline player stopped ms="))
        << lines;
    EXPECT_NE(lines.find("pipeline stopped ms="), std::string::npos) << lines;
  }
  EXPECT_TRUE(deck->stopping());
}

TEST(BeforeExitTest, WithoutADeckTheRestStillRuns) {
  shell::Builder builder;
  auto app = builder.build_headless(headless_config());
  ASSERT_TRUE(app) << app.error();
  test_support::LogLines log;
  before_exit(**app);
  EXPECT_NE(log.take().find("pipeline stopped ms="), std::string::npos);
}

}  // namespace
}  // namespace updater
