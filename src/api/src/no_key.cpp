/*
 * Keeps a mutex-guarded set of job ids and matches clips to it by file name without extension, so
 * "abc.mp4" looks up "abc".
 */
#include "api/no_key.hpp"

#include "base/text.hpp"

namespace api {

void NoKeys::note(const Job& job) {
  std::lock_guard lock(mutex_);
  // A later note with both flags clear takes the id out again.
  if (job.noKey || job.background) ids_.insert(job.id);
  else ids_.erase(job.id);
}

void NoKeys::forget() {
  std::lock_guard lock(mutex_);
  ids_.clear();
}

bool NoKeys::contains(const std::filesystem::path& clip) const {
  const std::string stem = clip.stem().native();
  if (stem.empty() || !base::is_valid_utf8(stem)) return false;
  std::lock_guard lock(mutex_);
  return ids_.contains(stem);
}

}  // namespace api
