#pragma once
// Scripts for the director: a list of (show clock, push an event or tick), run
// on a director, give every action it queued, taken after each tick and at the end.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "showdirector/director.hpp"

namespace showdirector::script {

using types::Action;
using types::Event;
using types::Time;

struct Step {
  Time at = 0;
  std::optional<Event> event;  // none: a tick
};

inline Step push(Time at, Event event) { return {at, std::move(event)}; }
inline Step tick(Time at) { return {at, std::nullopt}; }

std::vector<Action> run(director::Director& director, const std::vector<Step>& script);

// Short builders for the scripts' events.
Event gift(std::string user, std::string name, std::uint32_t coins, std::uint32_t count);
Event chat(std::string user, std::string text);
Event key(types::DeckKey::Code code);
Event beat(bool downbeat);  // 120 beats per minute, strength 0
Event cam_add(types::CamId id, std::vector<types::Framing> framings);
Event cam_remove(types::CamId id);
Event score(std::uint32_t left, std::uint32_t right);

// The tags of a seeded library item, as a picked world carries them before its energy tags.
std::vector<std::string> seeded_tags(std::string_view mood, std::string_view theme, std::string_view color,
                                     std::string_view tempo);

std::string describe(const Action& action);

}  // namespace showdirector::script

namespace showdirector::types::action {

// Readable failure messages for action lists.
template <typename T>
  requires requires(const T& a) { Action(a); }
void PrintTo(const T& action, std::ostream* os) {
  *os << script::describe(Action(action));
}

}  // namespace showdirector::types::action
