#include "api/generation.hpp"

#include <algorithm>
#include <unordered_set>

#include "base/text.hpp"
#include "json/write_record.hpp"

namespace api {
namespace {

constexpr std::size_t kIdBytes = 32;
constexpr std::size_t kNameScalars = 24;

}  // namespace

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
    if (kept.size() >= cap) break;
    if (!valid_style_id(style.id)) continue;
    const std::string_view name = base::trim_unicode(style.name);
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
