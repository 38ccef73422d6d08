#pragma once
// A loopback https update service for tests: descriptions and packages signed
// with a key pair made for the test, and an installed copy to update.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "api/testing/fake_service.hpp"
#include "packages.hpp"
#include "test_support/temp_dir.hpp"
#include "updater/https_updater.hpp"

namespace updater::testing {

inline constexpr const char* kHost = "elsewhere.example";
inline constexpr const char* kDescriptionPath = "/studio/desktop/latest.json";
inline constexpr const char* kPackagePath = "/packages/studio.tar.gz";

inline std::string json_text(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '"' || c == '\\') out += std::string("\\") + c;
    else out += c;
  }
  return out + "\"";
}

inline std::string description(const std::string& version, const std::string& url, const std::string& signature) {
  return "{\"version\":" + json_text(version) + ",\"url\":" + json_text(url) +
         ",\"signature\":" + json_text(signature) + ",\"notes\":\"ignored\"}";
}

class UpdateServiceTest : public ::testing::Test {
 protected:
  test_support::TempDir dir;
  api::testing::TlsAuthority authority{dir.path(), "updates"};
  api::testing::FakeService service{authority};
  KeyPair pair{dir.path()};
  std::filesystem::path install = dir / "install";
  std::filesystem::path package = dir / "package.tar.gz";
  std::string endpoint = std::string("https://") + kHost + kDescriptionPath + "?target={{target}}";

  void SetUp() override { make_install(install, "old"); }

  static std::string comment(const std::string& version) { return "zarnell-studio " + version + " " + this_target(); }

  // curl's connect-to entry that sends the update host to the service.
  std::string connect_to() const {
    const auto entries = service.connect_to();
    return *std::find_if(entries.begin(), entries.end(),
                         [](const std::string& e) { return e.starts_with(std::string(kHost) + ":"); });
  }

  // The service's description, and the package bytes at its address.
  void publish(const std::string& version, const std::string& signature, const std::string& bytes,
               const std::string& url = std::string("https://") + kHost + kPackagePath) {
    service.route(kHost, kDescriptionPath, [text = description(version, url, signature)](auto&, auto& response) {
      response.set_content(text, "application/json");
    });
    service.route(kHost, kPackagePath,
                  [bytes](auto&, auto& response) { response.set_content(bytes, "application/octet-stream"); });
  }
  // `entries` packed, signed for `signed_version`, offered as `version`.
  void publish_package(const std::vector<Entry>& entries, const std::string& version,
                       const std::string& signed_version) {
    write_package(package, entries);
    publish(version, pair.sign(package, comment(signed_version)), read_text(package));
  }
};

}  // namespace updater::testing
