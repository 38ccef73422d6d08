#include "app/config.hpp"

#include "app/page_files.hpp"
#include "base/panic.hpp"
#include "profile/profile.hpp"
#include "shell/app.hpp"
#include "shell/paths.hpp"
#include "studio_api.hpp"
#include "updater/https_updater.hpp"

#ifndef ZZ_UPDATE_HOST
#define ZZ_UPDATE_HOST ""
#endif
#ifndef ZZ_UPDATE_PUBLIC_KEY
#define ZZ_UPDATE_PUBLIC_KEY ""
#endif

namespace app {

std::string update_endpoint(std::string_view host) {
  return "https://" + std::string(host) + "/studio/desktop/latest.json?target={{target}}";
}

shell::UpdaterFactory studio_updater(std::string version) {
  auto executable = shell::paths::current_executable();
  if (!executable) base::panic(executable.error());
  return updater::https_updater(
      {.running_version = std::move(version), .executable = std::move(*executable), .test_network = test_network()});
}

shell::Config studio_config(std::string version) {
  shell::Config config;
  config.identifier = std::string(profile::kBaseName);
  config.product_name = std::string(kProductName);
  config.version = std::move(version);
  config.content_security_policy = shell::default_content_security_policy(live_socket_sources());
  config.pages = page_file;
  config.windows.push_back(shell::WindowConfig{.label = "main",
                                               .page = "index.html",
                                               .title = std::string(kProductName),
                                               .width = 1100,
                                               .height = 720,
                                               .min_width = 720,
                                               .min_height = 480,
                                               .visible = true});
  if (const std::string_view host = ZZ_UPDATE_HOST; !host.empty())
    config.updater.endpoints.push_back(update_endpoint(host));
  config.updater.public_key = ZZ_UPDATE_PUBLIC_KEY;
  return config;
}

}  // namespace app
