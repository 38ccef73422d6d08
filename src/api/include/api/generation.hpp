#pragma once
// Clip generation and the power style catalogue: the request to generate a
// clip, the service's answer to it, the credit balance, and the catalogue
// with its cleaning for the front end.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/api_error.hpp"
#include "json/record.hpp"

namespace api {

// The front end's request to generate a clip, sent on to the web service.
struct GenerateRequest {
  std::string image_base64;
  std::optional<std::string> kind;
  std::optional<std::string> name;
  std::optional<std::string> shield_style;
  std::optional<std::string> idea;
  std::optional<std::string> bg_style;
  std::optional<std::string> aspect;
  std::optional<std::string> style_id;
  std::optional<std::string> prompt;
  std::optional<std::string> handle;
  std::optional<std::string> power_style;
  std::optional<std::string> boost;  // text, not a switch
  std::optional<std::string> power_text;
  std::optional<std::string> creditType;

  // The rules a request meets before it is sent (trimming applies only to
  // the tests: the request goes out as it came); a broken one is
  // "bad_request". The kinds "power" and "makeme" have rules of their own.
  std::expected<void, ApiError> checked() const;

  bool operator==(const GenerateRequest&) const = default;
};

// The web service's answer to a generation request.
struct Queued {
  std::string id;
  std::string status;
  std::string creditType;
  std::string body() &&;
  bool operator==(const Queued&) const = default;
};

struct Credits {
  std::int64_t youbuild = 0;
  std::int64_t webuild = 0;
  std::uint8_t welcomeRemaining = 0;
  std::string body() const;
  bool operator==(const Credits&) const = default;
};

// One power style or power boost of the catalogue.
struct PowerStyle {
  std::string id;
  std::string name;
  bool operator==(const PowerStyle&) const = default;
};

// The web service's catalogue.
struct PowerStyles {
  std::vector<PowerStyle> powerStyles;
  std::vector<PowerStyle> powerBoosts;
};

// The cleaned catalogue, as the front end receives it.
struct PowerChoices {
  std::vector<PowerStyle> boosts;
  std::vector<PowerStyle> styles;
  std::string body() &&;
};

inline constexpr std::size_t kBoostCap = 11;
inline constexpr std::size_t kStyleCap = 8;

// 1 to 32 bytes of a-z, 0-9, "_" and "-": the ids of styles and boosts.
bool valid_style_id(std::string_view id);

// At most `cap` entries, in order: ids of 1 to 32 bytes of a-z, 0-9, "_" and
// "-", names not blank once trimmed of Unicode white space and cut to 24
// scalar values, the first valid entry of an id winning.
std::vector<PowerStyle> clean_styles(std::vector<PowerStyle> styles, std::size_t cap);

// The catalogue cleaned for the front end: 11 boosts and 8 styles at most.
PowerChoices power_choices(PowerStyles catalogue);

// The revision of the stage settings the web service stored.
struct Rev {
  std::uint64_t rev = 0;
};

}  // namespace api

template <>
inline constexpr auto json::shape<api::GenerateRequest> =
    json::record("GenerateRequest",
                 json::field("image_base64", &api::GenerateRequest::image_base64).omit_when([](const std::string& image) {
                   return image.empty();
                 }),
                 json::field("kind", &api::GenerateRequest::kind), json::field("name", &api::GenerateRequest::name),
                 json::field("shield_style", &api::GenerateRequest::shield_style),
                 json::field("idea", &api::GenerateRequest::idea), json::field("bg_style", &api::GenerateRequest::bg_style),
                 json::field("aspect", &api::GenerateRequest::aspect),
                 json::field("style_id", &api::GenerateRequest::style_id),
                 json::field("prompt", &api::GenerateRequest::prompt), json::field("handle", &api::GenerateRequest::handle),
                 json::field("power_style", &api::GenerateRequest::power_style),
                 json::field("boost", &api::GenerateRequest::boost),
                 json::field("power_text", &api::GenerateRequest::power_text),
                 json::field("creditType", &api::GenerateRequest::creditType))
        .ignore_unknown()
        .objects_only();

template <>
inline constexpr auto json::shape<api::Queued> =
    json::record("Queued", json::field("id", &api::Queued::id).required(),
                 json::field("status", &api::Queued::status).required(), json::field("creditType", &api::Queued::creditType))
        .ignore_unknown()
        .objects_only();

template <>
inline constexpr auto json::shape<api::Credits> =
    json::record("Credits", json::field("youbuild", &api::Credits::youbuild).required(),
                 json::field("webuild", &api::Credits::webuild).required(),
                 json::field("welcomeRemaining", &api::Credits::welcomeRemaining))
        .ignore_unknown()
        .objects_only();

template <>
inline constexpr auto json::shape<api::PowerStyle> =
    json::record("PowerStyle", json::field("id", &api::PowerStyle::id).required(),
                 json::field("name", &api::PowerStyle::name).required())
        .ignore_unknown()
        .objects_only();

template <>
inline constexpr auto json::shape<api::PowerStyles> =
    json::record("PowerStyles", json::field("powerStyles", &api::PowerStyles::powerStyles),
                 json::field("powerBoosts", &api::PowerStyles::powerBoosts))
        .ignore_unknown()
        .objects_only();

template <>
inline constexpr auto json::shape<api::PowerChoices> = json::record(
    "PowerChoices", json::field("boosts", &api::PowerChoices::boosts), json::field("styles", &api::PowerChoices::styles));

template <>
inline constexpr auto json::shape<api::Rev> =
    json::record("Rev", json::field("rev", &api::Rev::rev).required()).ignore_unknown().objects_only();
