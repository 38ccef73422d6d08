#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>

#include "mic_list/mic_list.hpp"
#include "mic_list/platform.hpp"
#include "mic_list/testing/sound_server.hpp"
#include "test_support/temp_dir.hpp"

namespace mic_list::platform {
namespace {

using mic_list::testing::SoundServer;

class PulseServer : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("PULSE_SERVER", server.address().c_str(), 1); }
  void TearDown() override { ::unsetenv("PULSE_SERVER"); }

  test_support::TempDir dir;
  SoundServer server{dir.path()};
};

TEST_F(PulseServer, ListsOnlyTheOwnVirtualSourceAndTheServersDefault) {
  const Listing listed = endpoints();
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_EQ(listed->list, (std::vector<Endpoint>{{SoundServer::kOwnSource, "Zarnell Zovuzo Mic"}}));
  EXPECT_EQ(listed->default_id, SoundServer::kOwnSource);

  const MicList list = mic_list::mic_list();
  EXPECT_TRUE(list.phone_mic);
  EXPECT_TRUE(list.mics.empty());
}

TEST_F(PulseServer, WithTheServerStoppedAnswersFromAlsaWithinTheLimit) {
  server.stop();
  const auto started = std::chrono::steady_clock::now();
  const Listing listed = endpoints();
  EXPECT_LT(std::chrono::steady_clock::now() - started, kServerLimit + std::chrono::seconds(1));
  // The test machine may or may not have sound cards; either way no server answered.
  if (listed) {
    EXPECT_FALSE(listed->default_id);
    EXPECT_TRUE(std::ranges::none_of(listed->list, [](const Endpoint& e) { return e.id == SoundServer::kOwnSource; }));
  } else {
    EXPECT_EQ(listed.error(), "no device list");
  }
  EXPECT_FALSE(server_endpoints(kServerLimit));
}

}  // namespace
}  // namespace mic_list::platform
