/*
 * Turns JSON rows into powers that keep the model's rules, and powers back into JSON. clean reads
 * each row and passes it through cleaned, which repairs a long name or a number out of range and
 * drops what cannot be repaired. A bad row costs only itself, not the whole list.
 */
#include "powers/model.hpp"

#include <algorithm>
#include <cmath>

#include "base/text.hpp"
#include "json/read.hpp"
#include "json/write.hpp"
#include "json/write_record.hpp"

namespace powers::model {
namespace {

constexpr std::size_t kMaxIdBytes = 64;
constexpr std::size_t kMaxNameChars = 24;
constexpr std::size_t kMaxTextChars = 128;

bool valid_id(const std::string& id) {
  // Only ASCII passes the test below, so for a valid id bytes and characters are the same count.
  if (id.empty() || id.size() > kMaxIdBytes) return false;
  return std::ranges::all_of(id, [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ':' ||
           c == '_';
  });
}

bool is_control(char32_t code) { return code <= 0x1F || (code >= 0x7F && code <= 0x9F); }

// Absent, or 1 to 128 characters without a control character.
bool valid_text(const std::optional<std::string>& text) {
  if (!text) return true;
  const auto codes = base::scalars(*text);
  return !codes.empty() && codes.size() <= kMaxTextChars &&
         std::ranges::none_of(codes, [](const base::Scalar& s) { return is_control(s.code); });
}

// The power brought into range, or none when it must be dropped.
std::optional<Power> cleaned(Power power) {
  // Trimmed before it is cut, so leading spaces do not use up the 24 characters. A name of spaces
  // alone ends up empty and drops the power.
  power.name = std::string(base::scalar_prefix(base::trim_unicode(power.name), kMaxNameChars));
  if (!valid_id(power.id) || power.name.empty()) return std::nullopt;
  // Only the field that the kind needs is required; the other may be absent.
  if (power.kind == Kind::Clip ? !power.clip : !power.design) return std::nullopt;
  for (const auto* text : {&power.design, &power.clip, &power.sound, &power.from, &power.fx})
    if (!valid_text(*text)) return std::nullopt;
  // NaN must be refused before the clamps: its comparisons are all false, so clamp would let it
  // through.
  if (std::isnan(power.size) || std::isnan(power.at[0]) || std::isnan(power.at[1])) return std::nullopt;
  // A missing time stays missing, and fire_from falls back to the default when it runs the power.
  if (power.ms) power.ms = std::clamp(*power.ms, kMinMs, kMaxMs);
  // A size of 0.1 becomes 0.2 and a size of 3 becomes 1.
  power.size = std::clamp(power.size, 0.2f, 1.0f);
  for (float& at : power.at) at = std::clamp(at, 0.0f, 1.0f);
  return power;
}

}  // namespace

std::vector<Power> clean(std::span<const json::Value> values) {
  std::vector<Power> out;
  for (const json::Value& value : values) {
    auto read = json::read<Power>(value);
    if (!read) continue;
    auto power = cleaned(std::move(*read));
    // Once the list is full, later rows are skipped without an error.
    if (!power || out.size() >= kMaxPowers) continue;
    // The first row with an id wins; the check runs on cleaned powers, so a dropped row does not
    // reserve its id.
    if (std::ranges::find(out, power->id, &Power::id) != out.end()) continue;
    out.push_back(std::move(*power));
  }
  return out;
}

std::vector<Power> defaults() {
  std::vector<Power> out;
  for (const auto& design : stage_overlay::power::DESIGNS) {
    // The design's id serves as the power's id too, so a default power can be fired by its
    // design's id.
    Power power{.id = std::string(design.id), .name = std::string(design.name)};
    power.design = std::string(design.id);
    power.ms = kDefaultMs;
    out.push_back(std::move(power));
  }
  return out;
}

json::Value to_value(const Power& power) { return json::to_value(power); }

json::Array to_array(std::span<const Power> powers) {
  json::Array out;
  out.reserve(powers.size());
  for (const Power& power : powers) out.push_back(to_value(power));
  return out;
}

std::string write(std::span<const Power> powers) { return json::to_text(json::Value(to_array(powers))); }

std::string write(const PowerState& state) { return json::write(state); }

}  // namespace powers::model
