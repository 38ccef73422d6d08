#pragma once
// A private (0700) folder for a test's camera socket, removed with everything
// in it when the test ends.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace test_support {

class CameraFolder {
 public:
  CameraFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zz-camera-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");  // mkdtemp makes it 0700
    path_ = pattern;
  }
  ~CameraFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  CameraFolder(const CameraFolder&) = delete;
  CameraFolder& operator=(const CameraFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path socket() const { return path_ / "camera.sock"; }

 private:
  std::filesystem::path path_;
};

}  // namespace test_support
