// The support chat and the support report as the page meets them in the
// running studio, signed in through a Secret Service of its own (the test
// runs under tests/with_keyring.sh of the token store), against a loopback
// web service: a text and a real-size photo sent, the history read, the
// photo's picture fetched back from the maker's site, the unread count
// heard, and the report of an open chat carrying the page's error scrubbed.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>

#include "base/base64.hpp"
#include "json/json.hpp"
#include "web_studio.hpp"

namespace {

using namespace app_test;

// The page draws a 1080 x 1920 portrait and sends it as a JPEG, then fetches
// the picture of the history's photo message and compares it with its own bytes.
constexpr const char* kScript = R"(
const rejected = (promise) => promise.then((value) => ({ resolved: value }), (error) => ({ rejected: error.code ?? String(error) }));
const unread = new Promise((resolve) => zarnell.listen("support://unread", ({ payload }) => resolve(payload)));
const signedOut = await rejected(zarnell.invoke("support_history"));
await zarnell.invoke("auth_start", { email: "a@b.c" });

const canvas = document.createElement("canvas");
canvas.width = 1080;
canvas.height = 1920;
const ctx = canvas.getContext("2d");
const gradient = ctx.createLinearGradient(0, 0, 1080, 1920);
gradient.addColorStop(0, "#0a3d62");
gradient.addColorStop(1, "#f8c291");
ctx.fillStyle = gradient;
ctx.fillRect(0, 0, 1080, 1920);
ctx.fillStyle = "#ffffff";
ctx.font = "120px sans-serif";
ctx.fillText("stuck here", 120, 960);
const jpeg = new Uint8Array(await (await new Promise((resolve) => canvas.toBlob(resolve, "image/jpeg", 0.9))).arrayBuffer());

const text = await zarnell.invoke("support_send", { content: "  the camera is black  " });
// As the page sends it: the file the streamer picked.
const photo = await zarnell.invoke("support_send_photo", new File([jpeg], "stuck.jpg", { type: "image/jpeg" }));
const jsonPhoto = await rejected(zarnell.invoke("support_send_photo", { photo: "not bytes" }));
const history = await zarnell.invoke("support_history");
const fetched = new Uint8Array(await zarnell.invoke("support_image", { url: history.messages[1].image }));
const bitmap = await createImageBitmap(new Blob([fetched], { type: "image/jpeg" }));
const same = fetched.length === jpeg.length && fetched.every((byte, i) => byte === jpeg[i]);

await zarnell.invoke("app_log", { line: "error upload failed for streamer@example.com" });
await zarnell.invoke("support_state", { page: "library", activity: "idle", chatOpen: true });
return {
  signedOut, text, photo, jsonPhoto, history,
  picture: { same, width: bitmap.width, height: bitmap.height, bytes: fetched.length > 10000 },
  unread: await unread,
};
)";

constexpr const char* kPicture = "https://zarnell.app/api/chat/image/p-1080";

using SupportWeb = WebStudioTest;

TEST_F(SupportWeb, ThePageChatsWithSupportAndTheReportCarriesItsErrorScrubbed) {
  auto photo = std::make_shared<std::string>();
  auto photo_mutex = std::make_shared<std::mutex>();
  answer(fake, "/app/studio/v1/support/messages",
         R"({"message":{"id":"m1","type":"text","content":"the camera is black","senderRole":"client",)"
         R"("dateCreated":"2026-12-18T06:00:00Z"}})");
  fake.route("api.zarnell.app", "/app/studio/v1/support/image",
             [photo, photo_mutex](const httplib::Request& request, httplib::Response& response) {
               const auto body = json::parse(request.body);
               const auto* image = body ? body->if_object()->find("image") : nullptr;
               const auto bytes = image && image->if_string() ? base::base64_decode(image->if_string()->view())
                                                              : std::nullopt;
               if (!bytes) {
                 response.status = 400;
                 return;
               }
               std::lock_guard lock(*photo_mutex);
               photo->assign(bytes->begin(), bytes->end());
               response.set_content(
                   std::string(R"({"message":{"id":"m2","type":"image","imageUrl":")") + kPicture +
                       R"(","senderRole":"client"}})",
                   "application/json");
             });
  answer(fake, "/app/studio/v1/support",
         std::string(R"({"messages":[{"id":"m1","content":"the camera is black","senderRole":"client"},)") +
             R"({"id":"m2","type":"image","imageUrl":")" + kPicture + R"(","senderRole":"client"},)" +
             R"({"id":"m3","content":"Thanks, looking now","senderRole":"agent"}],"unread":1})");
  answer(fake, "/app/studio/v1/support/unread", R"({"unread":2})");
  answer(fake, "/app/studio/v1/support/state", "{}");
  fake.route("zarnell.app", "/api/chat/image/p-1080",
             [photo, photo_mutex](const httplib::Request&, httplib::Response& response) {
               std::lock_guard lock(*photo_mutex);
               response.set_content(*photo, "image/jpeg");
             });

  Studio studio("support-web");
  // The unread count is heard at the watcher's first poll, asked for sooner than a real studio asks.
  start_with_service(studio, std::nullopt, {"ZZ_TEST_SUPPORT_POLL_MS=200"});
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  const auto page_answer = studio.run_page_script(kScript);
  ASSERT_TRUE(page_answer) << studio.log_text();

  const std::string sent_text =
      R"({"id":"m1","mine":true,"text":"the camera is black","at":"2026-12-18T06:00:00Z","image":null})";
  const std::string picture = std::string(R"({"id":"m2","mine":true,"text":"","at":"","image":")") + kPicture + R"("})";
  EXPECT_EQ(sorted(*page_answer),
            sorted(R"({"signedOut":{"rejected":"signed_out"},"text":)" + sent_text + R"(,"photo":)" + picture +
                   R"(,"jsonPhoto":{"rejected":"bad_file"},"history":{"messages":[{"id":"m1","mine":true,"text":"the camera is black","at":"","image":null},)" +
                   picture + R"(,{"id":"m3","mine":false,"text":"Thanks, looking now","at":"","image":null}],"unread":1},)"
                   R"("picture":{"same":true,"width":1080,"height":1920,"bytes":true},"unread":2})"))
      << studio.log_text();
  {
    std::lock_guard lock(*photo_mutex);
    EXPECT_TRUE(photo->starts_with("\xFF\xD8\xFF")) << "the photo reached the service whole, as a JPEG";
  }

  // The sent text went out trimmed, with the client record.
  bool text_seen = false;
  for (const auto& seen : fake.seen())
    if (seen.target == "/app/studio/v1/support/messages")
      text_seen = seen.body ==
                  R"({"content":"the camera is black","client":{"platform":"studio-linux","appVersion":"0.1.0","os":"linux"}})";
  EXPECT_TRUE(text_seen);

  // The open chat brings a report forward; it carries the page's error line with the address replaced.
  const std::string scrubbed = "page window=main error upload failed for <email>";
  const auto open_report = [&] {
    for (const auto& seen : fake.seen()) {
      if (seen.target != "/app/studio/v1/support/state") continue;
      const auto body = json::parse(seen.body);
      if (!body) continue;
      const auto& report = *body->if_object();
      const auto* errors = report.find("errors")->if_array();
      if (*report.find("chatOpen")->if_bool() && *report.find("page")->if_string() == "library" && errors &&
          !errors->empty() && *errors->back().if_string() == scrubbed &&
          seen.headers.find("Authorization")->second == "Bearer tok")
        return true;
    }
    return false;
  };
  EXPECT_TRUE(wait_for(open_report, 20s)) << studio.log_text();

  // The report loop and the unread watcher end with the studio.
  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << studio.log_text();
}

}  // namespace
