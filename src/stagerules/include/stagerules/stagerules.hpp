#pragma once
// What start-up and the show link need of the stage rules: the rule fields
// they read, events with their JSON form, cue requests, the live state with
// its cue sink, the hands switch and the hands hook. The rule engine itself
// is later work.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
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
  std::string kind{};
  std::uint64_t gift_id = 0;  // "gift"
  std::uint64_t coins = 0;    // "gift"
  std::uint32_t count = 0;    // "like"
  std::string text{};         // "chat"
  std::string id{};           // "stage": the Stage machine's key
  std::string name{};         // "section"
  std::uint32_t bar = 0;      // "bar"
  std::uint32_t bpm = 0;      // "bar": whole beats per minute
};

// The musical point at which a cue starts.
enum class Quantize : std::uint8_t { Now, Beat, Bar };

// A Stage cue asked for by a fired rule, or by the front end's test cue.
struct CueRequest {
  std::string id{};
  std::string src{};  // what asked for it
  std::optional<std::uint32_t> hold_ms;
  Quantize quantize = Quantize::Beat;
};

// Where the rules send Stage cues and live events; shared by every thread
// that runs the rules. The show link implements it.
class CueSink {
 public:
  virtual ~CueSink() = default;
  virtual void cue(const CueRequest& request) = 0;
  // Whether the Stage machine behind the sink is connected.
  virtual bool connected() { return false; }
  // Every event that passes the rules' gates.
  virtual void signal(const Event&) {}
};

// A sink with nothing behind it.
class NoSink final : public CueSink {
 public:
  void cue(const CueRequest&) override {}
};

// The live stage-rule state, registered last at start.
class Live {
 public:
  void set_sink(std::shared_ptr<CueSink> sink) {
    std::unique_lock lock(mutex_);
    sink_ = std::move(sink);
  }
  // A share of the current sink; the lock is held only to copy it.
  std::shared_ptr<CueSink> sink() const {
    std::shared_lock lock(mutex_);
    return sink_;
  }

 private:
  mutable std::shared_mutex mutex_;
  std::shared_ptr<CueSink> sink_ = std::make_shared<NoSink>();
};

// An event's JSON form and back; the error is the reader's message.
json::Value event_json(const Event& event);
std::expected<Event, std::string> read_event(const json::Value& value);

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
inline constexpr auto json::shape<stagerules::Quantize> =
    json::enumeration<stagerules::Quantize>("now", "beat", "bar");

template <>
inline constexpr auto json::shape<stagerules::Event> = json::record(
    "Event", json::field("kind", &stagerules::Event::kind).required(), json::field("gift", &stagerules::Event::gift_id),
    json::field("coins", &stagerules::Event::coins), json::field("count", &stagerules::Event::count),
    json::field("text", &stagerules::Event::text), json::field("id", &stagerules::Event::id),
    json::field("name", &stagerules::Event::name), json::field("bar", &stagerules::Event::bar),
    json::field("bpm", &stagerules::Event::bpm))
    .ignore_unknown();

template <>
inline constexpr auto json::shape<stagerules::Trigger> =
    json::record("Trigger", json::field("kind", &stagerules::Trigger::kind).required()).ignore_unknown();

template <>
inline constexpr auto json::shape<stagerules::Rule> =
    json::record("Rule", json::field("id", &stagerules::Rule::id), json::field("on", &stagerules::Rule::on), json::field("when", &stagerules::Rule::when))
        .ignore_unknown();
