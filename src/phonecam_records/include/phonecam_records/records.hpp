#pragma once
// The phone camera's exchange with the web service: the answers to a session
// start, a join-code request, a signalling poll and the pairing list; the form
// of session and pairing ids; the messages the desktop may send; and the log
// line of a poll. Every record is also read from an array of its values in key
// order; unknown keys are skipped and a repeated key is refused.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.hpp"
#include "json/value.hpp"

namespace phonecam_records {

struct Session {
  std::string sessionId;
  std::string joinUrl;  // the page the phone opens to join
  std::uint64_t expiresAt = 0;
  std::uint64_t serverNow = 0;
  std::vector<json::Value> iceServers;  // passed on unchanged
  // Set here, never taken from the service: the local frame receiver's address
  // and whether this studio answers the phone itself.
  std::optional<std::string> frameUrl;
  bool native = false;
};

// A join link for a session that is already open.
struct Code {
  std::string sessionId;
  std::string joinUrl;
  std::uint64_t expiresAt = 0;
  std::uint64_t serverNow = 0;
};

// One message from the phone, passed on as it came.
struct Signal {
  std::uint64_t seq = 0;
  json::Value msg;
};

// The paired phone linked to a session.
struct PhoneLink {
  std::string pairingId;
  std::string label;
  std::uint64_t epoch = 0;
};

struct Poll {
  std::uint64_t seq = 0;
  std::vector<Signal> msgs;
  std::string state;  // the service's word, passed through
  std::uint64_t serverNow = 0;
  std::optional<PhoneLink> phone;
};

// A phone the account has paired before.
struct Pairing {
  std::string pairingId;
  std::string label;
  std::uint64_t lastSeenAt = 0;
  bool connected = false;
};

struct Pairings {
  std::vector<Pairing> pairings;
};

// Exactly 32 characters of "0" to "9" and "a" to "f": session and pairing ids.
bool valid_session(std::string_view id);

// The body of a session start: "lane" unless it is 0, "second": true when asked.
json::Value start_body(std::uint32_t lane, bool second);

// The signalling message the desktop may send, rebuilt from the keys its type
// allows ("offer" and "answer" with "sdp", "ice" with "candidate", "sdpMid" and
// "sdpMLineIndex", "bye" alone) within their lengths; none when it is refused.
std::optional<json::Value> clean_msg(const json::Value& message);

// "phonecam poll state=… phone=… msgs=[…]", or none when the state is still
// `last_state` and no message came.
std::optional<std::string> poll_note(std::string_view last_state, const Poll& poll);

// A field the service never sets: whatever it sends there is skipped.
struct LocalOnly {
  template <class Source, class M>
  bool read(Source& source, M&) const {
    return source.skip();
  }
  json::Value to_value(const std::optional<std::string>& text) const { return text ? json::Value(*text) : json::Value(); }
  json::Value to_value(bool flag) const { return json::Value(flag); }
};

}  // namespace phonecam_records
template <>
inline constexpr auto json::shape<phonecam_records::Session> =
    json::record("Session", json::field("sessionId", &phonecam_records::Session::sessionId).required(),
                 json::field("joinUrl", &phonecam_records::Session::joinUrl).required(),
                 json::field("expiresAt", &phonecam_records::Session::expiresAt).required(),
                 json::field("serverNow", &phonecam_records::Session::serverNow).required(),
                 json::field("iceServers", &phonecam_records::Session::iceServers).required(),
                 json::field("frameUrl", &phonecam_records::Session::frameUrl, phonecam_records::LocalOnly{}),
                 json::field("native", &phonecam_records::Session::native, phonecam_records::LocalOnly{}))
        .ignore_unknown();

template <>
inline constexpr auto json::shape<phonecam_records::Code> =
    json::record("Code", json::field("sessionId", &phonecam_records::Code::sessionId).required(),
                 json::field("joinUrl", &phonecam_records::Code::joinUrl).required(),
                 json::field("expiresAt", &phonecam_records::Code::expiresAt).required(),
                 json::field("serverNow", &phonecam_records::Code::serverNow).required())
        .ignore_unknown();

template <>
inline constexpr auto json::shape<phonecam_records::Signal> =
    json::record("Signal", json::field("seq", &phonecam_records::Signal::seq).required(),
                 json::field("msg", &phonecam_records::Signal::msg).required())
        .ignore_unknown();

template <>
inline constexpr auto json::shape<phonecam_records::PhoneLink> =
    json::record("PhoneLink", json::field("pairingId", &phonecam_records::PhoneLink::pairingId).required(),
                 json::field("label", &phonecam_records::PhoneLink::label), json::field("epoch", &phonecam_records::PhoneLink::epoch))
        .ignore_unknown();

template <>
inline constexpr auto json::shape<phonecam_records::Poll> =
    json::record("Poll", json::field("seq", &phonecam_records::Poll::seq).required(),
                 json::field("msgs", &phonecam_records::Poll::msgs), json::field("state", &phonecam_records::Poll::state).required(),
                 json::field("serverNow", &phonecam_records::Poll::serverNow).required(),
                 json::field("phone", &phonecam_records::Poll::phone).null_when_none())
        .ignore_unknown();

template <>
inline constexpr auto json::shape<phonecam_records::Pairing> =
    json::record("Pairing", json::field("pairingId", &phonecam_records::Pairing::pairingId).required(),
                 json::field("label", &phonecam_records::Pairing::label),
                 json::field("lastSeenAt", &phonecam_records::Pairing::lastSeenAt).also_read_as("seen"),
                 json::field("connected", &phonecam_records::Pairing::connected))
        .ignore_unknown();

template <>
inline constexpr auto json::shape<phonecam_records::Pairings> =
    json::record("Pairings", json::field("pairings", &phonecam_records::Pairings::pairings).required()).ignore_unknown();
