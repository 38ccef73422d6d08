// The admin screens as the page meets them in the running studio, signed in
// as an administrator through a Secret Service of its own (the test runs
// under tests/with_keyring.sh of the token store), against a loopback web
// service: every user's videos listed with their posters, one given to a
// user, a user found and their photo shown, and a 95 MiB video with a
// 1080 x 1920 still uploaded and given away, reaching the service byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "base/base64.hpp"
#include "json/json.hpp"
#include "json/path.hpp"
#include "web_studio.hpp"

namespace {

using namespace app_test;

// 95 * 1024 * 1024. It must equal videoBytes in the page script, because the expected upload is
// rebuilt from this number.
constexpr std::size_t kVideoBytes = 99614720;

// The video part's bytes follow a formula both sides know; the still is a
// real-size PNG the page draws and hands back in Base64.
constexpr const char* kScript = R"(
const rejected = (promise) => promise.then((value) => ({ resolved: value }), (error) => ({ rejected: error.code ?? String(error) }));
await zarnell.invoke("auth_start", { email: "a@b.c" });
const listed = await zarnell.invoke("admin_videos", {});
const unlisted = await rejected(zarnell.invoke("admin_assign", { jobId: "v9", userId: "u7" }));
const given = await zarnell.invoke("admin_assign", { jobId: "v1", userId: "u7" });
const users = await zarnell.invoke("admin_users", { q: "  ann " });
const avatar = await zarnell.invoke("admin_avatar", { url: users[0].avatarUrl });

const canvas = document.createElement("canvas");
canvas.width = 1080;
canvas.height = 1920;
const ctx = canvas.getContext("2d");
const gradient = ctx.createLinearGradient(0, 0, 1080, 1920);
gradient.addColorStop(0, "#1e3799");
gradient.addColorStop(1, "#e58e26");
ctx.fillStyle = gradient;
ctx.fillRect(0, 0, 1080, 1920);
const still = new Uint8Array(await (await new Promise((resolve) => canvas.toBlob(resolve, "image/png"))).arrayBuffer());
const videoBytes = 99614720;
const video = new Uint8Array(videoBytes);
for (let i = 0; i < videoBytes; ++i) video[i] = (i * 31 + (i >>> 8)) & 255;
// As the upload page sends it: the chosen file and its still in one blob.
const body = new Blob([new File([video], "clip.mp4", { type: "video/mp4" }), still]);
const headers = { "x-still": String(still.length), "x-kind": "clip", "x-aspect": "9:16", "x-title": "My+clip%21", "x-user": "u7" };
const uploaded = await zarnell.invoke("admin_upload", body, { headers });
const jsonUpload = await rejected(zarnell.invoke("admin_upload", { "x-still": "1" }));
let stillText = "";
for (let i = 0; i < still.length; i += 8192) stillText += String.fromCharCode(...still.subarray(i, i + 8192));
return { listed, unlisted, given, users, avatar, uploaded, jsonUpload, still: btoa(stillText) };
)";

// Gives a member as JSON text, so a string keeps its quotes and a null reads as "null". A missing
// key or a value that is no object gives an empty text, which fails the comparison instead of
// ending the test.
std::string member(const json::Value& value, std::string_view key) {
  const json::Object* object = value.if_object();
  const json::Value* found = object ? object->find(key) : nullptr;
  return found ? json::to_text(*found) : std::string();
}

using AdminWeb = WebStudioTest;

TEST_F(AdminWeb, AnAdministratorListsGivesFindsAndUploads) {
  answer(fake, "/app/znq/v1/me", R"({"account":{"email":"a@b.c","isAdmin":true,"upload":true}})");
  // Fields such as style, createdAt and sound are left out here on purpose of the check: the
  // listing expected below shows the defaults the page gets for them.
  answer(fake, "/app/studio/v1/admin/videos",
         R"({"videos":[{"id":"v1","status":"ready","resultUrl":"https://media.zarnell.app/v1.mp4",)"
         R"("stillUrl":"https://media.zarnell.app/v1.webp","creator":{"id":"c1","displayName":"Cy"},)"
         R"("assignedTo":[{"label":"Bo","pending":false}]}],"nextCursor":null,"truncated":true})");
  answer(fake, "/app/studio/v1/admin/assign", R"({"ok":true})");
  answer(fake, "/app/studio/v1/admin/users",
         R"({"users":[{"id":"u7","name":"Ann","avatarUrl":"https://p16.tiktokcdn.com/ann.png"}]})");
  answer(fake, "/app/studio/v1/admin/upload", R"({"jobId":"up1"})");
  fake.route("media.zarnell.app", "/v1.webp", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("RIFF\x04\0\0\0WEBP", "image/webp");
  });
  // The eight bytes of the PNG signature and three more are enough, as the avatar is compared as
  // bytes and never drawn.
  const std::string photo = std::string("\x89PNG\r\n\x1a\n", 8) + "ann";
  fake.route("p16.tiktokcdn.com", "/ann.png", [photo](const httplib::Request&, httplib::Response& response) {
    response.set_content(photo, "image/png");
  });

  Studio studio("admin-web");
  // The routes are set before the studio starts, so its first requests already find their answers.
  start_with_service(studio);
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  const auto page_answer = studio.run_page_script(kScript);
  ASSERT_TRUE(page_answer) << studio.log_text();
  const auto answer = json::parse(*page_answer, json::kSortedTree);
  // The answer carries the whole still in Base64, so a failure prints just its beginning.
  ASSERT_TRUE(answer) << page_answer->substr(0, 2000);

  const fs::path admin_clips = studio.data_dir() / "clips" / "admin";
  // Written as JSON text first, so that the path is quoted and escaped when it is joined into the
  // expected listing.
  const std::string poster = json::to_text(json::Value((admin_clips / "v1.still.webp").string()));
  EXPECT_EQ(member(*answer, "listed"),
            sorted(R"({"items":[{"id":"v1","status":"ready","resultUrl":"https://media.zarnell.app/v1.mp4",)"
                   R"("stillUrl":"https://media.zarnell.app/v1.webp","style":"","createdAt":0,"creditType":"","sample":false,)"
                   R"("sound":false,"localPath":null,"posterPath":)" + poster +
                   R"(,"creator":{"id":"c1","tiktokUsername":null,"displayName":"Cy","avatarUrl":null},)"
                   R"("assignedTo":[{"label":"Bo","pending":false}]}],"nextCursor":null,"truncated":true})"));
  // v9 is not in the listing. Had its request reached the service, the check of the assign bodies
  // below would fail too.
  EXPECT_EQ(member(*answer, "unlisted"), R"({"rejected":"not_found"})");
  EXPECT_EQ(member(*answer, "given"), R"({"ok":true})");
  EXPECT_EQ(member(*answer, "users"),
            sorted(R"([{"id":"u7","email":null,"name":"Ann","tiktokUsername":null,)"
                   R"("avatarUrl":"https://p16.tiktokcdn.com/ann.png"}])"));
  // Eleven bytes make sixteen Base64 characters, the last one padding.
  EXPECT_EQ(member(*answer, "avatar"), R"("data:image/png;base64,iVBORw0KGgphbm4=")");
  // Compared without sorted(), so its keys must stay written in sorted order.
  EXPECT_EQ(member(*answer, "uploaded"), R"({"assign":{"ok":true},"jobId":"up1"})");
  // A JSON object in place of a binary body is refused; the count of uploads below shows that it
  // was never sent on.
  EXPECT_EQ(member(*answer, "jsonUpload"), R"({"rejected":"bad_file"})");

  const auto still_text = json::find(*answer, {"still"});
  ASSERT_TRUE(still_text && still_text->if_string());
  // The still is taken from the page's answer, since the PNG's exact bytes depend on the engine
  // that encoded it.
  const auto still = base::base64_decode(*still_text->if_string());
  ASSERT_TRUE(still);
  std::string expected(kVideoBytes, '\0');
  // Byte 1 is 31 and byte 256 is (7936 + 1) & 255 = 1. The shifted term makes neighbouring blocks
  // of 256 bytes differ, so a lost or swapped block shows. In the page i * 31 passes 3 billion,
  // which a JavaScript number still holds exactly, so both sides agree.
  for (std::size_t i = 0; i < kVideoBytes; ++i) expected[i] = static_cast<char>((i * 31 + (i >> 8)) & 255);
  // The still follows the video, in the order of the page's blob.
  expected.append(still->begin(), still->end());

  // Also tells the loop which assignment to expect: v1 while it is 0, and up1 once the upload has
  // been seen. The check therefore covers the order of the requests as well.
  std::size_t uploads = 0;
  for (const auto& seen : fake.seen()) {
    if (seen.target.starts_with("/app/studio/v1/admin/users")) {
      // The page asked for "  ann ", so the spaces must be gone by now.
      EXPECT_EQ(seen.target, "/app/studio/v1/admin/users?q=ann");
    }
    if (seen.target.starts_with("/app/studio/v1/admin/assign")) {
      EXPECT_EQ(seen.body, R"({"jobId":)" + std::string(uploads ? R"("up1")" : R"("v1")") + R"(,"userId":"u7"})");
    }
    if (!seen.target.starts_with("/app/studio/v1/admin/upload")) continue;
    ++uploads;
    // The colon of 9:16 is escaped, while the title, already encoded by the page, must pass
    // unchanged: a second encoding would turn %21 into %2521. The user is absent here, as the
    // upload is given away by a separate assign request.
    EXPECT_EQ(seen.target, "/app/studio/v1/admin/upload?kind=clip&aspect=9%3A16&stillBytes=" +
                               std::to_string(still->size()) + "&title=My+clip%21");
    EXPECT_EQ(seen.headers.find("Content-Type")->second, "application/octet-stream");
    EXPECT_EQ(seen.body.size(), expected.size());
    // A plain truth check, because EXPECT_EQ would print both 95 MiB bodies on a mismatch; the
    // size check before it gives a readable hint.
    EXPECT_TRUE(seen.body == expected);
  }
  EXPECT_EQ(uploads, 1u);
  // Guards against an empty or tiny still, with which the byte comparison would prove little.
  EXPECT_GT(still->size(), 1000u);

  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  // The studio must end by itself with code 0; death by a signal fails WIFEXITED.
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
