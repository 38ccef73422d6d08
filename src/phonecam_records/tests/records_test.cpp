// The phone camera's records and rules: the cleaning of outgoing signalling
// messages, the id form, reading the service's answers, the poll's log line
// and the session start body.
#include <gtest/gtest.h>

#include <string>

#include "json/parse.hpp"
#include "json/read.hpp"
#include "json/write.hpp"
#include "json/write_record.hpp"
#include "phonecam_records/records.hpp"

namespace phonecam_records {
namespace {

json::Value parsed(std::string_view text) {
  // As the web API client keeps an answer: document order, repeats kept for the reader to refuse.
  return *json::parse(text, {json::KeyOrder::Document, json::DuplicateKeys::Keep});
}

std::string cleaned(std::string_view message) {
  const auto out = clean_msg(parsed(message));
  return out ? json::to_text(*out) : "refused";
}

std::string quoted(std::size_t count, std::string_view unit = "a") {
  std::string text = "\"";
  for (std::size_t i = 0; i < count; ++i) text += unit;
  return text + "\"";
}

TEST(CleanMsg, KeepsOnlyWhatTheTypeAllowsWithinItsLengths) {
  const std::string sdp16000 = quoted(16000), sdp16001 = quoted(16001);
  const struct {
    std::string message, want;
  } cases[] = {
      {R"({"type":"ice","candidate":""})", R"({"type":"ice","candidate":""})"},
      {R"({"type":"ice","candidate":"c","sdpMid":null,"sdpMLineIndex":null})", R"({"type":"ice","candidate":"c"})"},
      {R"({"type":"ice","candidate":"c","sdpMLineIndex":9})", R"({"type":"ice","candidate":"c","sdpMLineIndex":9})"},
      {R"({"type":"ice","candidate":"c","sdpMLineIndex":10})", "refused"},
      {R"({"type":"ice","candidate":"c","sdpMLineIndex":-1})", "refused"},
      {R"({"type":"ice","candidate":"c","sdpMLineIndex":1.5})", "refused"},
      {R"({"type":"ice","candidate":"c","sdpMLineIndex":"1"})", "refused"},
      {R"({"type":"ice"})", "refused"},
      {R"({"type":"ice","candidate":null})", "refused"},
      {R"({"type":"offer","sdp":)" + sdp16000 + "}", R"({"type":"offer","sdp":)" + sdp16000 + "}"},
      {R"({"type":"answer","sdp":)" + sdp16001 + "}", "refused"},
      {R"({"type":"offer","sdp":3})", "refused"},
      {R"({"type":"ice","candidate":)" + quoted(1024) + "}", R"({"type":"ice","candidate":)" + quoted(1024) + "}"},
      {R"({"type":"ice","candidate":)" + quoted(1025) + "}", "refused"},
      {R"({"type":"ice","candidate":"c","sdpMid":)" + quoted(16) + "}",
       R"({"type":"ice","candidate":"c","sdpMid":)" + quoted(16) + "}"},
      {R"({"type":"ice","candidate":"c","sdpMid":)" + quoted(17) + "}", "refused"},
      // Characters, not bytes: sixteen three-byte characters pass, seventeen do not.
      {R"({"type":"ice","candidate":"c","sdpMid":)" + quoted(16, "€") + "}",
       R"({"type":"ice","candidate":"c","sdpMid":)" + quoted(16, "€") + "}"},
      {R"({"type":"ice","candidate":"c","sdpMid":)" + quoted(17, "€") + "}", "refused"},
      {R"({"type":"ice","candidate":)" + quoted(1024, "é") + "}", R"({"type":"ice","candidate":)" + quoted(1024, "é") + "}"},
      {R"({"type":"OFFER","sdp":"s"})", "refused"},
      {R"({"type":"close"})", "refused"},
      {R"({"sdp":"s"})", "refused"},
      {R"({"type":null})", "refused"},
      {R"({"type":"offeroffer","sdp":"s"})", "refused"},
      {R"({"type":1})", "refused"},
      {R"("bye")", "refused"},
      {R"({"type":"bye","sdp":"s","foo":1})", R"({"type":"bye"})"},
      // The output's order is the rules', not the message's.
      {R"({"sdpMLineIndex":0,"foo":1,"sdpMid":"0","candidate":"c","type":"ice"})",
       R"({"type":"ice","candidate":"c","sdpMid":"0","sdpMLineIndex":0})"},
      {R"({"sdp":"s","type":"answer","foo":"bar"})", R"({"type":"answer","sdp":"s"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(cleaned(c.message), c.want) << c.message.substr(0, 80);
}

TEST(ValidSession, ThirtyTwoLowerCaseHexCharacters) {
  const std::string good = "0123456789abcdef0123456789abcdef";
  EXPECT_TRUE(valid_session(good));
  EXPECT_FALSE(valid_session(good.substr(1)));
  EXPECT_FALSE(valid_session(good + "0"));
  EXPECT_FALSE(valid_session("0123456789ABCDEF0123456789abcdef"));
  EXPECT_FALSE(valid_session("0123456789abcdeg0123456789abcdef"));
  EXPECT_FALSE(valid_session(""));
}

template <typename T>
std::string round_trip(std::string_view text) {
  const auto record = json::read<T>(parsed(text));
  return record ? json::write(*record) : "error";
}

TEST(Records, ReadAsTheServiceSendsThemAndWriteInTheirOwnOrder) {
  const struct {
    std::string (*read)(std::string_view);
    std::string answer, want;
  } cases[] = {
      // Unknown keys skipped; the local fields are never taken from the service.
      {round_trip<Session>,
       R"({"iceServers":[{"urls":"stun:x"}],"joinUrl":"j","native":true,"frameUrl":"f","sessionId":"s",)"
       R"("expiresAt":2,"serverNow":1,"extra":0})",
       R"({"sessionId":"s","joinUrl":"j","expiresAt":2,"serverNow":1,"iceServers":[{"urls":"stun:x"}],"native":false})"},
      {round_trip<Session>, R"(["s","j",2,1,[]])",
       R"({"sessionId":"s","joinUrl":"j","expiresAt":2,"serverNow":1,"iceServers":[],"native":false})"},
      {round_trip<Session>, R"({"sessionId":"s","joinUrl":"j","expiresAt":2,"serverNow":1})", "error"},
      {round_trip<Code>, R"(["s","j",2,1])", R"({"sessionId":"s","joinUrl":"j","expiresAt":2,"serverNow":1})"},
      {round_trip<Code>, R"({"sessionId":"s","joinUrl":"j","expiresAt":-2,"serverNow":1})", "error"},
      {round_trip<Code>, R"({"sessionId":"s","joinUrl":"j","expiresAt":2.5,"serverNow":1})", "error"},
      {round_trip<Code>, R"({"sessionId":"s","joinUrl":"j","expiresAt":"2","serverNow":1})", "error"},
      {round_trip<Code>, R"({"sessionId":"s","sessionId":"t","joinUrl":"j","expiresAt":2,"serverNow":1})", "error"},
      {round_trip<Poll>, R"({"seq":4,"state":"waiting","serverNow":9})",
       R"({"seq":4,"msgs":[],"state":"waiting","serverNow":9,"phone":null})"},
      {round_trip<Poll>, R"({"seq":4,"state":"waiting","serverNow":9,"phone":null})",
       R"({"seq":4,"msgs":[],"state":"waiting","serverNow":9,"phone":null})"},
      {round_trip<Poll>,
       R"({"phone":{"pairingId":"p"},"msgs":[{"msg":{"type":"offer","x":[1]},"seq":5},[6,null]],"seq":6,)"
       R"("state":"joined","serverNow":9})",
       R"({"seq":6,"msgs":[{"seq":5,"msg":{"type":"offer","x":[1]}},{"seq":6,"msg":null}],"state":"joined",)"
       R"("serverNow":9,"phone":{"pairingId":"p","label":"","epoch":0}})"},
      {round_trip<Poll>, R"({"seq":4,"msgs":[{"seq":-1,"msg":{}}],"state":"waiting","serverNow":9})", "error"},
      {round_trip<PhoneLink>, R"(["p","Pixel",3])", R"({"pairingId":"p","label":"Pixel","epoch":3})"},
      {round_trip<Pairing>, R"({"pairingId":"p","seen":7})",
       R"({"pairingId":"p","label":"","lastSeenAt":7,"connected":false})"},
      {round_trip<Pairing>, R"({"pairingId":"p","lastSeenAt":7,"connected":true})",
       R"({"pairingId":"p","label":"","lastSeenAt":7,"connected":true})"},
      {round_trip<Pairing>, R"({"pairingId":"p","seen":7,"lastSeenAt":7})", "error"},
      {round_trip<Pairings>, R"({"pairings":[{"pairingId":"p"},{"label":"no id"}]})", "error"},
      {round_trip<Pairings>, R"({})", "error"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(c.answer), c.want) << c.answer;
}

TEST(Records, TheFrameAddressIsWrittenOnlyWhenSet) {
  Session session;
  session.frameUrl = "http://127.0.0.1:1/frame?t=x";
  session.native = true;
  EXPECT_EQ(json::write(session),
            R"({"sessionId":"","joinUrl":"","expiresAt":0,"serverNow":0,"iceServers":[],)"
            R"("frameUrl":"http://127.0.0.1:1/frame?t=x","native":true})");
}

TEST(PollNote, ALineWhenTheStateChangesOrMessagesCame) {
  const auto poll = [](std::string_view text) { return *json::read<Poll>(parsed(text)); };
  const struct {
    std::string last, poll;
    std::optional<std::string> want;
  } cases[] = {
      {"waiting", R"({"seq":1,"state":"waiting","serverNow":1})", std::nullopt},
      {"", R"({"seq":1,"state":"waiting","serverNow":1})", "phonecam poll state=waiting phone=false msgs=[]"},
      {"waiting", R"({"seq":1,"state":"waiting","serverNow":1,"msgs":[{"seq":1,"msg":{"type":"ice"}}]})",
       "phonecam poll state=waiting phone=false msgs=[ice]"},
      {"waiting",
       R"({"seq":1,"state":"joined","serverNow":1,"phone":{"pairingId":"p"},)"
       R"("msgs":[{"seq":1,"msg":{"type":"offer"}},{"seq":2,"msg":{"type":3}},{"seq":3,"msg":"bye"}]})",
       "phonecam poll state=joined phone=true msgs=[offer,?,?]"},
  };
  for (const auto& c : cases) EXPECT_EQ(poll_note(c.last, poll(c.poll)), c.want) << c.poll;
}

TEST(StartBody, LaneAndSecondOnlyWhenTheyMatter) {
  EXPECT_EQ(json::to_text(start_body(0, false)), "{}");
  EXPECT_EQ(json::to_text(start_body(2, true)), R"({"lane":2,"second":true})");
  EXPECT_EQ(json::to_text(start_body(3, false)), R"({"lane":3})");
  EXPECT_EQ(json::to_text(start_body(0, true)), R"({"second":true})");
}

}  // namespace
}  // namespace phonecam_records