#include "api/no_key.hpp"

#include <mutex>
#include <set>
#include <string>

#include "base/text.hpp"

namespace api {
namespace {

struct NoKeySet {
  std::mutex mutex;
  std::set<std::string, std::less<>> ids;
};

NoKeySet& no_key_set() {
  static NoKeySet set;
  return set;
}

}  // namespace

void note_no_key(const Job& job) {
  auto& set = no_key_set();
  std::lock_guard lock(set.mutex);
  if (job.noKey || job.background) set.ids.insert(job.id);
  else set.ids.erase(job.id);
}

void forget_no_key() {
  auto& set = no_key_set();
  std::lock_guard lock(set.mutex);
  set.ids.clear();
}

bool no_key(const std::filesystem::path& clip) {
  const std::string stem = clip.stem().native();
  if (stem.empty() || !base::is_valid_utf8(stem)) return false;
  auto& set = no_key_set();
  std::lock_guard lock(set.mutex);
  return set.ids.contains(stem);
}

}  // namespace api
