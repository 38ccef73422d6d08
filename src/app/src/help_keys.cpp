#include "help_keys.hpp"

#include <cstdlib>

#include "help_app/link.hpp"
#include "help_proto/built_in_keys.hpp"

namespace app {

#ifdef ZZ_TEST_NETWORK
void install_help_keys(shell::App& app) {
  const char* hex = std::getenv("ZZ_TEST_HELP_FIX_KEY");
  if (!hex) return;
  help_app::Parts parts = help_app::studio_parts(app);
  parts.fix_key = help_proto::public_key_from_hex(hex);
  help_app::install(app, std::move(parts));
}
#else
void install_help_keys(shell::App&) {}
#endif

}  // namespace app
