/*
 * Turns published samples into ready jobs, in their given order. A sample with a bad id or a
 * result outside the sample folder is dropped whole, while a bad still or boost only leaves that
 * field unset.
 */
#include "api/samples.hpp"

#include <algorithm>

#include "api/generation.hpp"
#include "api/rules.hpp"

namespace api {
namespace {

constexpr std::size_t kSampleIdBytes = 64;

bool valid_sample_id(std::string_view id) {
  return !id.empty() && id.size() <= kSampleIdBytes && std::ranges::all_of(id, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

}  // namespace

std::vector<Job> sample_jobs(std::vector<PublicSample> samples) {
  const std::string folder = sample_prefix();
  std::vector<Job> jobs;
  for (PublicSample& sample : samples) {
    // Both tests must come before the moves below, which empty the sample's strings.
    if (!valid_sample_id(sample.id) || !under(folder, sample.resultUrl)) continue;
    Job job;
    job.id = std::move(sample.id);
    job.status = "ready";
    job.style = std::move(sample.style);
    job.resultUrl = std::move(sample.resultUrl);
    job.durationSec = sample.durationSec;
    job.title = std::move(sample.title);
    job.sample = true;
    if (sample.stillUrl && under(folder, *sample.stillUrl)) job.stillUrl = std::move(sample.stillUrl);
    job.power = sample.power;
    // Look and boost are carried over only for powers, so other samples lose them even when given.
    if (sample.power) {
      job.look = std::move(sample.look);
      if (sample.boost && valid_style_id(*sample.boost)) job.boost = std::move(sample.boost);
    }
    jobs.push_back(std::move(job));
  }
  return jobs;
}

}  // namespace api
