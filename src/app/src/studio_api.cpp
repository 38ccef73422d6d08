#include "studio_api.hpp"

#include <cstdlib>
#include <string_view>

#include "addresses/service.hpp"
#include "api/rules.hpp"

namespace app {

#ifdef ZZ_TEST_NETWORK
// Test builds only: ZZ_TEST_CONNECT_TO ("HOST:443:127.0.0.1:PORT" entries
// joined by ",") and ZZ_TEST_CA_FILE let a test's loopback web service answer
// under the real names with a certificate authority of its own.
api::http::TestNetwork test_network() {
  api::http::TestNetwork network;
  if (const char* ca = std::getenv("ZZ_TEST_CA_FILE")) network.ca_file = ca;
  if (const char* entries = std::getenv("ZZ_TEST_CONNECT_TO")) {
    std::string_view rest = entries;
    while (!rest.empty()) {
      const auto comma = rest.find(',');
      network.connect_to.emplace_back(rest.substr(0, comma));
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
  }
  return network;
}

// Test builds only: ZZ_TEST_LIVE_SOCKET ("wss://127.0.0.1:PORT") is a live
// socket of the test's that the web service may hand out and the pages may
// open (the pages' engine reaches no loopback service under the web
// service's name).
namespace {
std::string test_live_socket() {
  const char* socket = std::getenv("ZZ_TEST_LIVE_SOCKET");
  return socket ? socket : "";
}
}  // namespace
#else
api::http::TestNetwork test_network() { return {}; }
namespace {
std::string test_live_socket() { return {}; }
}  // namespace
#endif

std::string live_socket_sources() {
  std::string sources = api::live_socket_prefix();
  if (const std::string test = test_live_socket(); !test.empty()) sources += ' ' + test;
  return sources;
}

api::Api studio_api() { return api::Api(addresses::kApiOrigin, test_network(), test_live_socket()); }

}  // namespace app
