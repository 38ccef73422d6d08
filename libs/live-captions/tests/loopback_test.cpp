// The one-connection server gives up on a client that never comes, failing
// the test with what it waited for instead of hanging it.
#include <gtest/gtest-spi.h>

#include "loopback.hpp"

namespace live_captions::ws {
namespace {

using testing::OneConnectionServer;
using testing::tcp;

TEST(OneConnectionServer, StopsWaitingForAClientThatNeverConnects) {
  bool served = false;
  EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
      { OneConnectionServer server([&](tcp::socket&) { served = true; }, std::chrono::milliseconds(200)); },
      "waited 200 ms for a client connection that never arrived");
  EXPECT_FALSE(served);
}

}  // namespace
}  // namespace live_captions::ws
