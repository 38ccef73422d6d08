#pragma once
// The fuzz targets' folder for input files: made once per process under the
// temporary folder.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace show_trans_fuzz {

inline const std::filesystem::path& scratch() {
  static const std::filesystem::path folder = [] {
    std::string name = (std::filesystem::temp_directory_path() / "show-trans-fuzz-XXXXXX").string();
    if (!::mkdtemp(name.data())) std::abort();
    return std::filesystem::path(name);
  }();
  return folder;
}

}  // namespace show_trans_fuzz
