#pragma once
// Clips that play without green keying, known by their job id (the clip
// file's stem). The studio's API client holds the set for its run (every copy
// of the client shares it); it is filled as job records arrive and is never
// stored. Any thread.
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>

#include "api/job.hpp"

namespace api {

class NoKeys {
 public:
  // Puts the job's id in the set when the job has `noKey` or `background`
  // set, else takes it out.
  void note(const Job& job);
  // Empties the set (the user signed out).
  void forget();
  // True when the file name without its last extension is in the set; false
  // when there is none or it is not valid UTF-8.
  bool contains(const std::filesystem::path& clip) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::string, std::less<>> ids_;  // guarded by mutex_
};

}  // namespace api
