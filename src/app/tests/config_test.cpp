// The studio's window configuration: what its pages may connect to.
#include "app/config.hpp"

#include <gtest/gtest.h>

#include <string>

namespace app {
namespace {

// The pages open no connection of their own but the live socket, which the
// web service hands out on its own host (any other address is refused).
TEST(StudioConfig, PagesMayConnectToTheLiveSocketOnTheWebServicesHostAlone) {
  const std::string policy = studio_config("1.0.0").content_security_policy;
  const auto connect = policy.find("connect-src ");
  ASSERT_NE(connect, std::string::npos) << policy;
  EXPECT_EQ(policy.substr(connect, policy.find(';', connect) - connect), "connect-src 'self' wss://api.zarnell.app/");
  EXPECT_NE(policy.find("default-src 'self'"), std::string::npos) << policy;
}

}  // namespace
}  // namespace app
