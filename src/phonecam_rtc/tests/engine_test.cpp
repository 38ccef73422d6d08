// Making the webrtcbin engine: every plugin it needs must be there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include <boost/asio/io_context.hpp>

#include "phonecam_rtc/webrtcbin_engine.hpp"

namespace phonecam_rtc {
namespace {

// Both statics live until the process exits, so the executors and the intake passed on stay valid
// after this call returns. Nothing here runs the context, so the tests cover the making alone.
std::expected<std::shared_ptr<Engine>, std::string> make_engine() {
  static boost::asio::io_context context;
  static PeerEnds peer_ends;
  return imp::api(context.get_executor(), context.get_executor(), {.local_addresses = {}, .peer_ends = peer_ends.intake()});
}

TEST(Engine, IsMadeWhenEveryPluginIsInstalled) {
  const auto engine = make_engine();
  // The streamed operand is evaluated only when the check fails, so error() is not called on an
  // engine that was made.
  EXPECT_TRUE(engine) << engine.error();
}

TEST(EngineDeathTest, NamesTheMissingPlugin) {
  // The threadsafe style starts the test binary afresh for the child, so GStreamer has not been
  // initialised there before the environment is changed.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string registry = ::testing::TempDir() + "/phonecam-empty-registry.bin";
  EXPECT_EXIT(
      {
        // A process whose GStreamer finds no plugin at all.
        ::setenv("GST_PLUGIN_SYSTEM_PATH_1_0", "/nonexistent", 1);
        ::setenv("GST_PLUGIN_PATH_1_0", "/nonexistent", 1);
        ::setenv("GST_REGISTRY_1_0", registry.c_str(), 1);
        const auto engine = make_engine();
        std::cerr << (engine ? std::string("made") : engine.error()) << std::endl;
        std::_Exit(engine ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "the GStreamer plugin \"webrtc\" is missing");
}

}  // namespace
}  // namespace phonecam_rtc
