#pragma once
// Reading LIVE Zovuzo's settings document, `services.json`. It is someone
// else's file: read into a tree that keeps its keys in file order and its
// numbers in their written form (integers apart from floats), so that it can
// be written back whole with only the edited keys changed.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "json/value.hpp"
#include "tls/locations.hpp"

namespace tls {

// The JSON value in the file at `path` (any value, not only objects); none when
// the file cannot be read or is not valid UTF-8 JSON.
std::optional<json::Value> read_settings(const std::filesystem::path& path);

// The current settings document; none without a home folder or a readable file.
std::optional<json::Value> live_settings(const Locations& locations);

// The fingerprint of the current settings document, or an empty list when
// `live_settings` gives none.
std::vector<std::string> config_fingerprint(const Locations& locations);

}  // namespace tls
