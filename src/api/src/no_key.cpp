#include "api/no_key.hpp"

#include <algorithm>
#include <mutex>

#include "base/text.hpp"

namespace api {
namespace {

std::mutex no_key_mutex;
std::vector<std::string>& no_key_ids() {
  static std::vector<std::string> ids;
  return ids;
}

}  // namespace

void set_no_key_jobs(std::vector<std::string> job_ids) {
  std::lock_guard lock(no_key_mutex);
  no_key_ids() = std::move(job_ids);
}

bool no_key(const std::filesystem::path& clip) {
  const std::string stem = clip.stem().native();
  if (stem.empty() || base::to_valid_utf8(stem) != stem) return false;
  std::lock_guard lock(no_key_mutex);
  return std::ranges::find(no_key_ids(), stem) != no_key_ids().end();
}

}  // namespace api
