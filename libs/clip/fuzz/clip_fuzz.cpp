// libFuzzer target: clip files (header, frame table and frames) on any bytes
// (see checks.hpp).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "checks.hpp"

namespace {

const std::filesystem::path& scratch() {
  static const std::filesystem::path folder = [] {
    std::string name = (std::filesystem::temp_directory_path() / "clip-fuzz-XXXXXX").string();
    if (!::mkdtemp(name.data())) std::abort();
    return std::filesystem::path(name);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string failure = clip_fuzz::check_clip_file({reinterpret_cast<const char*>(data), size}, scratch());
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
