#pragma once
// A clip job of the web service, as far as the web API client reads it.
// The full record, with its reader and writer, belongs to the web API
// records; until it is built this holds the fields the client uses.
#include <cstdint>
#include <optional>
#include <string>

namespace api {

struct Job {
  std::string id;
  std::string status;
  std::string style;
  std::string creditType;
  std::uint64_t createdAt = 0;  // milliseconds
  std::optional<std::string> resultUrl;
  std::optional<std::string> title;
  std::optional<std::string> stillUrl;
  std::optional<std::string> look;
  std::optional<std::string> boost;
  double durationSec = 0;
  bool power = false;
  bool sample = false;
  bool sound = false;
  bool background = false;
  bool noKey = false;
  std::optional<std::string> hidden;  // "archived" or "deleted" hide the job
};

}  // namespace api
