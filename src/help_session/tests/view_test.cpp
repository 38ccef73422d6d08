// View and control sessions with a desk key made here, as timelines on a
// held clock.
#include "session.hpp"

namespace help_session::testing {
namespace {

class ViewTest : public SessionTest {
 protected:
  // The actions of a view offer answered at `now` to a notice at `now`.
  Lines offer_at(Instant now, std::function<void(help_proto::Payload&)> change = {}, std::string sdp = {}) {
    help_proto::Payload p = payload(Kind::View, notice(now, "view", true));
    if (change) change(p);
    return describe(core.signal(now, view_offer(p, sdp)));
  }

  // A running view session approved at `now`.
  void start_view(Instant now, std::uint32_t max = 600) {
    ASSERT_EQ(offer_at(now, [&](auto& p) { p.max = max; }), (Lines{"Ask"}));
    core.approve(now);
    ASSERT_TRUE(std::holds_alternative<Live>(core.phase()));
  }

  // Asks for control and answers the challenge with a grant signed by `signer`.
  Lines grant_at(Instant now, std::function<void(help_proto::Payload&)> change = {}, const KeyPair* signer = nullptr) {
    const Actions asked = core.data(now, R"({"t":"askctl"})");
    EXPECT_EQ(asked.size(), 1u);
    const auto challenge = json::parse(std::get<Send>(asked.at(0)).text);
    help_proto::Payload p = payload(Kind::Control, *challenge->if_object()->find("cn")->if_string());
    if (change) change(p);
    json::Object message = envelope(signer ? *signer : desk_key, help_proto::label_of(Kind::Control), "grant",
                                    json::to_text(json::to_value(p)));
    return describe(core.data(now, json::to_text(message)));
  }

  const Live& live() const { return std::get<Live>(core.phase()); }
};

const Lines kLiveEnd = {"StopMedia", "StopInput", "CloseBar"};

TEST_F(ViewTest, WholeSessionWithControl) {
  EXPECT_EQ(offer_at(t0), (Lines{"Ask"}));
  Lines ice;
  for (int i = 0; i < 33; ++i) {
    json::Object candidate;
    candidate.set("t", "ice");
    candidate.set("candidate", i);
    EXPECT_TRUE(core.signal(at(1s), candidate).empty());
    if (i < 32) ice.push_back(fmt::format("Ice {}", i));
  }
  // Media shows the SDP's size and the fingerprint.
  Lines approved = {"CloseAsk", "Event S approved -", "Bar", fmt::format("Media 124 {}", kFp)};
  approved.insert(approved.end(), ice.begin(), ice.end());
  EXPECT_EQ(describe(core.approve(at(2s))), approved);

  EXPECT_TRUE(core.data(at(3s), R"({"t":"key","code":"KeyA","down":true})").empty());  // control is not on
  const Actions asked = core.data(at(4s), R"({"t":"askctl"})");
  const std::string challenge = std::get<Send>(asked.at(0)).text;
  EXPECT_TRUE(challenge.starts_with(fmt::format(R"({{"t":"challenge","sid":"{}","cn":")", kSid)));
  EXPECT_TRUE(challenge.ends_with(R"(","kind":"control"})"));
  EXPECT_EQ(describe(core.data(at(4s), R"({"t":"askctl"})")), (Lines{"Log help: control request ignored"}));

  help_proto::Payload grant = payload(Kind::Control, *json::parse(challenge)->if_object()->find("cn")->if_string());
  grant.max = 5000;
  json::Object message =
      envelope(desk_key, help_proto::label_of(Kind::Control), "grant", json::to_text(json::to_value(grant)));
  EXPECT_EQ(describe(core.data(at(5s), json::to_text(message))), (Lines{"Ask"}));
  EXPECT_EQ(std::get<ctl::Asked>(live().ctl).max, 900s);
  // The same grant again: its challenge is used up.
  EXPECT_EQ(describe(core.data(at(5s), json::to_text(message))), (Lines{"Log help: grant without a challenge"}));
  EXPECT_EQ(describe(core.approve(at(6s))), (Lines{"CloseAsk", "Event S approved control", "Bar", "StartInput"}));
  EXPECT_EQ(describe(core.data(at(7s), R"({"t":"key","code":"KeyA","down":true})")),
            (Lines{R"(Input {"t":"key","code":"KeyA","down":true})"}));
  json::Object late_ice;
  late_ice.set("t", "ice");
  late_ice.set("candidate", "c");
  EXPECT_EQ(describe(core.signal(at(7s), late_ice)), (Lines{R"(Ice "c")"}));
  Lines end = kLiveEnd;
  end.push_back("Event S ended bye");
  EXPECT_EQ(describe(core.data(at(8s), R"({"t":"bye"})")), end);
  EXPECT_TRUE(std::holds_alternative<Idle>(core.phase()));
}

TEST_F(ViewTest, OfferTimingAndDevice) {
  const std::string cn = notice(t0, "view", true);
  EXPECT_EQ(describe(core.signal(at(60s), view_offer(payload(Kind::View, cn)))),
            (Lines{"Log help: offer after the challenge expired"}));
  EXPECT_TRUE(std::holds_alternative<Challenged>(core.phase()));
  core.tick(at(60s));

  const std::string cn2 = notice(at(100s), "view", true);
  help_proto::Payload other_device = payload(Kind::View, cn2);
  other_device.dev = dev_of("another");
  EXPECT_EQ(describe(core.signal(at(101s), view_offer(other_device))), (Lines{"Log help: offer refused (dev)"}));
  EXPECT_TRUE(std::holds_alternative<Idle>(core.phase()));
  EXPECT_EQ(describe(core.signal(at(102s), view_offer(payload(Kind::View, cn2)))),
            (Lines{"Log help: offer without a challenge"}));
}

TEST_F(ViewTest, ForgedOrMisfiledOffers) {
  const std::string cn = notice(t0, "view", true);
  help_proto::Payload p = payload(Kind::View, cn);
  json::Object forged = envelope(stranger, help_proto::label_of(Kind::View), "offer", json::to_text(json::to_value(p)));
  EXPECT_EQ(describe(core.signal(at(1s), forged)), (Lines{"Log help: offer signature refused"}));
  EXPECT_EQ(describe(core.signal(at(1s), fix_offer(payload(Kind::Fix, cn)))),
            (Lines{"Log help: fix without a challenge"}));
  p.max = 0;
  EXPECT_EQ(describe(core.signal(at(2s), view_offer(p))), (Lines{"Log help: offer refused (max)"}));
}

TEST_F(ViewTest, SdpFingerprintRule) {
  std::string lower = kFp;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string other = "00" + kFp.substr(2);
  const std::vector<std::pair<std::string, bool>> cases = {
      {"v=0\na=fingerprint:sha-256 " + kFp + "\n", true},
      {"v=0\r\n  a=fingerprint:SHA-256 " + lower + "  \r\n", true},
      {"a=fingerprint:sha-256 " + kFp + "\na=fingerprint:sha-256 " + other + "\n", false},
      {"A=FINGERPRINT:sha-256 " + kFp + "\n", false},
      {"a=fingerprint:sha-1 " + kFp + "\n", false},
      {"a=fingerprint:sha-256 " + kFp + " extra\n", false},
      {"v=0\r\nm=application 9\r\n", false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& [sdp, ok] = cases[i];
    const Lines expected = ok ? Lines{"Ask"} : Lines{"Log help: offer refused (sdp fingerprint)"};
    EXPECT_EQ(offer_at(at(i * 100s), {}, sdp), expected) << sdp;
    core.refuse(at(i * 100s), "timeout", false);
  }
}

TEST_F(ViewTest, OfferMaxIsCapped) {
  offer_at(t0, [](auto& p) { p.max = 5000; });
  EXPECT_EQ(std::get<Asking>(core.phase()).max, 1800s);
}

TEST_F(ViewTest, QuietTimeAfterNoButNotAfterATimeOut) {
  offer_at(t0);
  EXPECT_EQ(describe(core.tick(at(60s))), (Lines{"CloseAsk", "Event S declined timeout"}));
  offer_at(at(61s));
  EXPECT_EQ(describe(core.refuse(at(70s), "no", true)), (Lines{"CloseAsk", "Event S declined no"}));
  EXPECT_TRUE(core.heartbeat(at(669.9s), context(true), Notice{kSid, "view"}).empty());
  EXPECT_EQ(core.heartbeat(at(670s), context(true), Notice{kSid, "view"}).size(), 1u);
}

TEST_F(ViewTest, AtMostThreeDialogsInTenMinutes) {
  for (int i = 0; i < 3; ++i) {
    offer_at(at(i * 61s));
    core.tick(at(i * 61s + 60s));
  }
  EXPECT_TRUE(core.heartbeat(at(183s), context(true), Notice{kSid, "view"}).empty());
  EXPECT_TRUE(core.heartbeat(at(599.9s), context(true), Notice{kSid, "view"}).empty());
  EXPECT_EQ(offer_at(at(600s)), (Lines{"Ask"}));
  core.approve(at(600s));
  // Dialogs at 61, 122 and 600: no room for a control question.
  EXPECT_EQ(describe(core.data(at(601s), R"({"t":"askctl"})")), (Lines{"Log help: control request ignored"}));
}

TEST_F(ViewTest, DataChannelMessages) {
  std::string padded = R"({"t":"hb","pad":""})";
  padded.insert(padded.size() - 2, std::string(kMaxDataBytes - padded.size(), ' '));
  ASSERT_EQ(padded.size(), kMaxDataBytes);
  Lines protocol = kLiveEnd;
  protocol.push_back("Event S ended protocol");
  const std::vector<std::pair<std::string, Lines>> cases = {
      {padded, {}},
      {padded.substr(0, 8) + " " + padded.substr(8), protocol},  // 4097 bytes
      {R"({"t":"hello"})", protocol},
      {R"({"t":"h"})", protocol},
      {R"(["hb"])", protocol},
      {R"({"t":"hb")", protocol},
      {R"({"t":"mouse","x":0,"y":0})", {}},  // control is not on
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& [text, expected] = cases[i];
    SCOPED_TRACE(text.substr(0, 40));
    // Sessions far enough apart for the dialog cap.
    const Instant when = at(i * 700s);
    if (!std::holds_alternative<Live>(core.phase())) start_view(when);
    EXPECT_EQ(describe(core.data(when, text)), expected);
  }
}

TEST_F(ViewTest, DeclinedControlSaysControl) {
  start_view(t0);
  ASSERT_EQ(grant_at(at(1s)), (Lines{"Ask"}));
  EXPECT_EQ(describe(core.refuse(at(2s), "no", false)), (Lines{"CloseAsk", "Event S declined control"}));
  EXPECT_TRUE(std::holds_alternative<ctl::None>(live().ctl));
}

TEST_F(ViewTest, ControlQuestionTimesOut) {
  start_view(t0);
  ASSERT_EQ(grant_at(at(1s)), (Lines{"Ask"}));
  for (int s = 5; s < 61; s += 5) core.data(at(s * 1s), R"({"t":"hb"})");
  EXPECT_TRUE(core.tick(at(60.9s)).empty());
  EXPECT_EQ(describe(core.tick(at(61s))), (Lines{"CloseAsk", "Event S declined timeout"}));
}

TEST_F(ViewTest, ControlEndsAtItsLimit) {
  start_view(t0);
  ASSERT_EQ(grant_at(at(1s), [](auto& p) { p.max = 30; }), (Lines{"Ask"}));
  core.approve(at(2s));
  core.data(at(30s), R"({"t":"hb"})");
  EXPECT_TRUE(core.tick(at(31.9s)).empty());
  EXPECT_EQ(describe(core.tick(at(32s))), (Lines{"StopInput", "Bar", "Log help: control limit reached"}));
  EXPECT_TRUE(std::holds_alternative<ctl::None>(live().ctl));
}

TEST_F(ViewTest, GrantRefusals) {
  start_view(t0);
  EXPECT_EQ(describe(core.grant(at(1s), json::Object{})), (Lines{"Log help: grant without a challenge"}));
  EXPECT_EQ(grant_at(at(1s), {}, &stranger), (Lines{"Log help: grant signature refused"}));
  // The stranger's grant left the challenge open until it lapses.
  EXPECT_TRUE(std::holds_alternative<ctl::Challenge>(live().ctl));
  EXPECT_EQ(describe(core.grant(at(61s), json::Object{})), (Lines{"Log help: grant after the challenge expired"}));
  core.data(at(61s), R"({"t":"hb"})");
  core.tick(at(61s));
  EXPECT_EQ(grant_at(at(62s), [](auto& p) { p.fp = "00" + kFp.substr(2); }), (Lines{"Log help: grant refused (fp)"}));
  EXPECT_EQ(grant_at(at(62s), [](auto& p) { p.uid = "u2"; }), (Lines{"Log help: grant refused (uid)"}));
  EXPECT_EQ(grant_at(at(62s), [](auto& p) { p.max = 0; }), (Lines{"Log help: grant refused (max)"}));
  core.finish("ended", "test");
  EXPECT_EQ(describe(core.grant(at(63s), json::Object{})), (Lines{"Log help: grant without a view"}));
}

TEST_F(ViewTest, SupporterSilenceAndSessionLimit) {
  start_view(t0, 30);
  EXPECT_TRUE(core.tick(at(9.9s)).empty());
  Lines silent = kLiveEnd;
  silent.push_back("Event S ended heartbeat");
  EXPECT_EQ(describe(core.tick(at(10s))), silent);

  start_view(at(100s), 30);
  for (int s = 105; s < 130; s += 5) core.data(at(s * 1s), R"({"t":"hb"})");
  EXPECT_TRUE(core.tick(at(129.9s)).empty());
  EXPECT_EQ(describe(core.tick(at(130s))).back(), "Event S ended limit");
}

TEST_F(ViewTest, FinishWhileControlIsAsked) {
  start_view(t0);
  ASSERT_EQ(grant_at(at(1s)), (Lines{"Ask"}));
  EXPECT_EQ(describe(core.finish("failed", "bar")),
            (Lines{"StopMedia", "StopInput", "CloseBar", "CloseAsk", "Event S failed bar"}));
}

}  // namespace
}  // namespace help_session::testing
