// The text element's run-time rules: a word's record, what is drawn, the
// scene check and the cue clock.
#include "core/text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "base/panic.hpp"
#include "base/text.hpp"
#include "json/read.hpp"
#include "json/value.hpp"
#include "json/write_record.hpp"

namespace core::text {

namespace {

constexpr std::size_t kShownCharacters = 64;
constexpr float kMaxPhaseBars = 64.0f;

// The shortest decimal that reads back as the same 32-bit value, never with
// an exponent or a ".0" for whole numbers; NaN as "NaN", infinity as "inf".
std::string shortest_decimal(float value) {
  if (std::isnan(value)) return "NaN";
  std::array<char, 64> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                          std::chars_format::fixed);
  if (error != std::errc{}) base::panic("a 32-bit float is longer than its buffer");
  return std::string(buffer.data(), end);
}

// A phase length as the clock counts it: at least 0, NaN as 0.
float phase_length(float bars) { return bars > 0.0f ? bars : 0.0f; }

float clamp_unit(float x) { return std::clamp(x, 0.0f, 1.0f); }

}  // namespace

Text Text::from_word(std::string_view word) {
  json::Object object;
  object.append("text", json::Value(word));
  auto text = json::read<Text>(json::Value(std::move(object)));
  if (!text) base::panic("text defaults");
  return *std::move(text);
}

std::string Text::shown() const { return base::printable_prefix(text, kShownCharacters); }

std::expected<void, std::string> Text::validate() const {
  if (base::trim_unicode(shown()).empty()) return std::unexpected(std::string("text is empty"));
  const std::array<std::pair<const char*, float>, 3> phases{
      {{"enter_bars", anim.enter_bars}, {"hold_bars", anim.hold_bars}, {"exit_bars", anim.exit_bars}}};
  for (const auto& [key, bars] : phases)
    if (!(bars >= 0.0f && bars <= kMaxPhaseBars))  // NaN fails too
      return std::unexpected(fmt::format("anim.{} {} is outside 0..64 bars", key, shortest_decimal(bars)));
  if (std::max(anim.enter_bars, 0.0f) + std::max(anim.hold_bars, 0.0f) + std::max(anim.exit_bars, 0.0f) <= 0.0f)
    return std::unexpected(std::string("anim lasts zero bars"));
  if (font.weight == 0 || font.weight > 1000)
    return std::unexpected(fmt::format("font weight {} is outside 1..1000", font.weight));
  return {};
}

std::optional<CueClock> TextCue::clock(float now) const {
  const float age = now - start;
  if (age < 0.0f) return std::nullopt;
  const float enter = phase_length(text.anim.enter_bars);
  const float hold = phase_length(text.anim.hold_bars);
  const float exit = phase_length(text.anim.exit_bars);
  float exit_start = start + enter + hold;
  // fmin and fmax take the other operand when one is NaN.
  if (release) exit_start = std::fmax(std::fmin(*release, exit_start), start);
  if (now >= exit_start + exit) return std::nullopt;
  CueClock clock{.progress = 0.0f, .age = age, .held = std::max(age - enter, 0.0f), .phase = CuePhase::Enter};
  if (age >= exit_start - start) {
    clock.phase = CuePhase::Exit;
    clock.progress = exit > 0.0f ? clamp_unit((age - (exit_start - start)) / exit) : 1.0f;
  } else if (age < enter) {
    clock.progress = clamp_unit(age / enter);
  } else {
    clock.phase = CuePhase::Hold;
    clock.progress = hold > 0.0f ? clamp_unit((age - enter) / hold) : 1.0f;
  }
  return clock;
}

json::Value write_text(const Text& text) { return json::to_value(text, json::KeyOrder::Ascending); }

}  // namespace core::text
