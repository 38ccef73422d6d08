/*
 * Writes jobs and hide states out as JSON text.
 */
#include "api/job.hpp"

#include "json/write_record.hpp"

namespace api {

std::string Job::body() && { return json::write(*this); }

std::string HideState::body() && { return json::write(*this); }

}  // namespace api
