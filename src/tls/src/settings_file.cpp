#include "tls/settings_file.hpp"

#include "base/files.hpp"
#include "json/parse.hpp"
#include "tls/fingerprint.hpp"

namespace tls {

std::optional<json::Value> read_settings(const std::filesystem::path& path) {
  const std::optional<std::string> text = base::read_file(path);
  if (!text) return std::nullopt;
  // Document order, so that the file is written back in its own order; the
  // parser refuses invalid UTF-8.
  auto document = json::parse(*text, {json::KeyOrder::Document, json::DuplicateKeys::LastWins});
  if (!document) return std::nullopt;
  return std::move(*document);
}

std::optional<json::Value> live_settings(const Locations& locations) {
  const auto path = locations.settings_path();
  if (!path) return std::nullopt;
  return read_settings(*path);
}

std::vector<std::string> config_fingerprint(const Locations& locations) {
  const auto document = live_settings(locations);
  return document ? fingerprint(*document) : std::vector<std::string>{};
}

}  // namespace tls
