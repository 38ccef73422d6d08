// The studio's window configuration: what its pages may connect to.
#include "app/config.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace app {
namespace {

// The policy's connect-src directive, or the whole policy when it has none.
std::string connect_sources(const std::string& policy) {
  const auto connect = policy.find("connect-src ");
  if (connect == std::string::npos) return policy;
  return policy.substr(connect, policy.find(';', connect) - connect);
}

// The pages open no connection of their own but the live socket, which the
// web service hands out on its own host (any other address is refused).
TEST(StudioConfig, PagesMayConnectToTheLiveSocketOnTheWebServicesHostAlone) {
  const std::string policy = studio_config("1.0.0").content_security_policy;
  EXPECT_EQ(connect_sources(policy), "connect-src 'self' zarnell-asset: wss://api.zarnell.app/");
  EXPECT_NE(policy.find("default-src 'self'"), std::string::npos) << policy;
}

// A test's own live socket is reached only from a test-network build's
// pages; the studio as shipped ignores the setting.
TEST(StudioConfig, ATestsLiveSocketIsReachedOnlyByATestNetworkBuild) {
  ASSERT_EQ(setenv("ZZ_TEST_LIVE_SOCKET", "wss://127.0.0.1:4443", 1), 0);
  const std::string policy = studio_config("1.0.0").content_security_policy;
  unsetenv("ZZ_TEST_LIVE_SOCKET");
#ifdef ZZ_TEST_NETWORK
  EXPECT_EQ(connect_sources(policy), "connect-src 'self' zarnell-asset: wss://api.zarnell.app/ wss://127.0.0.1:4443");
#else
  EXPECT_EQ(connect_sources(policy), "connect-src 'self' zarnell-asset: wss://api.zarnell.app/");
#endif
}

}  // namespace
}  // namespace app
