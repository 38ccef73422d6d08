/*
 * Turns events into JSON, reason strings and firings, and back from JSON. The engine uses
 * `reason_of` and `fired_of` to build what a matched rule returns.
 */
#include "stagerules/event.hpp"

#include <fmt/format.h>

#include "base/text.hpp"
#include "json/read.hpp"
#include "json/write_record.hpp"

namespace stagerules {
namespace {

constexpr std::size_t kChatScalars = 300;
constexpr std::size_t kNameScalars = 64;

// Counts characters but resizes in bytes: 300 four-byte characters keep all 1200 bytes.
void cut(std::string& text, std::size_t scalars) { text.resize(base::scalar_prefix(text, scalars).size()); }

}  // namespace

// The variant index picks the name, so the names in the JSON shape must stay in the order of the
// `Event` alternatives.
std::string_view kind_of(const Event& event) { return json::shape<Event>.names[event.index()]; }

json::Value event_json(const Event& event) { return json::to_value(event); }

std::expected<Event, std::string> read_event(const json::Value& value) {
  auto event = json::read<Event>(value);
  if (!event) return std::unexpected(std::move(event.error().message));
  return std::move(*event);
}

Event cut_texts(Event event) {
  if (auto* chat = std::get_if<event::Chat>(&event)) cut(chat->text, kChatScalars);
  // An id that equals a usable rule's has at most 64 ASCII bytes, so this cut never shortens it.
  if (auto* stage = std::get_if<event::Stage>(&event)) cut(stage->id, kNameScalars);
  if (auto* section = std::get_if<event::Section>(&event)) cut(section->name, kNameScalars);
  return event;
}

std::string reason_of(const Event& event) {
  // Only the gift's id appears; three of gift 5 still give "gift:5".
  if (const auto* gift = std::get_if<event::Gift>(&event)) return fmt::format("gift:{}", gift->gift);
  if (const auto* stage = std::get_if<event::Stage>(&event)) return "stage:" + stage->id;
  if (const auto* section = std::get_if<event::Section>(&event)) return "section:" + section->name;
  if (const auto* bar = std::get_if<event::Bar>(&event)) return fmt::format("bar:{}", bar->bar);
  return std::string(kind_of(event));
}

Fired fired_of(const Rule& rule, std::string reason) {
  Fired fired{.rule = rule.id, .cue = std::nullopt, .power = std::nullopt, .scene = rule.scene};
  // Without a Stage cue the reason is dropped.
  if (rule.stage)
    fired.cue = CueRequest{.id = rule.stage->cue, .src = std::move(reason), .hold_ms = rule.stage->hold_ms,
                           .quantize = rule.stage->at};
  if (rule.power) fired.power = rule.power->id;
  return fired;
}

}  // namespace stagerules
