#pragma once
// The show link message: one JSON object whose key "t" names the kind, with
// the kind's own keys beside it in the same object. Every frame of the link
// carries one; every part of the link passes messages as plain values.
//
//   Msg hello{Hello{1, "studio", "0.1.0", "Zarnell Zovuzo"}};
//   hello.to_json();   // {"t":"hello","v":1,"app":"studio","ver":"0.1.0","name":"Zarnell Zovuzo"}
//   Msg::from_json(R"({"seq":3,"t":"release"})");   // Msg{Msg::Release{3}}
//
// Reading: the text is exactly one value (blanks after it allowed); arrays and
// objects nest below json::kNestingLimit levels, the envelope object being the
// first (level 127 reads, level 128 gives "recursion limit exceeded"), as the
// JSON parser has it everywhere. The whole object is read first, so
// "t" may come anywhere; "t" must be a string, present once, and a "t" that
// names no kind gives `Unknown`. The kind's keys are then read from the
// buffered object: unknown keys are skipped, a repeated or missing known key
// is refused, and null counts as absent only for optional keys. Errors met
// while the text is read (malformed JSON, and every error about "t") end with
// " at line L column C"; errors of the kind's keys carry no position.
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "json/json.hpp"
#include "show_link/media/ask.hpp"
#include "show_link/msg/control.hpp"
#include "show_link/msg/status.hpp"

namespace show_link::msg {

struct Msg {
  // The kinds with keys of their own.
  struct Release {
    std::uint64_t seq = 0;  // the cue whose hold ends now
    friend bool operator==(const Release&, const Release&) = default;
  };
  struct Want {
    bool beats = false;  // true asks for the Stage's beat messages, false stops them
    friend bool operator==(const Want&, const Want&) = default;
  };
  struct Keyframe {
    friend bool operator==(const Keyframe&, const Keyframe&) = default;
  };
  struct Clock {
    std::uint32_t bar = 0;
    std::uint32_t beat = 0;
    float bpm = 0;
    std::uint64_t at_ms = 0;
    friend bool operator==(const Clock&, const Clock&) = default;
  };
  struct Scene {
    std::string name{};  // the studio scene now live
    friend bool operator==(const Scene&, const Scene&) = default;
  };
  struct Live {
    std::string what{};  // a moment of the live show, e.g. "big_gift"
    friend bool operator==(const Live&, const Live&) = default;
  };
  // Any kind this system does not know; written as "unknown".
  struct Unknown {
    friend bool operator==(const Unknown&, const Unknown&) = default;
  };

  // The kinds in the order of their "t" names (kKinds).
  using Body = std::variant<Hello, Cue, Release, Signal, Ack, Fire, Want, Status, Catalog, media::MediaAsk,
                            Keyframe, Clock, Scene, Live, Unknown>;
  static constexpr std::array<std::string_view, std::variant_size_v<Body>> kKinds{
      "hello", "cue",      "release",  "signal", "ack",   "fire",  "want",   "status",
      "catalog", "media", "keyframe", "clock",  "scene", "live",  "unknown"};

  Body body{};

  // The compact JSON text: "t" first, then "what" for a fire, then the kind's
  // keys in their declared order. Every message can be written.
  std::string to_json() const;
  // Reads the plaintext of one frame.
  static std::expected<Msg, json::Error> from_json(std::string_view text);
  static std::expected<Msg, json::Error> from_json(std::span<const std::uint8_t> plaintext);

  friend bool operator==(const Msg&, const Msg&) = default;
};

}  // namespace show_link::msg

// The kinds' own records are struct variants of the message: errors name
// them "struct variant Msg::…".
template <>
inline constexpr auto json::shape<show_link::msg::Msg::Release> =
    json::record("variant Msg::Release", json::field("seq", &show_link::msg::Msg::Release::seq).required())
        .ignore_unknown();
template <>
inline constexpr auto json::shape<show_link::msg::Msg::Want> =
    json::record("variant Msg::Want", json::field("beats", &show_link::msg::Msg::Want::beats).required())
        .ignore_unknown();
template <>
inline constexpr auto json::shape<show_link::msg::Msg::Keyframe> =
    json::record<show_link::msg::Msg::Keyframe>("variant Msg::Keyframe").ignore_unknown();
template <>
inline constexpr auto json::shape<show_link::msg::Msg::Clock> =
    json::record("variant Msg::Clock", json::field("bar", &show_link::msg::Msg::Clock::bar).required(),
                 json::field("beat", &show_link::msg::Msg::Clock::beat).required(),
                 json::field("bpm", &show_link::msg::Msg::Clock::bpm).required(),
                 json::field("at_ms", &show_link::msg::Msg::Clock::at_ms).required())
        .ignore_unknown();
template <>
inline constexpr auto json::shape<show_link::msg::Msg::Scene> =
    json::record("variant Msg::Scene", json::field("name", &show_link::msg::Msg::Scene::name).required())
        .ignore_unknown();
template <>
inline constexpr auto json::shape<show_link::msg::Msg::Live> =
    json::record("variant Msg::Live", json::field("what", &show_link::msg::Msg::Live::what).required())
        .ignore_unknown();
template <>
inline constexpr auto json::shape<show_link::msg::Msg::Unknown> =
    json::record<show_link::msg::Msg::Unknown>("variant Msg::Unknown").ignore_unknown();
