// Fingerprint and device id forms, and which signed payloads a session takes.
#include <string>
#include <vector>

#include "session.hpp"

namespace help_session::testing {
namespace {

TEST(FingerprintForm, GroupsOfTwoHexDigits) {
  const std::string upper = kFp;
  std::string lower = kFp;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::vector<std::pair<std::string, bool>> cases = {
      {upper, true},
      {lower, true},
      {upper.substr(3), false},          // 31 groups
      {upper + ":AB", false},            // 33 groups
      {"A:" + upper.substr(3), false},   // a group of one digit
      {upper + ":", false},              // trailing ":"
      {"GG" + upper.substr(2), false},
      {"", false},
  };
  for (const auto& [fp, ok] : cases) EXPECT_EQ(fp_ok(fp), ok) << '"' << fp << '"';
}

TEST(DeviceId, Sha256InLowerCaseHex) {
  EXPECT_EQ(dev_of("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(dev_of(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

class CheckTest : public SessionTest {
 protected:
  std::string cn = std::string(43, 'c');

  void SetUp() override { core.heartbeat(t0, context(true), std::nullopt); }

  std::string outcome(Kind kind, const json::Value& message) const {
    const Checked checked = core.check(kind, message, kSid, cn);
    if (const auto* refused = std::get_if<Refused>(&checked)) return fmt::format("refused {}", refused->field);
    return std::holds_alternative<Ignored>(checked) ? "ignored" : "accepted";
  }
};

TEST_F(CheckTest, OutcomeTable) {
  auto fix = [&](auto change) {
    help_proto::Payload p = payload(Kind::Fix, cn);
    change(p);
    return p;
  };
  auto same = [](help_proto::Payload&) {};
  json::Object no_sig = fix_offer(fix(same));
  no_sig.set("sig", 5);
  json::Object message_sid_other = fix_offer(fix(same));
  message_sid_other.set("sid", kOtherSid);
  help_proto::Payload view_bad_fp = payload(Kind::View, cn);
  view_bad_fp.fp = kFp + ":00";

  const std::vector<std::tuple<std::string, Kind, json::Value, std::string>> cases = {
      {"accepted", Kind::Fix, fix_offer(fix(same)), "accepted"},
      {"signature not a string", Kind::Fix, no_sig, "ignored"},
      {"signed by a stranger", Kind::Fix, fix_offer(fix(same), &stranger), "ignored"},
      {"another nonce", Kind::Fix, fix_offer(fix([](auto& p) { p.cn = std::string(43, 'x'); })), "ignored"},
      {"payload for another session", Kind::Fix, fix_offer(fix([](auto& p) { p.sid = kOtherSid; })), "refused sid"},
      {"message for another session", Kind::Fix, message_sid_other, "refused sid"},
      {"another user", Kind::Fix, fix_offer(fix([](auto& p) { p.uid = "u2"; })), "refused uid"},
      {"another device", Kind::Fix, fix_offer(fix([](auto& p) { p.dev = dev_of("other"); })), "refused dev"},
      {"fix with a fingerprint", Kind::Fix, fix_offer(fix([](auto& p) { p.fp = kFp; })), "refused fp"},
      {"view with a good fingerprint", Kind::View, view_offer(payload(Kind::View, cn)), "accepted"},
      {"view with a bad fingerprint", Kind::View, view_offer(view_bad_fp), "refused fp"},
      {"view payload checked as control", Kind::Control, view_offer(payload(Kind::View, cn)), "ignored"},
  };
  for (const auto& [name, kind, message, expected] : cases) EXPECT_EQ(outcome(kind, message), expected) << name;
}

TEST_F(CheckTest, UnknownUserOrDeviceRefuses) {
  Ctx ctx = context();
  ctx.uid.reset();
  core.heartbeat(t0, ctx, std::nullopt);
  // The heartbeat ended nothing (no session); the context is replaced all the same.
  EXPECT_EQ(outcome(Kind::Fix, fix_offer(payload(Kind::Fix, cn))), "refused uid");
  ctx = context();
  ctx.dev.reset();
  core.heartbeat(t0, ctx, std::nullopt);
  EXPECT_EQ(outcome(Kind::Fix, fix_offer(payload(Kind::Fix, cn))), "refused dev");
}

}  // namespace
}  // namespace help_session::testing
