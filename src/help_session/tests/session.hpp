#pragma once
// A session core on a held clock, with fix and desk keys made at test time,
// and the signed messages a supporter would send.
#include <chrono>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "help_proto/testing/signer.hpp"
#include "help_session/core.hpp"
#include "help_session/result.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "json/write_record.hpp"

namespace help_session::testing {

using help_proto::Kind;
using help_proto::testing::KeyPair;
using namespace std::chrono_literals;

inline const std::string kSid = "0123456789abcdef0123456789abcdef";
inline const std::string kOtherSid = "fedcba9876543210fedcba9876543210";
inline const std::string kUid = "u1";
inline const std::string kToken = "device-token";
inline const std::string kFp =
    "AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89";

// One action as a short text; the session id shows as "S".
inline std::string describe(const Action& action) {
  auto text = [](const json::Value& v) { return json::to_text(v); };
  std::string out = std::visit(
      [&](const auto& a) -> std::string {
        using T = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<T, Signal>) return "Signal " + text(a.message);
        if constexpr (std::is_same_v<T, Send>) return "Send " + a.text;
        if constexpr (std::is_same_v<T, Event>)
          return fmt::format("Event {} {} {}", a.sid, a.name, a.reason.value_or("-"));
        if constexpr (std::is_same_v<T, Ask>) return "Ask";
        if constexpr (std::is_same_v<T, CloseAsk>) return "CloseAsk";
        if constexpr (std::is_same_v<T, Bar>) return "Bar";
        if constexpr (std::is_same_v<T, CloseBar>) return "CloseBar";
        if constexpr (std::is_same_v<T, Media>) return fmt::format("Media {} {}", a.sdp.size(), a.fp);
        if constexpr (std::is_same_v<T, Ice>) return "Ice " + text(a.candidate);
        if constexpr (std::is_same_v<T, StopMedia>) return "StopMedia";
        if constexpr (std::is_same_v<T, StartInput>) return "StartInput";
        if constexpr (std::is_same_v<T, StopInput>) return "StopInput";
        if constexpr (std::is_same_v<T, Input>) return "Input " + text(a.message);
        if constexpr (std::is_same_v<T, Run>) return fmt::format("Run {} {} {} {}", a.sid, a.op, text(a.args), a.n);
        if constexpr (std::is_same_v<T, Emit>) return fmt::format("Emit {} {}", a.name, text(a.payload));
        if constexpr (std::is_same_v<T, Log>) return "Log " + a.text;
      },
      action);
  for (std::size_t at; (at = out.find(kSid)) != std::string::npos;) out.replace(at, kSid.size(), "S");
  return out;
}

inline std::vector<std::string> describe(const Actions& actions) {
  std::vector<std::string> out;
  for (const Action& a : actions) out.push_back(describe(a));
  return out;
}

using Lines = std::vector<std::string>;

class SessionTest : public ::testing::Test {
 protected:
  KeyPair fix_key = KeyPair::make();
  KeyPair desk_key = KeyPair::make();
  KeyPair stranger = KeyPair::make();
  Instant t0 = Instant{} + 100000s;
  Core core;

  Instant at(std::chrono::duration<double> since_start) const {
    return t0 + std::chrono::duration_cast<Clock::duration>(since_start);
  }

  // Remote help on, chat open, this user and device; a desk key only when asked.
  Ctx context(bool with_desk = false) const {
    Ctx ctx;
    ctx.fix_keys = {fix_key.pub};
    if (with_desk) ctx.desk_keys = {desk_key.pub};
    ctx.uid = kUid;
    ctx.dev = dev_of(kToken);
    ctx.remote_on = true;
    ctx.chat_open = true;
    return ctx;
  }

  // The nonce of the challenge a notice was answered with.
  std::string notice(Instant now, std::string kind, bool with_desk = false, std::string sid = kSid) {
    const Actions actions = core.heartbeat(now, context(with_desk), Notice{sid, kind});
    EXPECT_EQ(actions.size(), 1u);
    if (actions.size() != 1 || !std::holds_alternative<Signal>(actions[0])) return {};
    const json::Value& message = std::get<Signal>(actions[0]).message;
    return *message.if_object()->find("cn")->if_string();
  }

  help_proto::Payload payload(Kind kind, const std::string& cn) const {
    help_proto::Payload p;
    p.v = 1;
    p.kind = kind;
    p.sid = kSid;
    p.uid = kUid;
    p.dev = dev_of(kToken);
    p.cn = cn;
    p.fp = kind == Kind::Fix ? "" : kFp;
    p.max = 600;
    p.iat = 1;
    return p;
  }

  // A signed message: the envelope of `p` plus "t" and "sid".
  static json::Object envelope(const KeyPair& signer, std::string_view label, std::string_view t,
                               const std::string& payload_json, const std::string& sid = kSid) {
    const help_proto::Signed env = signer.envelope(label, payload_json);
    json::Object message;
    message.set("t", t);
    message.set("sid", sid);
    message.set("payload", env.payload);
    message.set("sig", env.sig);
    return message;
  }

  json::Object fix_offer(const help_proto::Payload& p, const KeyPair* signer = nullptr) const {
    const std::string text = json::to_text(json::to_value(p));
    return envelope(signer ? *signer : fix_key, help_proto::label_of(Kind::Fix), "fix", text);
  }

  json::Object view_offer(const help_proto::Payload& p, std::string sdp = {}) const {
    json::Object message =
        envelope(desk_key, help_proto::label_of(Kind::View), "offer", json::to_text(json::to_value(p)));
    message.set("sdp", sdp.empty() ? "v=0\r\na=fingerprint:sha-256 " + p.fp + "\r\n" : sdp);
    return message;
  }

  json::Object op_message(std::uint64_t n, std::string_view op, std::string_view args = "{}",
                          const std::string& op_sid = kSid) const {
    const std::string text = fmt::format(R"({{"v":1,"sid":"{}","n":{},"op":"{}","args":{}}})", op_sid, n, op, args);
    return envelope(fix_key, help_proto::kOpLabel, "op", text);
  }

  // A running fix session started at `now`.
  void start_fix(Instant now) {
    const std::string cn = notice(now, "fix");
    ASSERT_EQ(describe(core.signal(now, fix_offer(payload(Kind::Fix, cn))))[0], "Event S started fix");
  }

  Lines op(Instant now, std::uint64_t n, std::string_view name, std::string_view args = "{}") {
    return describe(core.op(now, op_message(n, name, args)));
  }
};

}  // namespace help_session::testing
