#pragma once
// What start-up needs of the stage rules: the rule fields it reads, the live
// state with its cue sink, the hands switch and the hands hook. The rule
// engine itself is later work.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "json/record.hpp"
#include "json/value.hpp"

namespace stagerules {

struct Trigger {
  std::string kind;  // "hands", …
};

struct Rule {
  bool on = false;
  Trigger when;
  std::string id;
};

// An event matched against the stage rules.
struct Event {
  std::string kind;
  std::uint64_t gift_id = 0;  // "gift"
  std::uint64_t coins = 0;    // "gift"
  std::uint32_t count = 0;    // "like"
  std::string text;           // "chat"
};

// Where the rules send show-link cues; the show link implements it.
class CueSink {
 public:
  virtual ~CueSink() = default;
};

// The live stage-rule state, registered last at start.
class Live {
 public:
  void set_sink(std::shared_ptr<CueSink> sink) { sink_ = std::move(sink); }
  const std::shared_ptr<CueSink>& sink() const { return sink_; }

 private:
  std::shared_ptr<CueSink> sink_;
};

// The rules of a stored "stageRules" list: entries that are not rules are
// skipped, at most the first 64 rules are kept; a value that is not a list
// gives none.
std::vector<Rule> read_rules(const json::Value& list);

// True when at least one rule is on and fires on the "hands" gesture.
bool hands_wanted(std::span<const Rule> rules);

// The process-wide hands switch: whether hand gestures feed the rules.
void set_hands(bool on);
bool hands();

// Keeps `hook` for the life of the process, called each time the hands
// gesture is detected; a second call leaves the first hook in place.
void set_hands_hook(std::function<void()> hook);
bool hands_hook_installed();

}  // namespace stagerules

template <>
inline constexpr auto json::shape<stagerules::Trigger> =
    json::record("Trigger", json::field("kind", &stagerules::Trigger::kind).required()).ignore_unknown();

template <>
inline constexpr auto json::shape<stagerules::Rule> =
    json::record("Rule", json::field("id", &stagerules::Rule::id), json::field("on", &stagerules::Rule::on), json::field("when", &stagerules::Rule::when))
        .ignore_unknown();
