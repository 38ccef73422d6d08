#pragma once
// The two signed records: a session payload and a fix operation. Every key is
// required; an unknown or repeated key, or text after the object, makes the
// record unreadable. Both are also read from an array of their values in key
// order.
#include <cstdint>
#include <string>

#include "help_proto/kind.hpp"
#include "json/record.hpp"
#include "json/value.hpp"

namespace help_proto {

struct Payload {
  std::uint32_t v = 0;
  Kind kind = Kind::View;
  std::string sid;
  std::string uid;
  std::string dev;   // 64 lower-case hex digits of this computer's device id
  std::string cn;    // the challenge nonce this computer issued
  std::string fp;    // view and control: the media certificate fingerprint; fix: empty
  std::uint32_t max = 0;  // longest session in seconds; capped by the session core
  std::uint64_t iat = 0;  // issue time set by the signer, carried unchecked
};

struct Op {
  std::uint32_t v = 0;
  std::string sid;
  std::uint64_t n = 0;  // sequence number, rising within a session
  std::string op;
  json::Object args;    // in the order the supporter wrote them
};

}  // namespace help_proto

template <>
inline constexpr auto json::shape<help_proto::Payload> = json::record(
    "Payload", json::field("v", &help_proto::Payload::v).required(),
    json::field("kind", &help_proto::Payload::kind).required(),
    json::field("sid", &help_proto::Payload::sid).required(),
    json::field("uid", &help_proto::Payload::uid).required(),
    json::field("dev", &help_proto::Payload::dev).required(),
    json::field("cn", &help_proto::Payload::cn).required(),
    json::field("fp", &help_proto::Payload::fp).required(),
    json::field("max", &help_proto::Payload::max).required(),
    json::field("iat", &help_proto::Payload::iat).required());

template <>
inline constexpr auto json::shape<help_proto::Op> = json::record(
    "Op", json::field("v", &help_proto::Op::v).required(), json::field("sid", &help_proto::Op::sid).required(),
    json::field("n", &help_proto::Op::n).required(), json::field("op", &help_proto::Op::op).required(),
    json::field("args", &help_proto::Op::args).required());
