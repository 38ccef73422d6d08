// The studio's window configuration: what its pages may connect to, and the
// files they are served from.
#include "app/config.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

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

// The pages are served ui/ and, beside it, the modules the build wrote from
// the studio's records.
TEST(StudioConfig, PagesAreServedUiAndTheModulesWrittenFromTheRecords) {
  const auto pages = studio_config("1.0.0").pages;
  ASSERT_TRUE(pages);
  const auto text = [&](std::string_view path) {
    const auto file = pages(path);
    return file ? std::string(file->bytes.begin(), file->bytes.end()) : std::string("(none)");
  };
  EXPECT_NE(text("lib/vocabularies.js").find("export const STAGE_TRIGGERS = [{\"kind\": \"gift\""), std::string::npos);
  EXPECT_NE(text("index.html").find("<html"), std::string::npos);
  EXPECT_NE(text("lib/live_events.js").find("./vocabularies.js"), std::string::npos);
  for (const std::string_view missing : {"lib/none.js", "", "../CMakeLists.txt", "/lib/vocabularies.js"})
    EXPECT_EQ(text(missing), "(none)") << missing;
}

}  // namespace
}  // namespace app
