#pragma once
// The control records of the show link: hello, cue, signal, ack and the fired
// events of the Stage machine, with the enumerations they use. Each record is
// declared once below; its reader and writer follow from that declaration.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/json.hpp"
#include "show_link/msg/bare_name.hpp"

namespace show_link::msg {

// The musical point at which a cue starts.
enum class At : std::uint8_t { Now, Beat, Bar };
// What just happened in the live room.
enum class SignalKind : std::uint8_t { Gift, Chat, Like, Follow, Share, Join };
// Why the Stage machine refused a cue.
enum class Why : std::uint8_t { Refused, Unknown, Capped, NotNow };

// The first message on every connection, in both directions.
struct Hello {
  std::uint32_t v = 0;              // protocol version
  std::string app{};                // the sending program
  std::string ver{};                // its version
  std::string name{};               // the sending machine's name
  std::vector<std::string> caps{};  // capability words; left out when empty
  friend bool operator==(const Hello&, const Hello&) = default;
};

// Asks the Stage machine to run one of its cues.
struct Cue {
  std::string id{};
  std::optional<std::uint32_t> hold_ms{};
  std::optional<At> at{};
  std::optional<std::string> section{};
  std::uint64_t seq = 0;             // increasing per link; acks and releases name the cue by it
  std::optional<std::string> src{};  // what in the studio asked for the cue
  friend bool operator==(const Cue&, const Cue&) = default;
};

// Tells the Stage machine what just happened in the live room.
struct Signal {
  SignalKind kind = SignalKind::Gift;
  std::uint32_t amount = 0;
  bool big = false;
  std::uint64_t t_ms = 0;  // milliseconds since the Unix epoch
  friend bool operator==(const Signal&, const Signal&) = default;
};

// The Stage machine's answer to a cue.
struct Ack {
  std::uint64_t seq = 0;
  bool ok = false;
  std::optional<Why> why{};
  std::optional<std::uint32_t> gk_us{};
  // The round trip from sending the cue to receiving this ack, filled in by
  // the link client. Never read from JSON nor written to it.
  std::optional<std::uint32_t> link_us{};
  friend bool operator==(const Ack&, const Ack&) = default;
};

// The variants of a fire. They live outside `Fire` so that they are complete
// (default member initialisers included) where `Fire` declares its variant.
namespace fire {
struct Section {
  std::string kind{};     // the kind of song section that began
  std::uint64_t tag = 0;  // carried, not interpreted
  std::uint64_t at_ms = 0;
  friend bool operator==(const Section&, const Section&) = default;
};
struct Beat {
  std::uint32_t n = 0;
  std::uint32_t bar = 0;
  std::uint64_t at_ms = 0;
  friend bool operator==(const Beat&, const Beat&) = default;
};
struct Key {
  std::string id{};  // the Stage cue key that fired
  friend bool operator==(const Key&, const Key&) = default;
};
}  // namespace fire

// Something the Stage machine fired, tagged by "what".
struct Fire {
  using Section = fire::Section;
  using Beat = fire::Beat;
  using Key = fire::Key;
  using What = std::variant<Section, Beat, Key>;

  What what{};
  friend bool operator==(const Fire&, const Fire&) = default;
};

}  // namespace show_link::msg

template <>
inline constexpr auto json::shape<show_link::msg::At> = json::enumeration<show_link::msg::At>("now", "beat", "bar");
template <>
inline constexpr auto json::shape<show_link::msg::SignalKind> =
    json::enumeration<show_link::msg::SignalKind>("gift", "chat", "like", "follow", "share", "join");
template <>
inline constexpr auto json::shape<show_link::msg::Why> =
    json::enumeration<show_link::msg::Why>("refused", "unknown", "capped", "not_now");

template <>
inline constexpr auto json::shape<show_link::msg::Hello> = json::record(
    "Hello", json::field("v", &show_link::msg::Hello::v).required(),
    json::field("app", &show_link::msg::Hello::app).required(),
    json::field("ver", &show_link::msg::Hello::ver).required(),
    json::field("name", &show_link::msg::Hello::name).required(),
    json::field("caps", &show_link::msg::Hello::caps).omit_when([](const auto& caps) { return caps.empty(); }))
    .ignore_unknown();

template <>
inline constexpr auto json::shape<show_link::msg::Cue> = json::record(
    "Cue", json::field("id", &show_link::msg::Cue::id).required(),
    json::field("hold_ms", &show_link::msg::Cue::hold_ms),
    json::field("at", &show_link::msg::Cue::at, show_link::msg::BareName{}),
    json::field("section", &show_link::msg::Cue::section),
    json::field("seq", &show_link::msg::Cue::seq).required(),
    json::field("src", &show_link::msg::Cue::src))
    .ignore_unknown();

template <>
inline constexpr auto json::shape<show_link::msg::Signal> = json::record(
    "Signal", json::field("kind", &show_link::msg::Signal::kind, show_link::msg::BareName{}).required(),
    json::field("amount", &show_link::msg::Signal::amount).required(),
    json::field("big", &show_link::msg::Signal::big).required(),
    json::field("t_ms", &show_link::msg::Signal::t_ms).required())
    .ignore_unknown();

template <>
inline constexpr auto json::shape<show_link::msg::Ack> = json::record(
    "Ack", json::field("seq", &show_link::msg::Ack::seq).required(),
    json::field("ok", &show_link::msg::Ack::ok).required(),
    json::field("why", &show_link::msg::Ack::why, show_link::msg::BareName{}),
    json::field("gk_us", &show_link::msg::Ack::gk_us))
    .ignore_unknown();

// A fire's variants are struct variants: errors name them "struct variant Fire::…".
template <>
inline constexpr auto json::shape<show_link::msg::Fire::Section> = json::record(
    "variant Fire::Section", json::field("kind", &show_link::msg::Fire::Section::kind).required(),
    json::field("tag", &show_link::msg::Fire::Section::tag).required(),
    json::field("at_ms", &show_link::msg::Fire::Section::at_ms).required())
    .ignore_unknown();
template <>
inline constexpr auto json::shape<show_link::msg::Fire::Beat> = json::record(
    "variant Fire::Beat", json::field("n", &show_link::msg::Fire::Beat::n).required(),
    json::field("bar", &show_link::msg::Fire::Beat::bar).required(),
    json::field("at_ms", &show_link::msg::Fire::Beat::at_ms).required())
    .ignore_unknown();
template <>
inline constexpr auto json::shape<show_link::msg::Fire::Key> =
    json::record("variant Fire::Key", json::field("id", &show_link::msg::Fire::Key::id).required()).ignore_unknown();
template <>
inline constexpr auto json::shape<show_link::msg::Fire::What> =
    json::internally_tagged<show_link::msg::Fire::What>("Fire", "what", "section", "beat", "key");
