// libFuzzer target: a world's scene.json loaded as the stage renderer loads
// it (see checks.hpp).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "checks.hpp"

namespace {

// Made on the first call and kept for the run, so successive inputs overwrite the same scene.json.
const std::filesystem::path& assets() {
  static const std::filesystem::path folder = [] {
    std::string name = (std::filesystem::temp_directory_path() / "renderer-fuzz-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, which is why `name` is a modifiable
    // string.
    if (!::mkdtemp(name.data())) std::abort();
    return std::filesystem::path(name);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string failure = renderer_fuzz::check_scene({reinterpret_cast<const char*>(data), size}, assets());
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    // Aborting is how libFuzzer learns that this input failed.
    std::abort();
  }
  return 0;
}
