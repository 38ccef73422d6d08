// Fix sessions as timelines on a held clock: the signed offer, ordered and
// counted operations, the one approval, time-outs and the end.
#include "session.hpp"

namespace help_session::testing {
namespace {

class FixTest : public SessionTest {
 protected:
  static std::string run(std::uint64_t n, std::string_view name, std::string_view args = "{}") {
    return fmt::format("Run S {} {} {}", name, args, n);
  }
  static std::string error(std::uint64_t n, std::string_view err) {
    return fmt::format(R"(Signal {{"t":"res","sid":"S","n":{},"ok":false,"err":"{}"}})", n, err);
  }
  static std::string approval(std::string_view n) {
    return fmt::format(R"(Emit help-fix-approval {{"sid":"S","n":{}}})", n);
  }
};

const Lines kStarted = {"Event S started fix",
                        R"(Emit help-fix-chat {"sid":"S","text":"Support is checking your setup"})"};

TEST_F(FixTest, WholeSessionFromNoticeToBye) {
  const std::string cn = notice(t0, "fix");
  EXPECT_EQ(describe(core.signal(at(5s), fix_offer(payload(Kind::Fix, cn)))), kStarted);
  EXPECT_EQ(describe(core.signal(at(6s), op_message(1, "app.log", R"({"lines":20})"))),
            (Lines{run(1, "app.log", R"({"lines":20})")}));
  EXPECT_EQ(describe(core.signal(at(7s), op_message(2, "app.settings.set", R"({"key":"a","value":1})"))),
            (Lines{R"(Signal {"t":"res","sid":"S","n":2,"ok":false,"needs":"approval"})", approval("2")}));
  EXPECT_EQ(describe(core.fix_approve()),
            (Lines{approval("null"), "Event S approved fix", run(2, "app.settings.set", R"({"key":"a","value":1})")}));
  EXPECT_EQ(describe(core.signal(at(8s), op_message(3, "undo"))), (Lines{run(3, "undo")}));
  json::Object bye;
  bye.set("t", "bye");
  EXPECT_EQ(describe(core.signal(at(9s), bye)),
            (Lines{R"(Signal {"t":"bye","sid":"S","reason":"bye"})",
                   R"(Emit help-fix-chat {"sid":"S","text":"Support finished checking"})",
                   R"(Emit help-fix-ended {"sid":"S","reason":"bye"})", "Event S ended bye"}));
  EXPECT_TRUE(std::holds_alternative<Idle>(core.phase()));
}

TEST_F(FixTest, MessageSizeIsCheckedFirst) {
  const std::string cn = notice(t0, "fix");
  json::Object message = fix_offer(payload(Kind::Fix, cn));
  message.set("pad", "");
  const std::size_t base = json::to_text(message).size();
  message.set("pad", std::string(kMaxDataBytes + 1 - base, 'p'));
  EXPECT_EQ(describe(core.signal(at(1s), message)), (Lines{"Log help: fix message over 4 KB refused"}));
  EXPECT_TRUE(std::holds_alternative<Challenged>(core.phase()));
  message.set("pad", std::string(kMaxDataBytes - base, 'p'));
  EXPECT_EQ(describe(core.signal(at(1s), message)), kStarted);
}

TEST_F(FixTest, ForgedOfferLeavesTheChallengeOpen) {
  const std::string cn = notice(t0, "fix");
  EXPECT_EQ(describe(core.signal(at(1s), fix_offer(payload(Kind::Fix, cn), &stranger))),
            (Lines{"Log help: fix signature refused"}));
  EXPECT_TRUE(std::holds_alternative<Challenged>(core.phase()));
  EXPECT_EQ(describe(core.signal(at(59.9s), fix_offer(payload(Kind::Fix, cn)))), kStarted);
}

TEST_F(FixTest, RefusedOfferUsesTheChallengeUp) {
  struct Case {
    std::string name;
    std::function<void(help_proto::Payload&)> change;
    std::string log;
  };
  const std::vector<Case> cases = {
      {"max 0", [](auto& p) { p.max = 0; }, "help: fix refused (max)"},
      {"another device", [](auto& p) { p.dev = dev_of("x"); }, "help: fix refused (dev)"},
      {"another user", [](auto& p) { p.uid = "u2"; }, "help: fix refused (uid)"},
      {"a fingerprint", [](auto& p) { p.fp = kFp; }, "help: fix refused (fp)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string cn = notice(t0, "fix");
    help_proto::Payload p = payload(Kind::Fix, cn);
    c.change(p);
    EXPECT_EQ(describe(core.signal(at(1s), fix_offer(p))), (Lines{"Log " + c.log}));
    EXPECT_EQ(describe(core.signal(at(2s), fix_offer(payload(Kind::Fix, cn)))),
              (Lines{"Log help: fix without a challenge"}));
  }
}

TEST_F(FixTest, LateOfferAndLongMax) {
  std::string cn = notice(t0, "fix");
  EXPECT_EQ(describe(core.signal(at(60s), fix_offer(payload(Kind::Fix, cn)))),
            (Lines{"Log help: fix after the challenge expired"}));
  core.tick(at(60s));
  cn = notice(at(61s), "fix");
  help_proto::Payload p = payload(Kind::Fix, cn);
  p.max = 4000;
  core.signal(at(61s), fix_offer(p));
  EXPECT_EQ(std::get<Fix>(core.phase()).max, 1200s);
}

TEST_F(FixTest, SessionLimitAndIdleTime) {
  start_fix(t0);
  ASSERT_EQ(op(at(100s), 1, "app.info").size(), 1u);
  EXPECT_EQ(op(at(350s), 1, "app.info"), (Lines{"Log help: op refused (stale n)"}));  // does not count as activity
  EXPECT_TRUE(core.tick(at(399.9s)).empty());
  EXPECT_EQ(describe(core.tick(at(400s))).back(), "Event S ended idle");

  start_fix(at(1000s));  // max 600 s
  for (int minute = 1; minute < 10; ++minute) op(at(1000s + minute * 60s), minute, "app.info");
  EXPECT_TRUE(core.tick(at(1599.9s)).empty());
  EXPECT_EQ(describe(core.tick(at(1600s))).back(), "Event S ended limit");
}

TEST_F(FixTest, OperationsAreOrderedAndRefusalsGetNoResult) {
  start_fix(t0);
  EXPECT_EQ(op(at(1s), 1, "app.log"), (Lines{run(1, "app.log")}));
  EXPECT_EQ(op(at(2s), 3, "app.log"), (Lines{run(3, "app.log")}));
  EXPECT_EQ(op(at(3s), 2, "app.log"), (Lines{"Log help: op refused (stale n)"}));
  EXPECT_EQ(op(at(4s), 1, "app.log"), (Lines{"Log help: op refused (stale n)"}));

  json::Object other_session = op_message(4, "app.log");
  other_session.set("sid", kOtherSid);
  json::Object unsigned_op = op_message(4, "app.log");
  unsigned_op.set("sig", json::Value(nullptr));
  json::Object forged = envelope(stranger, help_proto::kOpLabel, "op",
                                 fmt::format(R"({{"v":1,"sid":"{}","n":4,"op":"app.log","args":{{}}}})", kSid));
  json::Object as_payload = envelope(fix_key, help_proto::label_of(Kind::Fix), "op",
                                     fmt::format(R"({{"v":1,"sid":"{}","n":4,"op":"app.log","args":{{}}}})", kSid));
  EXPECT_EQ(describe(core.signal(at(5s), other_session)), (Lines{"Log help: op for another session"}));
  EXPECT_EQ(describe(core.signal(at(5s), unsigned_op)), (Lines{"Log help: op without a signature"}));
  EXPECT_EQ(describe(core.signal(at(5s), forged)), (Lines{"Log help: op refused (bad signature)"}));
  EXPECT_EQ(describe(core.signal(at(5s), as_payload)), (Lines{"Log help: op refused (bad signature)"}));
  EXPECT_EQ(describe(core.signal(at(5s), op_message(4, "app.log", "{}", kOtherSid))),
            (Lines{"Log help: op refused (sid)"}));
  // None of those used number 4.
  EXPECT_EQ(op(at(6s), 4, "app.log"), (Lines{run(4, "app.log")}));
}

TEST_F(FixTest, OperationOutsideASession) {
  EXPECT_EQ(describe(core.signal(t0, op_message(1, "app.log"))), (Lines{"Log help: op outside a fix session"}));
}

TEST_F(FixTest, HundredOperationsThenTheSessionEnds) {
  start_fix(t0);
  for (std::uint64_t n = 1; n <= 99; ++n) ASSERT_EQ(op(at(1s), n, "app.info").size(), 1u);
  EXPECT_EQ(op(at(1s), 100, "nope"), (Lines{error(100, "unknown_op")}));  // unknown names count too
  EXPECT_EQ(op(at(1s), 101, "app.info"),
            (Lines{R"(Signal {"t":"bye","sid":"S","reason":"ops"})",
                   R"(Emit help-fix-chat {"sid":"S","text":"Support finished checking"})",
                   R"(Emit help-fix-ended {"sid":"S","reason":"ops"})", "Event S ended ops"}));
}

TEST_F(FixTest, ChangesWaitForTheOneApproval) {
  start_fix(t0);
  EXPECT_EQ(op(at(1s), 1, "tls.mic.set"),
            (Lines{R"(Signal {"t":"res","sid":"S","n":1,"ok":false,"needs":"approval"})", approval("1")}));
  EXPECT_EQ(op(at(2s), 2, "audio.volume.set"), (Lines{error(2, "busy")}));
  EXPECT_EQ(op(at(3s), 3, "audio.list"), (Lines{run(3, "audio.list")}));
  EXPECT_EQ(op(at(4s), 4, "Undo"), (Lines{error(4, "unknown_op")}));
  EXPECT_EQ(describe(core.fix_approve()), (Lines{approval("null"), "Event S approved fix", run(1, "tls.mic.set")}));
  EXPECT_TRUE(core.fix_approve().empty());
  EXPECT_EQ(op(at(5s), 5, "audio.volume.set"), (Lines{run(5, "audio.volume.set")}));
}

TEST_F(FixTest, DeclineStandsForTheSession) {
  start_fix(t0);
  op(at(1s), 1, "undo");
  EXPECT_EQ(describe(core.fix_decline()), (Lines{approval("null"), "Event S declined fix", error(1, "declined")}));
  EXPECT_TRUE(core.fix_decline().empty());
  EXPECT_EQ(op(at(2s), 2, "undo"), (Lines{error(2, "declined")}));
  EXPECT_EQ(op(at(3s), 3, "app.log"), (Lines{run(3, "app.log")}));
}

TEST_F(FixTest, EndingWithAnOperationHeld) {
  start_fix(t0);
  op(at(1s), 1, "camera.consent.set");
  EXPECT_EQ(describe(core.finish("failed", "window")),
            (Lines{approval("null"), R"(Signal {"t":"bye","sid":"S","reason":"window"})",
                   R"(Emit help-fix-chat {"sid":"S","text":"Support finished checking"})",
                   R"(Emit help-fix-ended {"sid":"S","reason":"window"})", "Event S failed window"}));
  EXPECT_TRUE(core.fix_approve().empty());
}

}  // namespace
}  // namespace help_session::testing
