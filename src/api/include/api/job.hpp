#pragma once
// A clip job exactly as the web service describes it, one page of the user's
// jobs, and the answer to hiding or restoring a job. Keys the records do not
// list are dropped on reading, so they never travel further.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace api {

struct Job {
  std::string id;
  std::string status;  // "ready", or pending: "processing", "in_review", "queued"
  std::string style;
  std::uint64_t createdAt = 0;
  std::string creditType;
  std::optional<std::string> resultUrl;
  std::optional<std::string> error;
  std::optional<std::string> prompt;
  std::optional<std::uint32_t> durationSec;
  std::optional<std::string> title;
  std::optional<std::string> gifterName;
  bool sample = false;
  bool sound = false;  // the result is a sound rather than a video
  std::optional<std::string> stillUrl;
  std::optional<std::string> referenceUrl;
  std::optional<std::string> hidden;  // "archived" or "deleted" hide the job
  std::optional<std::uint64_t> hiddenAt;
  bool nameShield = false;
  std::optional<std::string> look;
  bool background = false;
  std::optional<std::string> aspect;
  bool noKey = false;  // shown unchanged, without keying
  bool power = false;
  std::optional<std::string> boost;

  // The job as a compact JSON object, the front end's command result.
  std::string body() &&;

  bool operator==(const Job&) const = default;
};

struct JobPage {
  std::vector<Job> items;
  std::optional<std::string> nextCursor;  // none on the last page
  bool operator==(const JobPage&) const = default;
};

struct HideState {
  std::string id;
  std::optional<std::string> hidden;
  std::optional<std::uint64_t> hiddenAt;

  std::string body() &&;
  bool operator==(const HideState&) const = default;
};

// Left out of written JSON when false.
inline constexpr auto kOnlyWhenTrue = [](bool on) { return !on; };

}  // namespace api

template <>
inline constexpr auto json::shape<api::Job> =
    json::record("Job", json::field("id", &api::Job::id).required(), json::field("status", &api::Job::status).required(),
                 json::field("style", &api::Job::style), json::field("createdAt", &api::Job::createdAt),
                 json::field("creditType", &api::Job::creditType), json::field("resultUrl", &api::Job::resultUrl),
                 json::field("error", &api::Job::error), json::field("prompt", &api::Job::prompt),
                 json::field("durationSec", &api::Job::durationSec), json::field("title", &api::Job::title),
                 json::field("gifterName", &api::Job::gifterName), json::field("sample", &api::Job::sample),
                 json::field("sound", &api::Job::sound), json::field("stillUrl", &api::Job::stillUrl),
                 json::field("referenceUrl", &api::Job::referenceUrl), json::field("hidden", &api::Job::hidden),
                 json::field("hiddenAt", &api::Job::hiddenAt),
                 json::field("nameShield", &api::Job::nameShield).omit_when(api::kOnlyWhenTrue),
                 json::field("look", &api::Job::look),
                 json::field("background", &api::Job::background).omit_when(api::kOnlyWhenTrue),
                 json::field("aspect", &api::Job::aspect),
                 json::field("noKey", &api::Job::noKey).omit_when(api::kOnlyWhenTrue),
                 json::field("power", &api::Job::power).omit_when(api::kOnlyWhenTrue), json::field("boost", &api::Job::boost))
        .ignore_unknown()
        .objects_only();

template <>
inline constexpr auto json::shape<api::JobPage> =
    json::record("JobPage", json::field("items", &api::JobPage::items).required(),
                 json::field("nextCursor", &api::JobPage::nextCursor))
        .ignore_unknown()
        .objects_only();

template <>
inline constexpr auto json::shape<api::HideState> =
    json::record("HideState", json::field("id", &api::HideState::id).required(),
                 json::field("hidden", &api::HideState::hidden).null_when_none(),
                 json::field("hiddenAt", &api::HideState::hiddenAt).null_when_none())
        .ignore_unknown()
        .objects_only();
