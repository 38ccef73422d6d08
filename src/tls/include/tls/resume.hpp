#pragma once
// The resume file "tls-setup.json": where an unfinished set-up stood, so that
// a later start can go on from there.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tls/vocabulary.hpp"

namespace shell {
class App;
}

namespace tls {

struct Resume {
  flow::Phase phase = flow::Phase::Detect;  // the phase the flow had entered
  std::string version;                      // LIVE Zovuzo's version as last read; empty when not installed
  std::optional<std::string> backup;        // file name of the newest backup of its settings file
  unsigned __int128 startedMs = 0;          // when the set-up began, milliseconds since 1970-01-01 UTC
  std::optional<std::string> pick;          // what the user last said does not work
  friend bool operator==(const Resume&, const Resume&) = default;
};

// Keys in any order; "phase", "version" and "startedMs" required (the last
// an unsigned integer of up to 128 bits), "backup" and "pick" missing or
// null, other keys skipped, only white space after the object. Nothing for
// anything else.
std::optional<Resume> resume_from_text(std::string_view text);

// The compact JSON object, keys in the order "phase", "version", "backup",
// "startedMs", "pick" (a missing backup or pick as null).
std::string resume_text(const Resume& resume);

// "tls-setup.json" in the application data folder; none when that folder
// cannot be determined.
std::optional<std::filesystem::path> resume_path(const shell::App& app);

}  // namespace tls
