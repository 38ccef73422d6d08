#pragma once
// The outcome code of the set-up and of its compatibility reports.
#include <cstdint>

#include "json/record.hpp"

namespace tls {

enum class Kind : std::uint8_t {
  Ok,
  UnknownVersion,  // the installed LIVE Zovuzo version is not a tested one
  ParseFailed,     // the settings file cannot be read, is not JSON, or not an object
  MissingField,    // the settings file's structure is not the expected one
  WriteFailed,     // the edited file could not be written
  LaunchFailed,    // LIVE Zovuzo could not be started
  NotInstalled,    // LIVE Zovuzo is not installed
};

}  // namespace tls

template <>
inline constexpr auto json::shape<tls::Kind> = json::enumeration<tls::Kind>(
    "ok", "unknown_version", "parse_failed", "missing_field", "write_failed", "launch_failed", "not_installed");
