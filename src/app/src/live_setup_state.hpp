#pragma once
// The guided LIVE Zovuzo set-up's state. LIVE Zovuzo sits where the build
// says it does; a test build (ZZ_TEST_NETWORK) started with
// ZZ_TEST_LIVE_ZOVUZO_PROGRAM looks for it in that folder instead, so a test
// can install and remove a stand-in while the set-up watches.
#include <memory>

#include "tls/setup.hpp"

namespace app {

std::shared_ptr<tls::Setup> live_setup_state();

}  // namespace app
