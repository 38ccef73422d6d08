#pragma once
// Message lines for headless runs.
#include <string>

namespace renderer {

// A settings line whose background is `background` (a JSON object) in the
// assets folder `assets_dir`.
inline std::string headless_settings_line(const std::string& background = R"({"kind":"none"})",
                                          const std::string& assets_dir = "/tmp/stage-assets") {
  return R"({"settings":{"fullscreen":false,"background":)" + background +
         R"(,"mirror":false,"nickname":{"show":false,"text":"","style":"3d","glitch":false},"battle":false,)"
         R"("layout":{"v":1,"canvas":{"w":1920,"h":1080},"elements":[]}},"assetsDir":")" + assets_dir + R"("})";
}

}  // namespace renderer
