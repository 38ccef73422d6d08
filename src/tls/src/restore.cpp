/*
 * Replaces an unreadable settings file with the first backup that parses and can be written.
 */
#include "apply_steps.hpp"

#include <fmt/format.h>

#include "base/files.hpp"
#include "base/log.hpp"
#include "json/parse.hpp"
#include "tls/backups.hpp"

namespace tls::flow::detail {

bool restore(const Host& host, const std::filesystem::path& settings) {
  // The old file is set aside only once a usable backup has turned up, and once at most; with no
  // such backup it stays where it is.
  bool set_aside_done = false;
  for (const std::filesystem::path& candidate : backups(settings)) {
    const auto bytes = base::read_file(candidate);
    if (!bytes || !json::parse(*bytes)) continue;
    if (!set_aside_done) {
      const auto aside = set_aside(settings, host.stamp_ms());
      if (!aside) {
        base::log_error(fmt::format("LIVE Zovuzo settings not restored: could not keep the unreadable file: {}",
                                    aside.error()));
        // Gives up without writing, since the backup would overwrite the only copy of the old
        // settings.
        return false;
      }
      base::log_info(fmt::format("LIVE Zovuzo settings could not be read; kept as {}", aside->string()));
      set_aside_done = true;
    }
    // If writing fails, the loop goes on to the next backup.
    if (write_atomic(settings, *bytes)) return true;
  }
  return false;
}

}  // namespace tls::flow::detail
