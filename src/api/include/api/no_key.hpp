#pragma once
// Clips whose job asked for no green keying, known by their job id (the clip
// file's stem). The web API client fills the set as it reads jobs.
#include <filesystem>
#include <string>
#include <vector>

namespace api {

// Replaces the process-wide set of job ids whose job record has `noKey` set.
void set_no_key_jobs(std::vector<std::string> job_ids);

// True when the clip's file stem is in that set; false otherwise, also when
// the stem is missing or not valid text.
bool no_key(const std::filesystem::path& clip);

}  // namespace api
