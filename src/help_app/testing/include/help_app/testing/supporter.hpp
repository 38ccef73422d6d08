#pragma once
// The support side of a remote-support session: keys made at test time and the signed
// messages a supporter sends.
#include <string>

#include <fmt/format.h>

#include "help_proto/kind.hpp"
#include "help_proto/testing/signer.hpp"
#include "help_session/accept.hpp"
#include "json/write.hpp"
#include "json/write_record.hpp"

namespace help_app::testing {

using help_proto::Kind;
using help_proto::testing::KeyPair;

inline const std::string kSid = "0123456789abcdef0123456789abcdef";
inline const std::string kUid = "u1";
inline const std::string kToken = "device-token";
inline const std::string kFp =
    "AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89";

struct Supporter {
  KeyPair fix = KeyPair::make();
  KeyPair desk = KeyPair::make();
  std::string sid = kSid;
  std::string token = kToken;  // the device token the studio reports with

  // A state-report reply with remote help on and a notice of `kind`.
  std::string reply(std::string_view kind) const {
    return fmt::format(R"({{"remoteHelp":"on","help":{{"sid":"{}","kind":"{}"}},"you":{{"uid":"{}"}}}})", sid, kind,
                       kUid);
  }

  json::Object envelope(const KeyPair& signer, std::string_view label, std::string_view t,
                        const std::string& payload) const {
    const help_proto::Signed env = signer.envelope(label, payload);
    json::Object message;
    message.set("t", t);
    message.set("sid", sid);
    message.set("payload", env.payload);
    message.set("sig", env.sig);
    return message;
  }

  std::string payload(Kind kind, const std::string& cn) const {
    help_proto::Payload p;
    p.v = 1;
    p.kind = kind;
    p.sid = sid;
    p.uid = kUid;
    p.dev = help_session::dev_of(token);
    p.cn = cn;
    p.fp = kind == Kind::Fix ? "" : kFp;
    p.max = 600;
    p.iat = 1;
    return json::to_text(json::to_value(p));
  }

  json::Object fix_offer(const std::string& cn) const {
    return envelope(fix, help_proto::label_of(Kind::Fix), "fix", payload(Kind::Fix, cn));
  }
  json::Object view_offer(const std::string& cn) const {
    json::Object message = envelope(desk, help_proto::label_of(Kind::View), "offer", payload(Kind::View, cn));
    message.set("sdp", "v=0\r\na=fingerprint:sha-256 " + kFp + "\r\n");
    return message;
  }
  json::Object op(std::uint64_t n, std::string_view name, std::string_view args = "{}") const {
    return envelope(fix, help_proto::kOpLabel, "op",
                    fmt::format(R"({{"v":1,"sid":"{}","n":{},"op":"{}","args":{}}})", sid, n, name, args));
  }
};

}  // namespace help_app::testing
