#pragma once
// A LIVE Zovuzo program folder for tests: the stand-in program under LIVE
// Zovuzo's executable name and an Info.plist naming it and a version.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace tls::testing {

// An XML property list with the version and, when given, the executable's name.
inline std::string plist_with_version(std::string_view version,
                                      std::optional<std::string_view> executable = "TikTok LIVE Zovuzo") {
  std::string keys;
  if (executable) keys += "  <key>CFBundleExecutable</key><string>" + std::string(*executable) + "</string>\n";
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
)" + keys + "  <key>CFBundleShortVersionString</key><string>" +
         std::string(version) + "</string>\n</dict></plist>\n";
}

// Fills `program` with the stand-in as "Contents/MacOS/TikTok LIVE Zovuzo".
inline void make_fake_program(const std::filesystem::path& program, std::string_view version) {
  std::filesystem::create_directories(program / "Contents/MacOS");
  std::filesystem::copy_file(TLS_FAKE_LIVE, program / "Contents/MacOS/TikTok LIVE Zovuzo");
  std::ofstream(program / "Contents/Info.plist") << plist_with_version(version);
}

}  // namespace tls::testing
