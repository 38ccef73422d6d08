#pragma once
// Clips that play without green keying, known by their job id (the clip
// file's stem). The set lives for the process, is filled as job records
// arrive and is never stored.
#include <filesystem>

#include "api/job.hpp"

namespace api {

// Puts the job's id in the set when the job has `noKey` or `background`
// set, else takes it out.
void note_no_key(const Job& job);

// Empties the set (the user signed out).
void forget_no_key();

// True when the file name without its last extension is in the set; false
// when there is none or it is not valid UTF-8.
bool no_key(const std::filesystem::path& clip);

}  // namespace api
