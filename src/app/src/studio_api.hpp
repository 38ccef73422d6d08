#pragma once
// The studio's web API client: the service's API origin. A test build also
// lets a test point it at a loopback web service (see studio_api.cpp).
#include "api/api.hpp"

namespace app {

api::Api studio_api();

}  // namespace app
