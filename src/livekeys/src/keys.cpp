// Building the live-key lists from what the studio has.
#include <fmt/format.h>

#include <algorithm>

#include "base/text.hpp"
#include "json/parse.hpp"
#include "json/path.hpp"
#include "livekeys/livekeys.hpp"
#include "showdirector/types.hpp"

namespace livekeys {
namespace {

// Counted in Unicode scalars by base::scalar_prefix, not in bytes, so a label of 16 Japanese
// characters is kept whole although it takes 48 bytes in UTF-8.
constexpr std::size_t kLabelChars = 16;
// Compared with std::string::size, so this limit is in bytes, unlike the label limit.
constexpr std::size_t kMaxCueIdBytes = 64;

// Drops from the tail, so keys added first survive; switch_keys needs this because it adds two
// keys per source and can overshoot the limit by one.
void cut(std::vector<triggers::Trigger>& keys) {
  if (keys.size() > kMaxKeys) keys.resize(kMaxKeys);
}

// "drop" reads "Drop"; the one name of two words reads as two.
std::string show_label(std::string_view name) {
  if (name == "stopall") return "Stop all";
  std::string label(name);
  // Assumes a first letter in a-z: 'd' - 'a' + 'A' gives 'D', while another character would be
  // shifted into something unrelated.
  if (!label.empty()) label[0] = static_cast<char>(label[0] - 'a' + 'A');
  return label;
}

// A catalogue element with an id of 1 to 64 bytes; its label, or else its id.
std::optional<triggers::Trigger> cue_key(const json::Value& element) {
  const json::Value* id = json::find(element, {"id"});
  const json::String* text = id ? id->if_string() : nullptr;
  if (!text || text->empty() || text->size() > kMaxCueIdBytes) return std::nullopt;
  const json::Value* label = json::find(element, {"label"});
  const json::String* label_text = label ? label->if_string() : nullptr;
  // A label of the wrong JSON type counts as absent and the bare id is shown. A label that is a
  // string but blank still goes to key(), which then falls back to the prefixed "live:cue:..." id.
  return key(fmt::format("live:cue:{}", *text), label_text ? *label_text : *text, "cue", triggers::live::Cue{*text});
}

}  // namespace

// The shown text may be a view into `id`, so the cut label is copied out before `id` is moved into
// the trigger; swapping those two steps would read a moved-from string.
triggers::Trigger key(std::string id, std::string_view label, std::string icon, triggers::LiveAction action) {
  std::string_view shown = base::trim_unicode(label);
  if (shown.empty()) shown = id;
  std::string cut_label(base::scalar_prefix(shown, kLabelChars));
  return triggers::Trigger{std::move(id), std::move(cut_label), std::move(icon), "live", {},
                           triggers::run::Live{std::move(action)}};
}

// The three fixed keys come first and so survive the cut. Follow and Green without a source act on
// the live source; the per-source keys name theirs.
std::vector<triggers::Trigger> switch_keys(std::span<const player::setup::DeckSource> sources) {
  std::vector<triggers::Trigger> keys{
      key("live:follow", "Face follow", "follow", triggers::live::Follow{}),
      key("live:green", "Green screen", "green", triggers::live::Green{}),
      key("live:beat", "Beat effects", "beat", triggers::live::BeatFx{}),
  };
  for (const auto& source : sources) {
    if (keys.size() >= kMaxKeys) break;
    keys.push_back(key(fmt::format("live:follow:{}", source.id), fmt::format("Follow {}", source.label), "follow",
                       triggers::live::Follow{source.id}));
    keys.push_back(key(fmt::format("live:green:{}", source.id), fmt::format("Green {}", source.label), "green",
                       triggers::live::Green{source.id}));
  }
  cut(keys);
  return keys;
}

// Limits the input before building, so no cut is needed afterwards. Rules with equal ids are not
// merged here.
std::vector<triggers::Trigger> rule_keys(std::span<const stagerules::Rule> rules) {
  std::vector<triggers::Trigger> keys;
  for (const auto& rule : rules.first(std::min(rules.size(), kMaxKeys))) {
    std::string label = rule.id;
    // Only the label loses its dashes and underscores; the key id and the action keep the rule id
    // exactly, since the rule is fired by it.
    std::ranges::replace_if(label, [](char c) { return c == '-' || c == '_'; }, ' ');
    keys.push_back(key(fmt::format("live:rule:{}", rule.id), label, "rule", triggers::live::Rule{rule.id}));
  }
  return keys;
}

std::vector<triggers::Trigger> show_keys() {
  using showdirector::types::DeckKey;
  std::vector<triggers::Trigger> keys;
  // Walks the codes by number, so Drop to StopAll must stay contiguous, and their numeric order is
  // the order of the keys.
  for (std::uint8_t code = DeckKey::Drop; code <= DeckKey::StopAll; ++code) {
    const std::string_view name = showdirector::types::name(DeckKey{static_cast<DeckKey::Code>(code)});
    keys.push_back(key(fmt::format("live:show:{}", name), show_label(name), "show", triggers::live::Show{std::string(name)}));
  }
  return keys;
}

// Tells two cases apart: nullopt when the payload is not JSON, and an empty list when it is JSON
// without a "keys" array. The listener in start() ignores the first but publishes the second,
// which clears the old cue keys.
std::optional<std::vector<triggers::Trigger>> cue_keys(std::string_view payload_json) {
  auto payload = json::parse(payload_json);
  if (!payload) return std::nullopt;
  std::vector<triggers::Trigger> keys;
  const json::Value* list = json::find(*payload, {"keys"});
  const json::Array* elements = list ? list->if_array() : nullptr;
  if (!elements) return keys;
  for (const json::Value& element : *elements) {
    // Counts accepted cues, not elements read, so skipped elements do not use up the limit.
    if (keys.size() >= kMaxKeys) break;
    const json::Value* linkable = json::find(element, {"linkable"});
    // Needs a JSON boolean true; a missing "linkable" or the string "true" leaves the element out.
    if (!linkable || !linkable->if_bool() || !*linkable->if_bool()) continue;
    if (auto cue = cue_key(element)) keys.push_back(std::move(*cue));
  }
  return keys;
}

}  // namespace livekeys
