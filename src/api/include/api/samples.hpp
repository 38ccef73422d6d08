#pragma once
// The web service's public sample clips and battles videos, and the jobs the
// clip library makes of the samples.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/job.hpp"
#include "json/record.hpp"

namespace api {

struct PublicSample {
  std::string id;
  std::optional<std::string> title;
  std::string style;
  std::string resultUrl;
  std::optional<std::string> stillUrl;
  std::optional<std::uint32_t> durationSec;
  bool power = false;  // the sample shows a power
  std::optional<std::string> look;
  std::optional<std::string> boost;
};

struct PublicSamples {
  std::vector<PublicSample> items;
};

struct BattlesVideo {
  std::string id;
  std::string name;
  std::optional<std::string> createdAt;  // a time written as text
  std::string videoUrl;
  std::optional<std::string> stillUrl;
};

// The samples whose id is 1 to 64 bytes of A-Z, a-z, 0-9, "_" and "-" and
// whose clip lies under `sample_prefix()`, as ready sample jobs in order. A
// still elsewhere is dropped; a look and boost only travel with a power.
std::vector<Job> sample_jobs(std::vector<PublicSample> samples);

}  // namespace api

template <>
inline constexpr auto json::shape<api::PublicSample> =
    json::record("PublicSample", json::field("id", &api::PublicSample::id).required(),
                 json::field("title", &api::PublicSample::title), json::field("style", &api::PublicSample::style),
                 json::field("resultUrl", &api::PublicSample::resultUrl).required(),
                 json::field("stillUrl", &api::PublicSample::stillUrl),
                 json::field("durationSec", &api::PublicSample::durationSec),
                 json::field("power", &api::PublicSample::power), json::field("look", &api::PublicSample::look),
                 json::field("boost", &api::PublicSample::boost))
        .ignore_unknown()
        .objects_only();

template <>
inline constexpr auto json::shape<api::PublicSamples> =
    json::record("PublicSamples", json::field("items", &api::PublicSamples::items).required())
        .ignore_unknown()
        .objects_only();

template <>
inline constexpr auto json::shape<api::BattlesVideo> =
    json::record("BattlesVideo", json::field("id", &api::BattlesVideo::id).required(),
                 json::field("name", &api::BattlesVideo::name).required(),
                 json::field("createdAt", &api::BattlesVideo::createdAt),
                 json::field("videoUrl", &api::BattlesVideo::videoUrl).required(),
                 json::field("stillUrl", &api::BattlesVideo::stillUrl))
        .ignore_unknown()
        .objects_only();
