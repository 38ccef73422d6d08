#pragma once
// What the record fuzz target and its replay test check of any JSON text:
// every web API record that reads from it writes text that reads back to a
// record written with the same bytes. Headers only, so that the fuzz target
// needs nothing of the api library's sources.
#include <string>
#include <string_view>

#include "api/account.hpp"
#include "api/admin.hpp"
#include "api/generation.hpp"
#include "api/job.hpp"
#include "api/live.hpp"
#include "api/samples.hpp"
#include "json/parse.hpp"
#include "json/read.hpp"
#include "json/write_record.hpp"

namespace api::record_fuzz {

// Empty when `T` does not read from `tree` or round-trips; else what went wrong.
template <typename T>
std::string round_trips(std::string_view name, const json::Value& tree, json::ParseOptions options) {
  const auto first = json::read<T>(tree);
  if (!first) return {};
  const std::string written = json::write(*first);
  const auto again = json::parse(written, options);
  if (!again) return std::string(name) + ": its written text does not parse: " + written;
  const auto second = json::read<T>(*again);
  if (!second) return std::string(name) + ": its written text does not read: " + written;
  if (json::write(*second) != written) return std::string(name) + ": written again it differs: " + written;
  return {};
}

template <typename... T>
std::string check_all(const json::Value& tree, json::ParseOptions options, const auto&... names) {
  std::string failure;
  ((failure.empty() ? void(failure = round_trips<T>(names, tree, options)) : void()), ...);
  return failure;
}

inline std::string check(std::string_view text) {
  // Answers are read with a repeated key's last value winning; the live records from trees that keep repeats.
  for (const json::ParseOptions options : {json::ParseOptions{}, json::kBufferedTree}) {
    const auto tree = json::parse(text, options);
    if (!tree) continue;
    std::string failure =
        check_all<Job, JobPage, HideState, GenerateRequest, Queued, Credits, PowerStyles, PowerChoices, Rev, TiktokLink,
                  Labs, PublicSamples, BattlesVideo>(*tree, options, "Job", "JobPage", "HideState", "GenerateRequest",
                                                     "Queued", "Credits", "PowerStyles", "PowerChoices", "Rev",
                                                     "TiktokLink", "Labs", "PublicSamples", "BattlesVideo");
    if (failure.empty())
      failure = check_all<LiveConnect, LiveStatus, Gifter, LiveGenerate, LiveQueued, std::vector<LiveGift>,
                          std::vector<RecentGifter>, std::vector<AdminUser>, AdminCreator, AdminAssignee, AdminVideoPage>(
          *tree, options, "LiveConnect", "LiveStatus", "Gifter", "LiveGenerate", "LiveQueued", "LiveGift list",
          "RecentGifter list", "AdminUser list", "AdminCreator", "AdminAssignee", "AdminVideoPage");
    if (!failure.empty()) return failure;
  }
  return {};
}

}  // namespace api::record_fuzz
