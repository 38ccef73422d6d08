/*
 * Checks what a generation request may ask for and tidies the style catalogue before it is
 * offered. GenerateRequest::checked and clean_styles share valid_style_id, so an id the catalogue
 * keeps also passes as a request's style. Text limits count Unicode scalars after trimming, except
 * power text, which is plain ASCII and counted in bytes.
 */
#include "api/generation.hpp"

#include <algorithm>
#include <unordered_set>

#include "base/text.hpp"
#include "json/write_record.hpp"

namespace api {
namespace {

constexpr std::size_t kIdBytes = 32;
constexpr std::size_t kNameScalars = 24;
constexpr std::size_t kPowerTextBytes = 16;
constexpr std::size_t kIdeaScalars = 120;
constexpr std::size_t kPowerNameScalars = 24;

bool blank(const std::optional<std::string>& text) { return !text || base::trim_unicode(*text).empty(); }

// Surrounding spaces count towards the 16 bytes, because trimming only serves to refuse text made
// of blanks.
bool power_text_ok(const std::string& text) {
  return text.size() <= kPowerTextBytes && !base::trim_unicode(text).empty() && std::ranges::all_of(text, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
  });
}

// Absent text passes; whether it is required is decided in checked().
bool at_most(const std::optional<std::string>& text, std::size_t scalars) {
  return !text || base::scalar_count(base::trim_unicode(*text)) <= scalars;
}

}  // namespace

// Every failed rule gives the same local error. A power needs a style or a non-blank idea, so
// either one alone is enough, and a boost or power text on another kind is refused.
std::expected<void, ApiError> GenerateRequest::checked() const {
  const bool power = kind == "power";
  const bool ok = !(power && !power_style && blank(idea)) &&
                  !(kind == "makeme" && (image_base64.empty() || blank(prompt))) &&
                  (!power_style || valid_style_id(*power_style)) &&
                  (!boost || (power && valid_style_id(*boost))) &&
                  (!power_text || (power && power_text_ok(*power_text))) && at_most(idea, kIdeaScalars) &&
                  (!power || at_most(name, kPowerNameScalars));
  if (ok) return {};
  return std::unexpected(ApiError::local("bad_request", std::string(kTryAgainMessage)));
}

bool valid_style_id(std::string_view id) {
  return !id.empty() && id.size() <= kIdBytes && std::ranges::all_of(id, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

std::string Queued::body() && { return json::write(*this); }

std::string Credits::body() const { return json::write(*this); }

std::string PowerChoices::body() && { return json::write(*this); }

std::vector<PowerStyle> clean_styles(std::vector<PowerStyle> styles, std::size_t cap) {
  std::vector<PowerStyle> kept;
  std::unordered_set<std::string> seen;
  for (PowerStyle& style : styles) {
    // The cap counts kept entries, so skipped ones do not use up places.
    if (kept.size() >= cap) break;
    if (!valid_style_id(style.id)) continue;
    const std::string_view name = base::trim_unicode(style.name);
    // The name is tested before the id is recorded: a nameless "fire" does not block a later,
    // named "fire".
    if (name.empty() || !seen.insert(style.id).second) continue;
    kept.push_back({std::move(style.id), std::string(base::scalar_prefix(name, kNameScalars))});
  }
  return kept;
}

PowerChoices power_choices(PowerStyles catalogue) {
  return {clean_styles(std::move(catalogue.powerBoosts), kBoostCap),
          clean_styles(std::move(catalogue.powerStyles), kStyleCap)};
}

}  // namespace api
