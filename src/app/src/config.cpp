#include "app/config.hpp"

#include "profile/profile.hpp"

namespace app {

shell::Config studio_config(std::string version) {
  shell::Config config;
  config.identifier = std::string(profile::kBaseName);
  config.product_name = std::string(kProductName);
  config.version = std::move(version);
  config.windows.push_back(shell::WindowConfig{.label = "main",
                                               .page = "index.html",
                                               .title = std::string(kProductName),
                                               .width = 1100,
                                               .height = 720,
                                               .min_width = 720,
                                               .min_height = 480,
                                               .visible = true});
  return config;
}

}  // namespace app
