#include "live_setup_state.hpp"

#include <cstdlib>

namespace app {

#ifdef ZZ_TEST_NETWORK
std::shared_ptr<tls::Setup> live_setup_state() {
  const char* program = std::getenv("ZZ_TEST_LIVE_ZOVUZO_PROGRAM");
  return program && *program ? std::make_shared<tls::Setup>(program) : std::make_shared<tls::Setup>();
}
#else
std::shared_ptr<tls::Setup> live_setup_state() { return std::make_shared<tls::Setup>(); }
#endif

}  // namespace app
