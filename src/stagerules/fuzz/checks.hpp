#pragma once
// What reading stage rules and events promises for any JSON text: a value
// that reads writes back to a value that reads the same; a usable rule is
// usable again unchanged and keeps the limits `Rule::checked` promises; a
// stored list gives at most 64 usable rules; a refusal always says why.
#include <string>
#include <string_view>

#include "base/text.hpp"
#include "json/json.hpp"
#include "stagerules/event.hpp"
#include "stagerules/records.hpp"

namespace stagerules_fuzz {

inline std::string check_rule(const json::Value& value) {
  using namespace stagerules;
  const auto rule = json::read<Rule>(value);
  if (!rule) return rule.error().message.empty() ? "a rule refused without a message" : "";
  const auto again = json::read<Rule>(json::to_value(*rule));
  if (!again || !(*again == *rule)) return "a rule reads differently once written";
  const auto usable = rule->checked();
  if (!usable) return "";
  if (usable->checked() != usable) return "a usable rule changes when checked again";
  if (!id_ok(usable->id)) return "a usable rule with a bad id";
  if (usable->cooldown_ms > 600'000) return "a cool-down above its clamp";
  if (const auto* chat = std::get_if<when::ChatWord>(&usable->when);
      chat && (chat->word.empty() || base::scalar_count(chat->word) > 40))
    return "a chat word outside its limits";
  return {};
}

inline std::string check_event(const json::Value& value) {
  using namespace stagerules;
  const auto event = read_event(value);
  if (!event) return event.error().empty() ? "an event refused without a message" : "";
  const auto again = read_event(event_json(*event));
  if (!again || !(*again == *event)) return "an event reads differently once written";
  const Event cut = cut_texts(*event);
  if (const auto* chat = std::get_if<event::Chat>(&cut); chat && base::scalar_count(chat->text) > 300)
    return "a chat text longer than its cut";
  if (reason_of(cut).empty()) return "an event without a reason";
  return {};
}

// Empty when every promise held for `text`, else what broke.
inline std::string check_text(std::string_view text) {
  const auto value = json::parse(text, json::kBufferedTree);
  if (!value) return {};
  if (auto broken = check_rule(*value); !broken.empty()) return broken;
  if (auto broken = check_event(*value); !broken.empty()) return broken;
  if (const json::Array* list = value->if_array(); list && stagerules::parse_rules(*list).size() > 64)
    return "more than 64 rules from a stored list";
  return {};
}

}  // namespace stagerules_fuzz
