// Podcast guests as the page meets them, in the running studio against a
// loopback web service: an invitation on lane 1 with the guest's name in its
// link, the guest listed with its invite counting down, its volume and
// on-air switch set, and its removal, which stops its session at the service.
#include <gtest/gtest.h>

#include <string>

#include "web_studio.hpp"

namespace {

using namespace app_test;
using namespace std::chrono_literals;

// The same id goes into the service's canned answer and into the DELETE target looked for at the
// end, so the two must stay equal.
const std::string kSession = "0123456789abcdef0123456789abcdef";
const std::string kSessions = "/app/studio/v1/phonecam/session";

// Gives a shared static default value when `value` is no object or lacks the key, so lookups can
// be nested without null checks and a missing field shows up as a failed expectation. Otherwise
// the reference points into `value`, which must outlive it.
const json::Value& at(const json::Value& value, std::string_view key) {
  static const json::Value none;
  const json::Object* object = value.if_object();
  const json::Value* found = object ? object->find(key) : nullptr;
  return found ? *found : none;
}

// Anything but a string becomes "", so a field of the wrong type fails its comparison instead of
// dereferencing null.
std::string text(const json::Value& value) {
  const json::String* s = value.if_string();
  return s ? std::string(std::string_view(*s)) : "";
}

class PodcastWebTest : public WebStudioTest {};

TEST_F(PodcastWebTest, InviteListSetAndRemoveAGuest) {
  // The invite's lifetime comes from these two numbers: 600000 - 1000 leaves 599000 ms, the upper
  // bound checked on the first countdown.
  answer(fake, kSessions,
         R"({"sessionId":")" + kSession +
             R"(","joinUrl":"https://zarnell.app/studio/cam#t=j","expiresAt":600000,"serverNow":1000,"iceServers":[]})");
  Studio studio("podcast-web");
  start_with_service(studio);
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();

  // The second list is asked for until the countdown moved; only a hang
  // outlasts the studio's wait for the answer.
  const auto ran = studio.run_page_script(R"(
const invite = await zarnell.invoke("podcast_invite", { name: "Zoë Ann" });
const first = await zarnell.invoke("podcast_guests", {});
let later = first;
while (later[0].expiresInMs === first[0].expiresInMs) later = await zarnell.invoke("podcast_guests", {});
const volume = await zarnell.invoke("podcast_set_volume", { guestId: invite.guestId, volume: 250 });
const live = await zarnell.invoke("podcast_set_live", { guestId: invite.guestId, live: false });
const host = await zarnell.invoke("podcast_set_volume", { guestId: "host", volume: 90 });
const set = await zarnell.invoke("podcast_guests", {});
const removed = await zarnell.invoke("podcast_remove", { guestId: invite.guestId });
const left = await zarnell.invoke("podcast_guests", {});
return { invite, first, later, volume, live, host, set, removed, left };
)");
  ASSERT_TRUE(ran) << studio.log_text();
  const auto got = json::parse(*ran);
  ASSERT_TRUE(got) << *ran;

  const json::Value& invite = at(*got, "invite");
  const std::string guest = text(at(invite, "guestId"));
  EXPECT_EQ(guest.size(), 32u) << *ran;
  // The service's link is kept and extended. The name is percent-encoded as UTF-8 bytes: "ë"
  // becomes %C3%AB and the space %20, not "+".
  EXPECT_EQ(text(at(invite, "joinUrl")), "https://zarnell.app/studio/cam#t=j&mic=1&guest=1&n=Zo%C3%AB%20Ann");
  EXPECT_EQ(json::to_text(at(invite, "lane")), "1");

  const auto first = at(*got, "first").if_array();
  const auto later = at(*got, "later").if_array();
  // Both sizes are checked before element 0 is read below.
  ASSERT_TRUE(first && first->size() == 1 && later && later->size() == 1) << *ran;
  EXPECT_EQ(text(at((*first)[0], "state")), "invited");
  EXPECT_EQ(text(at((*first)[0], "name")), "Zoë Ann");
  EXPECT_EQ(text(at((*first)[0], "cameraId")), "phone2");
  const auto left_first = at((*first)[0], "expiresInMs").if_unsigned();
  const auto left_later = at((*later)[0], "expiresInMs").if_unsigned();
  ASSERT_TRUE(left_first && left_later) << *ran;
  // The script's loop ends on any change of the value; this checks that it went down.
  EXPECT_LT(*left_later, *left_first);
  EXPECT_LE(*left_first, 599'000u);

  // The "host" id is accepted too, though the list read afterwards still holds just the one guest.
  for (const char* answered : {"volume", "live", "host", "removed"}) EXPECT_EQ(json::to_text(at(*got, answered)), "null");
  const auto set = at(*got, "set").if_array();
  ASSERT_TRUE(set && set->size() == 1) << *ran;
  // 250 was sent and 100 is read back: the volume is capped. The host's 90, set later, leaves the
  // guest's value alone.
  EXPECT_EQ(json::to_text(at((*set)[0], "volume")), "100");
  EXPECT_EQ(json::to_text(at((*set)[0], "live")), "false");
  EXPECT_EQ(json::to_text(at(*got, "left")), "[]");

  bool stopped = false;
  // Every recorded request is scanned, since others precede this one. Nothing waits here, so the
  // DELETE must have been recorded by the time the script answered.
  for (const auto& seen : fake.seen())
    stopped |= seen.method == "DELETE" && seen.target == kSessions + "?sessionId=" + kSession;
  EXPECT_TRUE(stopped);
  const std::string log = studio.log_text();
  // The newline ends the match right after the lane number, so "lane=10" would not pass.
  EXPECT_NE(log.find("podcast guest invited lane=1\n"), std::string::npos) << log;
  EXPECT_NE(log.find("podcast guest removed lane=1\n"), std::string::npos) << log;

  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  // An exit status means something only after a normal exit, so a studio ended by a signal fails
  // here too.
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
