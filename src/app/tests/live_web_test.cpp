// The live commands as the page meets them in the running studio, signed in
// through a Secret Service of its own (the test runs under
// tests/with_keyring.sh of the token store), against a loopback web service:
// gift records with a real-size 1080 x 1920 icon fetched into the clips
// folder, a chatter's photo as a "data:" URL and one whose link leads off the
// picture hosts refused, a handle's live status, a gifter, a clip asked for a
// gifter and the live socket.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "json/json.hpp"
#include "json/path.hpp"
#include "test_support/png_file.hpp"
#include "web_studio.hpp"

namespace {

using namespace app_test;

// `rejected` turns a refusal into an ordinary value, either the error's code or its text, so an
// expected failure does not end the script. Calls without it must succeed. Signing in comes first,
// and each call is awaited before the next, which gives the requests the fixed order that the list
// at the end of the test compares.
constexpr const char* kScript = R"(
const rejected = (promise) => promise.then((value) => ({ resolved: value }), (error) => ({ rejected: error.code ?? String(error) }));
await zarnell.invoke("auth_start", { email: "a@b.c" });
const gifts = await zarnell.invoke("live_gifts", { ids: [5655, 7934] });
const avatar = await zarnell.invoke("live_avatar", { url: "https://p16.tiktokcdn.com/fan.png" });
const moved = await rejected(zarnell.invoke("live_avatar", { url: "https://p16.tiktokcdn.com/moved.png" }));
const status = await zarnell.invoke("live_status", { uniqueId: "@dj.x" });
const gifter = await zarnell.invoke("live_gifter", { tiktokUserId: "77", uniqueId: "fan" });
const queued = await zarnell.invoke("live_generate", { request: {
  tiktokUserId: "77", uniqueId: "fan", nickname: " Fan ", avatarUrl: "https://p16.tiktokcdn.com/fan.png" } });
const socket = await zarnell.invoke("live_connect", {});
const badUser = await rejected(zarnell.invoke("live_gifter", { tiktokUserId: "7&x=1" }));
return { gifts, avatar, moved, status, gifter, queued, socket, badUser };
)";

// An absent key gives empty text, which no JSON value is written as, so it cannot pass for null or
// for an empty string, whose text is two quote marks.
std::string member(const json::Value& value, std::string_view key) {
  const auto found = json::find(value, {std::string(key)});
  return found ? json::to_text(*found) : std::string();
}

// A 1080 x 1920 RGB picture, a gradient so that it does not compress away.
std::string portrait_png() {
  constexpr std::uint32_t kWidth = 1080, kHeight = 1920;
  std::vector<std::uint8_t> rows(std::size_t{kWidth} * kHeight * 3);
  // The product alone repeats every 256 bytes; the shifted term changes every 2048, so the repeats
  // differ down the picture. Byte 0 is 0, while byte 2048 is 14336 ^ 7 steps of nothing but the
  // shift: 14336 ends in a zero byte, and 2048 >> 11 is 1, which gives 1.
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 11));
  const auto bytes = test_support::encode_png(test_support::PngPicture(kWidth, kHeight, PNG_COLOR_TYPE_RGB, 8, std::move(rows)));
  return std::string(bytes.begin(), bytes.end());
}

// Binary mode and no formatting keep every byte for the comparison with the icon served. A file
// that cannot be opened reads as empty.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

using LiveWeb = WebStudioTest;

TEST_F(LiveWeb, ThePageReadsGiftsPhotosStatusAndGiftersAndAsksForClips) {
  answer(fake, "/app/znq/v1/me", R"({"account":{"email":"a@b.c"}})");
  // The second gift has no icon link, so one answer covers both cases: an icon that is fetched to
  // a file, and null for both the link and the path.
  answer(fake, "/app/studio/v1/live/gifts",
         R"({"gifts":[{"id":5655,"name":"Rose","iconUrl":"https://media.zarnell.app/rose.png","diamonds":1},)"
         R"({"id":7934,"name":"Lion","diamonds":29999}]})");
  answer(fake, "/app/studio/v1/live/status", R"({"uniqueId":"dj.x","isLive":true,"roomId":"r1"})");
  answer(fake, "/app/studio/v1/live/gifter",
         R"({"gifter":{"tiktokUserId":"77","uniqueId":"fan","jobId":"j9","status":"ready","matchedBy":"id"}})");
  // `reused` and `matchedBy` are left out here on purpose of the check below, where the page still
  // gets them, as false and null.
  answer(fake, "/app/studio/v1/live/generate", R"({"id":"q1","status":"queued"})");
  answer(fake, "/app/studio/v1/live/connect",
         R"({"uniqueId":"dj","url":"wss://api.zarnell.app/live/s1","expiresAt":20,"serverNow":10})");
  const std::string icon = portrait_png();
  fake.route("media.zarnell.app", "/rose.png", [icon](const httplib::Request&, httplib::Response& response) {
    response.set_content(icon, "image/png");
  });
  // Eight bytes of PNG signature and three of text, 11 in all, make the 16 base64 characters
  // expected below. Nothing after the signature is a picture, so the photo has to pass without
  // being decoded.
  const std::string photo = std::string("\x89PNG\r\n\x1a\n", 8) + "fan";
  fake.route("p16.tiktokcdn.com", "/fan.png", [photo](const httplib::Request&, httplib::Response& response) {
    response.set_content(photo, "image/png");
  });
  // The link itself is on a picture host and just its redirect leads away, so the refusal has to
  // come from looking at where the redirect goes.
  fake.route("p16.tiktokcdn.com", "/moved.png", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("https://pictures.example/fan.png");
  });

  Studio studio("live-web");
  start_with_service(studio);
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  const auto page_answer = studio.run_page_script(kScript);
  ASSERT_TRUE(page_answer) << studio.log_text();
  // From here on this name hides the helper that sets the service's answers, so further routes
  // belong above. Parsing into a sorted tree lets the members compare equal to text passed through
  // `sorted`.
  const auto answer = json::parse(*page_answer, json::kSortedTree);
  ASSERT_TRUE(answer) << page_answer->substr(0, 2000);

  const fs::path icon_file = studio.data_dir() / "clips" / "gift-5655.icon";
  // The path goes through the JSON writer so that characters needing an escape are written as in
  // the page's answer.
  EXPECT_EQ(member(*answer, "gifts"),
            sorted(R"([{"id":5655,"name":"Rose","iconUrl":"https://media.zarnell.app/rose.png","diamonds":1,"iconPath":)" +
                   json::to_text(json::Value(icon_file.string())) +
                   R"(},{"id":7934,"name":"Lion","iconUrl":null,"diamonds":29999,"iconPath":null}])"));
  // A plain truth check, because a failed EXPECT_EQ would print both pictures, megabytes of
  // binary, into the log.
  EXPECT_TRUE(read(icon_file) == icon);
  EXPECT_EQ(member(*answer, "avatar"), R"("data:image/png;base64,iVBORw0KGgpmYW4=")");
  EXPECT_EQ(member(*answer, "moved"), R"({"rejected":"bad_request"})");
  EXPECT_EQ(member(*answer, "status"), sorted(R"({"uniqueId":"dj.x","isLive":true,"roomId":"r1"})"));
  EXPECT_EQ(member(*answer, "gifter"),
            sorted(R"({"tiktokUserId":"77","uniqueId":"fan","jobId":"j9","status":"ready","thumbnailUrl":null,"matchedBy":"id"})"));
  EXPECT_EQ(member(*answer, "queued"), sorted(R"({"id":"q1","status":"queued","reused":false,"matchedBy":null})"));
  EXPECT_EQ(member(*answer, "socket"),
            sorted(R"({"uniqueId":"dj","url":"wss://api.zarnell.app/live/s1","expiresAt":20,"serverNow":10,"linked":false})"));
  // Put into a query as it stands, this id would add a parameter `x`. The request list below holds
  // a single gifter call, so the refusal happens before anything is sent.
  EXPECT_EQ(member(*answer, "badUser"), R"({"rejected":"invalid_tiktok_user_id"})");

  // Requests for signing in and for pictures are left out by the path's prefix, while the host
  // check covers every request seen and shows that the redirect was not followed.
  std::vector<std::string> asked;
  for (const auto& seen : fake.seen()) {
    if (seen.target.starts_with("/app/studio/v1/live/")) asked.push_back(seen.method + " " + seen.target + " " + seen.body);
    EXPECT_NE(seen.host, "pictures.example");
  }
  // A request without a body ends in the separating space. The list also pins what is tidied
  // before sending: "@dj.x" loses its at sign and " Fan " its spaces.
  EXPECT_EQ(asked, (std::vector<std::string>{
                       "GET /app/studio/v1/live/gifts?ids=5655,7934 ",
                       "GET /app/studio/v1/live/status?uniqueId=dj.x ",
                       "GET /app/studio/v1/live/gifter?tiktokUserId=77&uniqueId=fan ",
                       R"(POST /app/studio/v1/live/generate {"tiktokUserId":"77","uniqueId":"fan","nickname":"Fan",)"
                       R"("avatarUrl":"https://p16.tiktokcdn.com/fan.png"})",
                       "POST /app/studio/v1/live/connect {}",
                   }));

  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  // The exit code means something only after a normal exit, so a studio killed by a signal fails
  // on the first half.
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
