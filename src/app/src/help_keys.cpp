#include "help_keys.hpp"

#include <cstdlib>
#include <memory>

#include "help_app/link.hpp"
#include "help_proto/built_in_keys.hpp"

#ifdef ZZ_TEST_NETWORK
#include "pretend_share.hpp"
#endif

namespace app {

#ifdef ZZ_TEST_NETWORK
void install_help_keys(shell::App& app) {
  const char* fix_hex = std::getenv("ZZ_TEST_HELP_FIX_KEY");
  const char* desk_hex = std::getenv("ZZ_TEST_HELP_DESK_KEY");
  if (!fix_hex && !desk_hex) return;
  help_app::Parts parts = help_app::studio_parts(app);
  if (fix_hex) parts.fix_key = help_proto::public_key_from_hex(fix_hex);
  if (desk_hex) {
    parts.desk_key = help_proto::public_key_from_hex(desk_hex);
    parts.media = std::make_shared<PretendShare>();
  }
  help_app::install(app, std::move(parts));
}
#else
void install_help_keys(shell::App&) {}
#endif

}  // namespace app
