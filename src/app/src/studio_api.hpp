#pragma once
// The studio's web API client: the service's API origin. A test build also
// lets a test point it, and the updater, at a loopback web service (see
// studio_api.cpp).
#include "api/api.hpp"
#include "api/http.hpp"

#include <string>

namespace app {

api::Api studio_api();

// Empty outside test builds.
api::http::TestNetwork test_network();

// The sources the pages may open sockets to: the live socket on the web
// service's host, and in a test build the test's own live socket.
std::string live_socket_sources();

}  // namespace app
