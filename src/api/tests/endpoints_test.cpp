// Every studio endpoint against the fake web service: what each method sends
// (method, path and query, body bytes, token) and what the answer becomes, and
// the checks that refuse before anything is sent.
#include <gtest/gtest.h>

#include <functional>

#include "api/testing/fake_service.hpp"
#include "json/parse.hpp"
#include "shown.hpp"

namespace api {
namespace {

using testing::ServiceTest;
using testing::shown;
namespace asio = boost::asio;

// Turns a call with its own answer type into one that gives text, so that endpoints with different
// types fit the same table. Nothing is sent when the awaitable is made: Asio starts it when it is
// awaited, and that happens after the row's lambda has returned.
template <typename T>
asio::awaitable<std::string> shown_of(asio::awaitable<std::expected<T, ApiError>> call) {
  // An Asio awaitable can be moved but not copied, so it is handed over to co_await with
  // std::move. Success and error both come out as text through shown().
  co_return shown(co_await std::move(call));
}

using testing::kSession;
// Starts with the phone page and its "#t=", as a join link must for the answer to be accepted, so
// the phone camera rows fail for no reason of the link.
constexpr const char* kJoin = "https://zarnell.app/studio/cam#t=x";
// How a job is written when the answer gives just its id and status. Style, date, credit type and
// the two flags are filled with empty, 0 or false, while absent URLs and the title leave no key.
constexpr const char* kBareJob =
    R"({"id":"j1","status":"ready","style":"","createdAt":0,"creditType":"","sample":false,"sound":false})";
using testing::kBadResponse;
// Expected for a user id that is empty, has a leading blank, a letter or query text, or runs to 26
// digits. 25 digits still pass. The check comes before sending, so such text cannot reach the
// query string.
constexpr const char* kNoUserId = "error invalid_tiktok_user_id: This chatter has no TikTok user id.";
// Blanks and leading @ signs are removed before the length is judged, so "@a" has one letter and
// is refused while "@dj" is sent as "dj". For live_gifter a handle with nothing left, such as " @@
// ", counts as not given, but an empty handle is an error for live_connect.
constexpr const char* kBadHandle =
    "error invalid_handle: Enter a TikTok handle of 2 to 50 letters, digits, dots or underscores.";

// Gives 1 to count, the same numbers that joined(count) writes, so the gift rows can compare the
// ids passed in with the ids in the query. Zero gives an empty list, which live_gifts refuses just
// as it refuses 51.
std::vector<std::uint64_t> ids(std::size_t count) {
  std::vector<std::uint64_t> list(count);
  for (std::size_t i = 0; i < count; ++i) list[i] = i + 1;
  return list;
}

std::string joined(std::size_t count) {
  std::string text;
  // The comma goes before each number but the first, so joined(3) is "1,2,3" and no comma trails
  // at the end.
  for (std::size_t i = 1; i <= count; ++i) text += (i > 1 ? "," : "") + std::to_string(i);
  return text;
}

// One call and the exchange expected from it. The rows fill these fields by position, so a new
// field belongs at the end or in each row, and moving one would silently swap texts of the same
// type.
struct Row {
  std::string name;
  // Takes the client as an argument because the table is built without one. The test passes in the
  // fixture's service when it runs the row.
  std::function<asio::awaitable<std::string>(const Api&)> call;
  // The test splits this text: the part after the first blank is the target, and the target up to
  // "?" is the path registered with the fake. The query takes no part in routing and is compared
  // later.
  std::string sent;  // "METHOD target"; empty when nothing may be sent
  std::string body;  // the bytes sent
  // False for samples and power styles, which are called without a token. For those rows the
  // Authorization header must be absent, not merely empty.
  bool token = true;
  // When empty, the fake answers without a body. That is a bad response for a method that reads
  // JSON, "ok" for one that ignores the answer, and "no json" for the support undo.
  std::string answer;  // the fake's JSON answer
  // The text made by shown(), so results and errors share one column. Fields the answer lacks
  // appear here with their defaults, and unknown ones such as "unlisted" must be gone.
  std::string result;  // what the method gives
};

// Builds the table in the order of the calls below, with accepted and refused input side by side.
// A refused row leaves `sent` and `answer` empty and names the local error. Limits are tested from
// both sides where that matters: 50 gifts are sent and 51 refused, and 25 digits of a user id pass
// while 26 do not.
std::vector<Row> rows() {
  // A std::string, so the phone camera lambdas can capture it by value. They run after this
  // function has returned, when a reference to the local would no longer be valid.
  const std::string session = kSession;
  // Deliberately left without its closing brace. The start row adds the ICE servers before closing
  // it and the code row closes it at once, so both answers share the same session, link and times.
  const std::string session_answer =
      std::string(R"({"sessionId":")") + kSession + R"(","joinUrl":")" + kJoin + R"(","expiresAt":9,"serverNow":1)";
  // Bad input is treated in two ways. A bad id, handle or signal message refuses the call, while a
  // bad cursor is dropped and the list still loads: "4a" vanishes, yet an empty cursor is sent as
  // "cursor=". Waits are adjusted too: the first remote listen asks for wait=0 although 25 was
  // passed, and a poll of 60 seconds becomes 25. Answers are filtered as well: a gift's iconPath
  // from the service becomes null, an admin video with the id "a/b" is left out, and a socket URL
  // must continue with a slash right after the service's host.
  return {
      {"job", [](const Api& a) { return shown_of(a.job("tok", "j1")); }, "GET /app/studio/v1/jobs/j1", "", true,
       R"({"id":"j1","status":"ready","unlisted":1})", kBareJob},
      {"job id with a slash", [](const Api& a) { return shown_of(a.job("tok", "j/1")); }, "", "", true, "",
       "error not_found: Video not found."},
      {"job id of 65 bytes", [](const Api& a) { return shown_of(a.job("tok", std::string(65, 'j'))); }, "", "", true,
       "", "error not_found: Video not found."},
      {"job answer without json", [](const Api& a) { return shown_of(a.job("tok", "j1")); },
       "GET /app/studio/v1/jobs/j1", "", true, "", kBadResponse},
      {"jobs with a cursor of digits", [](const Api& a) { return shown_of(a.jobs("tok", "0042", false)); },
       "GET /app/studio/v1/jobs?limit=50&cursor=0042", "", true, R"({"items":[],"nextCursor":"7"})",
       R"({"items":[],"nextCursor":"7"})"},
      {"jobs with a letter in the cursor", [](const Api& a) { return shown_of(a.jobs("tok", "4a", false)); },
       "GET /app/studio/v1/jobs?limit=50", "", true, R"({"items":[]})", R"({"items":[]})"},
      {"jobs with an empty cursor", [](const Api& a) { return shown_of(a.jobs("tok", "", false)); },
       "GET /app/studio/v1/jobs?limit=50&cursor=", "", true, R"({"items":[]})", R"({"items":[]})"},
      {"hidden jobs without a cursor", [](const Api& a) { return shown_of(a.jobs("tok", std::nullopt, true)); },
       "GET /app/studio/v1/jobs?limit=50&view=hidden", "", true, R"({"items":[{"id":"j1","status":"ready"}]})",
       std::string(R"({"items":[)") + kBareJob + "]}"},
      {"jobs answer of another shape", [](const Api& a) { return shown_of(a.jobs("tok", std::nullopt, false)); },
       "GET /app/studio/v1/jobs?limit=50", "", true, R"({"items":{}})", kBadResponse},
      {"sounds", [](const Api& a) { return shown_of(a.sounds("tok")); }, "GET /app/studio/v1/jobs?limit=50&view=sounds",
       "", true, R"({"items":[]})", R"({"items":[]})"},
      {"hide", [](const Api& a) { return shown_of(a.hide("tok", "j1", HideAction::Archive)); },
       "POST /app/studio/v1/jobs/j1/archive", "", true, R"({"id":"j1","hidden":"archived","hiddenAt":5})",
       R"({"id":"j1","hidden":"archived","hiddenAt":5})"},
      {"restore", [](const Api& a) { return shown_of(a.hide("tok", "j1", HideAction::Restore)); },
       "POST /app/studio/v1/jobs/j1/restore", "", true, R"({"id":"j1"})", R"({"id":"j1","hidden":null,"hiddenAt":null})"},
      {"hide an id with a slash", [](const Api& a) { return shown_of(a.hide("tok", "a/b", HideAction::Delete)); }, "",
       "", true, "", "error not_found: Video not found."},
      {"generate",
       [](const Api& a) {
         // The fields not set here must stay out of the body. Three are set, and three keys are
         // sent in the order kind, idea, power_style.
         GenerateRequest request;
         request.kind = "power";
         request.idea = "x";
         request.power_style = "fire";
         // `request` is a local of this lambda, and the awaitable runs after the lambda has
         // returned. The call can therefore not rely on this object still being there when the
         // body is sent.
         return shown_of(a.generate("tok", request));
       },
       "POST /app/studio/v1/generate", R"({"kind":"power","idea":"x","power_style":"fire"})", true,
       R"({"id":"q1","status":"queued","creditType":"youbuild"})", R"({"id":"q1","status":"queued","creditType":"youbuild"})"},
      {"credits", [](const Api& a) { return shown_of(a.credits("tok")); }, "GET /app/studio/v1/credits", "", true,
       R"({"youbuild":-1,"webuild":2,"welcomeRemaining":3})", R"({"youbuild":-1,"webuild":2,"welcomeRemaining":3})"},
      {"samples", [](const Api& a) { return shown_of(a.samples()); }, "GET /app/studio/v1/samples", "", false,
       R"({"items":[{"id":"s1","resultUrl":"https://media.zarnell.app/battles-media/ai-studio/sample/a.mp4"}]})",
       R"([{"id":"s1","status":"ready","style":"","createdAt":0,"creditType":"",)"
       R"("resultUrl":"https://media.zarnell.app/battles-media/ai-studio/sample/a.mp4","sample":true,"sound":false}])"},
      {"power styles", [](const Api& a) { return shown_of(a.power_styles()); }, "GET /app/studio/v1/samples", "", false,
       R"({"powerBoosts":[{"id":"b","name":"B"}]})", R"({"powerStyles":[],"powerBoosts":[{"id":"b","name":"B"}]})"},
      {"battles videos", [](const Api& a) { return shown_of(a.battles_videos("tok")); },
       "GET /app/studio/v1/battles/videos", "", true, R"({"videos":[],"reconnect":true})", "[] reconnect"},
      {"battles set-up", [](const Api& a) { return shown_of(a.battles_setup("tok")); }, "GET /app/studio/v1/battles/setup",
       "", true, R"({"b":1,"a":2})", R"({"b":1,"a":2})"},
      {"recent gifters", [](const Api& a) { return shown_of(a.recent_gifters("tok")); },
       "GET /app/studio/v1/live/recent-gifters", "", true, R"({"gifters":[{"uniqueId":"u"}]})",
       R"([{"uniqueId":"u","displayName":""}])"},
      {"recent gifters without the key", [](const Api& a) { return shown_of(a.recent_gifters("tok")); },
       "GET /app/studio/v1/live/recent-gifters", "", true, R"({"gift":[]})", kBadResponse},
      {"one gift", [](const Api& a) { return shown_of(a.live_gifts("tok", {7})); }, "GET /app/studio/v1/live/gifts?ids=7",
       "", true, R"({"gifts":[{"id":7,"name":"Rose","diamonds":1,"iconPath":"/etc/passwd"}]})",
       R"([{"id":7,"name":"Rose","iconUrl":null,"diamonds":1,"iconPath":null}])"},
      {"50 gifts", [](const Api& a) { return shown_of(a.live_gifts("tok", ids(50))); },
       "GET /app/studio/v1/live/gifts?ids=" + joined(50), "", true, R"({"gifts":[]})", "[]"},
      {"no gifts", [](const Api& a) { return shown_of(a.live_gifts("tok", {})); }, "", "", true, "",
       "error invalid_ids: Too many gifts at once."},
      {"51 gifts", [](const Api& a) { return shown_of(a.live_gifts("tok", ids(51))); }, "", "", true, "",
       "error invalid_ids: Too many gifts at once."},
      {"gifter", [](const Api& a) { return shown_of(a.live_gifter("tok", "77", "dj.x_1")); },
       "GET /app/studio/v1/live/gifter?tiktokUserId=77&uniqueId=dj.x_1", "", true, R"({"gifter":null})", "null"},
      {"gifter without a handle", [](const Api& a) { return shown_of(a.live_gifter("tok", "77", std::nullopt)); },
       "GET /app/studio/v1/live/gifter?tiktokUserId=77", "", true,
       R"({"gifter":{"tiktokUserId":"77","uniqueId":"u","jobId":"j","status":"ready","matchedBy":"id"}})",
       R"({"tiktokUserId":"77","uniqueId":"u","jobId":"j","status":"ready","thumbnailUrl":null,"matchedBy":"id"})"},
      {"gifter with query text in its user id", [](const Api& a) { return shown_of(a.live_gifter("tok", "7&x=1", "ab")); },
       "", "", true, "", kNoUserId},
      {"gifter with query text in its handle", [](const Api& a) { return shown_of(a.live_gifter("tok", "7", "a&b c")); },
       "", "", true, "", kBadHandle},
      {"gifter with an empty user id", [](const Api& a) { return shown_of(a.live_gifter("tok", "", "ab")); }, "", "", true,
       "", kNoUserId},
      {"gifter with 26 digits", [](const Api& a) { return shown_of(a.live_gifter("tok", std::string(26, '1'), "ab")); },
       "", "", true, "", kNoUserId},
      {"gifter with a leading blank", [](const Api& a) { return shown_of(a.live_gifter("tok", " 1", "ab")); }, "", "",
       true, "", kNoUserId},
      {"gifter with 25 digits and a blank handle",
       [](const Api& a) { return shown_of(a.live_gifter("tok", std::string(25, '1'), " \t")); },
       "GET /app/studio/v1/live/gifter?tiktokUserId=" + std::string(25, '1'), "", true, R"({"gifter":null})", "null"},
      {"gifter with an @-only handle", [](const Api& a) { return shown_of(a.live_gifter("tok", "7", " @@ ")); },
       "GET /app/studio/v1/live/gifter?tiktokUserId=7", "", true, R"({"gifter":null})", "null"},
      {"gifter with @ and one letter", [](const Api& a) { return shown_of(a.live_gifter("tok", "7", "@a")); }, "", "",
       true, "", kBadHandle},
      {"gifter answered with an empty object", [](const Api& a) { return shown_of(a.live_gifter("tok", "7", "@dj")); },
       "GET /app/studio/v1/live/gifter?tiktokUserId=7&uniqueId=dj", "", true, "{}", kBadResponse},
      {"live status", [](const Api& a) { return shown_of(a.live_status("tok", "dj.x_1")); },
       "GET /app/studio/v1/live/status?uniqueId=dj.x_1", "", true, R"({"uniqueId":"dj.x_1","isLive":true})",
       R"({"uniqueId":"dj.x_1","isLive":true,"roomId":null})"},
      {"live connect", [](const Api& a) { return shown_of(a.live_connect("tok", "@dj")); }, "POST /app/studio/v1/live/connect",
       R"({"uniqueId":"dj"})", true, R"({"uniqueId":"dj","url":"wss://api.zarnell.app/s","expiresAt":2,"serverNow":1})",
       R"({"uniqueId":"dj","url":"wss://api.zarnell.app/s","expiresAt":2,"serverNow":1,"linked":false})"},
      {"live connect without a handle", [](const Api& a) { return shown_of(a.live_connect("tok", std::nullopt)); },
       "POST /app/studio/v1/live/connect", "{}", true, R"({"uniqueId":"","url":"wss://api.zarnell.app/","expiresAt":3,"serverNow":1})",
       R"({"uniqueId":"","url":"wss://api.zarnell.app/","expiresAt":3,"serverNow":1,"linked":false})"},
      {"live connect with an empty handle", [](const Api& a) { return shown_of(a.live_connect("tok", "")); }, "", "",
       true, "", kBadHandle},
      {"live connect to another host", [](const Api& a) { return shown_of(a.live_connect("tok", "dj")); },
       "POST /app/studio/v1/live/connect", R"({"uniqueId":"dj"})", true,
       R"({"uniqueId":"dj","url":"wss://api.zarnell.app.evil.example/s","expiresAt":3,"serverNow":1})", kBadResponse},
      {"live connect shorter than the prefix", [](const Api& a) { return shown_of(a.live_connect("tok", "dj")); },
       "POST /app/studio/v1/live/connect", R"({"uniqueId":"dj"})", true, R"({"uniqueId":"dj","url":"wss://api","expiresAt":3,"serverNow":1})",
       kBadResponse},
      {"live status with a bad handle", [](const Api& a) { return shown_of(a.live_status("tok", "a&isLive=1")); }, "",
       "", true, "", kBadHandle},
      {"live generate",
       [](const Api& a) { return shown_of(a.live_generate("tok", LiveGenerate{"77", "dj", std::nullopt, "https://a", true})); },
       "POST /app/studio/v1/live/generate", R"({"tiktokUserId":"77","uniqueId":"dj","avatarUrl":"https://a","newVideo":true})",
       true, R"({"id":"q","status":"queued"})", R"({"id":"q","status":"queued","reused":false,"matchedBy":null})"},
      {"live generate cleans the handle and nickname",
       [](const Api& a) {
         // The handle " @@dj " loses its blanks and both @ signs and is sent as "dj". The nickname
         // is trimmed first and then cut, so 60 letters between blanks become 50 letters with no
         // blank among them. The unset last field sends no newVideo key.
         return shown_of(a.live_generate("tok", LiveGenerate{"77", " @@dj ", " " + std::string(60, 'n') + " ", "x", {}}));
       },
       "POST /app/studio/v1/live/generate",
       R"({"tiktokUserId":"77","uniqueId":"dj","nickname":")" + std::string(50, 'n') + R"(","avatarUrl":"x"})", true,
       R"({"id":"q","status":"queued"})", R"({"id":"q","status":"queued","reused":false,"matchedBy":null})"},
      {"live generate with a blank nickname",
       [](const Api& a) { return shown_of(a.live_generate("tok", LiveGenerate{"77", "dj", " \u3000 ", "x", {}})); },
       "POST /app/studio/v1/live/generate", R"({"tiktokUserId":"77","uniqueId":"dj","avatarUrl":"x"})", true,
       R"({"id":"q","status":"queued"})", R"({"id":"q","status":"queued","reused":false,"matchedBy":null})"},
      {"live generate with a letter in the user id",
       [](const Api& a) { return shown_of(a.live_generate("tok", LiveGenerate{"7a", "dj", {}, "x", {}})); }, "", "",
       true, "", kNoUserId},
      {"live generate with a bad handle",
       [](const Api& a) { return shown_of(a.live_generate("tok", LiveGenerate{"7", "@a", {}, "x", {}})); }, "", "",
       true, "", kBadHandle},
      {"admin users", [](const Api& a) { return shown_of(a.admin_users("tok", "a b&c")); },
       "GET /app/studio/v1/admin/users?q=a+b%26c", "", true, R"({"users":[{"id":"u1"}]})",
       R"([{"id":"u1","email":null,"name":null,"tiktokUsername":null,"avatarUrl":null}])"},
      {"admin videos drop bad ids",
       [](const Api& a) { return shown_of(a.admin_videos("tok", " x ", "ready", "123456")); },
       "GET /app/studio/v1/admin/videos?limit=24&q=x&status=ready", "", true,
       R"({"videos":[{"id":"a/b","status":"ready"},{"id":"j1","status":"ready"}],"nextCursor":"2"})",
       R"({"videos":[{"id":"j1","status":"ready","style":"","createdAt":0,"creditType":"","sample":false,"sound":false,)"
       R"("creator":{"id":"","tiktokUsername":null,"displayName":"","avatarUrl":null},"assignedTo":[]}],)"
       R"("nextCursor":"2","truncated":false})"},
      {"admin assign", [](const Api& a) { return shown_of(a.admin_assign("tok", "j1", "u1")); },
       "POST /app/studio/v1/admin/assign", R"({"jobId":"j1","userId":"u1"})", true, R"({"ok":true,"ok":1})",
       R"({"ok":true,"ok":1})"},
      {"admin assign to a user id of 129 bytes",
       [](const Api& a) { return shown_of(a.admin_assign("tok", "j1", std::string(129, 'u'))); }, "", "", true, "",
       "error not_found: Video not found."},
      {"admin assign answered without json", [](const Api& a) { return shown_of(a.admin_assign("tok", "j1", "u1")); },
       "POST /app/studio/v1/admin/assign", R"({"jobId":"j1","userId":"u1"})", true, "", kBadResponse},
      {"admin upload",
       [](const Api& a) { return shown_of(a.admin_upload("tok", "/admin/upload?kind=clip", {0, 1, 'v', 'i', 'd', 'e', 'o'})); },
       "POST /app/studio/v1/admin/upload?kind=clip", std::string("\0\x01video", 7), true, R"({"jobId":"j9"})", "j9"},
      {"admin upload answered with a bad job id",
       [](const Api& a) { return shown_of(a.admin_upload("tok", "/admin/upload?kind=clip", {'v'})); },
       "POST /app/studio/v1/admin/upload?kind=clip", "v", true, R"({"jobId":"../j"})", kBadResponse},
      {"stage settings", [](const Api& a) { return shown_of(a.stage_get("tok")); }, "GET /app/studio/v1/stage/settings", "",
       true, R"({"settings":{"a":1},"rev":4})", R"({"settings":{"a":1},"rev":4})"},
      {"stage settings stored", [](const Api& a) { return shown_of(a.stage_put("tok", json::Object{}, 3)); },
       "PUT /app/studio/v1/stage/settings", R"({"settings":{},"baseRev":3,"from":"desktop"})", true, R"({"rev":4})",
       R"({"rev":4})"},
      {"support undo", [](const Api& a) { return shown_of(a.stage_support_undo("tok")); },
       "POST /app/studio/v1/stage/support/undo", "{}", true, "", "no json"},
      {"first remote listen", [](const Api& a) { return shown_of(a.remote_listen("tok", std::nullopt, 25)); },
       "GET /app/studio/v1/remote/listen?wait=0&stage=1", "", true, R"({"seq":3})",
       R"({"seq":3,"commands":[],"reset":false})"},
      {"remote listen", [](const Api& a) { return shown_of(a.remote_listen("tok", 42, 25)); },
       "GET /app/studio/v1/remote/listen?after=42&wait=25&stage=1", "", true,
       R"({"seq":43,"commands":[{"seq":43,"type":"play","jobId":"j1"}]})",
       R"({"seq":43,"commands":[{"seq":43,"type":"play","jobId":"j1"}],"reset":false})"},
      {"remote play", [](const Api& a) { return shown_of(a.remote_send("tok", "j1")); }, "POST /app/studio/v1/remote/play",
       R"({"jobId":"j1","from":"desktop"})", true, "", "ok"},
      {"remote stop", [](const Api& a) { return shown_of(a.remote_send("tok", std::nullopt)); },
       "POST /app/studio/v1/remote/stop", R"({"from":"desktop"})", true, "", "ok"},
      {"remote ended", [](const Api& a) { return shown_of(a.remote_ended("tok", "j1", 5, "error", "play_failed")); },
       "POST /app/studio/v1/remote/ended", R"({"jobId":"j1","seq":5,"reason":"error","error":"play_failed"})", true, "", "ok"},
      {"layer link", [](const Api& a) { return shown_of(a.layer_link("tok")); }, "GET /app/studio/v1/remote/layer-link", "",
       true, R"({"url":"https://zarnell.app/o"})", R"({"url":"https://zarnell.app/o","connected":false})"},
      {"phone camera start", [](const Api& a) { return shown_of(a.phonecam_start("tok", 2, true)); },
       "POST /app/studio/v1/phonecam/session", R"({"lane":2,"second":true})", true, session_answer + R"(,"iceServers":[]})",
       session_answer + R"(,"iceServers":[],"native":false})"},
      {"phone camera stop", [session](const Api& a) { return shown_of(a.phonecam_stop("tok", session)); },
       "DELETE /app/studio/v1/phonecam/session?sessionId=" + session, "", true, "", "ok"},
      {"phone camera code", [session](const Api& a) { return shown_of(a.phonecam_code("tok", session)); },
       "POST /app/studio/v1/phonecam/code", R"({"sessionId":")" + session + R"("})", true, session_answer + "}",
       session_answer + "}"},
      {"phone camera poll waits at most 25 s", [session](const Api& a) { return shown_of(a.phonecam_poll("tok", session, 8, 60)); },
       "GET /app/studio/v1/phonecam/signal?sessionId=" + session + "&after=8&wait=25", "", true,
       R"({"seq":9,"state":"open","serverNow":1})", R"({"seq":9,"msgs":[],"state":"open","serverNow":1,"phone":null})"},
      {"phone camera poll with capitals",
       [](const Api& a) { return shown_of(a.phonecam_poll("tok", "0123456789ABCDEF0123456789abcdef", 0, 1)); }, "", "", true,
       "", "error invalid_request: bad session id"},
      {"phone camera poll with 31 characters",
       [session](const Api& a) { return shown_of(a.phonecam_poll("tok", session.substr(1), 0, 1)); }, "", "", true, "",
       "error invalid_request: bad session id"},
      {"phone camera send",
       [session](const Api& a) { return shown_of(a.phonecam_send("tok", session, *json::parse(R"({"x":1,"type":"bye"})"))); },
       "POST /app/studio/v1/phonecam/signal", R"({"sessionId":")" + session + R"(","msg":{"type":"bye"}})", true, "", "ok"},
      {"phone camera send refused",
       [session](const Api& a) { return shown_of(a.phonecam_send("tok", session, *json::parse(R"({"type":"close"})"))); }, "",
       "", true, "", "error invalid_request: bad signal message"},
      {"phone camera pairings", [](const Api& a) { return shown_of(a.phonecam_pairings("tok")); },
       "GET /app/studio/v1/phonecam/pairings", "", true, R"({"pairings":[{"pairingId":"p"}]})",
       R"({"pairings":[{"pairingId":"p","label":"","lastSeenAt":0,"connected":false}]})"},
      {"phone camera forget", [session](const Api& a) { return shown_of(a.phonecam_forget("tok", session)); },
       "DELETE /app/studio/v1/phonecam/pairings?pairingId=" + session, "", true, "", "ok"},
      {"phone camera forget a bad pairing id", [](const Api& a) { return shown_of(a.phonecam_forget("tok", "p")); }, "", "",
       true, "", "error invalid_request: bad pairing id"},
  };
}

// Runs the whole table against one fake and one client. For each row it registers the answer,
// makes the call, compares the result, and then compares the recorded request with what the row
// promises.
TEST_F(ServiceTest, EveryEndpointSendsItsRequestAndReadsItsAnswer) {
  // The vector returned by rows() lives until the loop ends, so `row` and the handlers that refer
  // to it stay valid for the calls made here.
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    // Requests of earlier rows stay in the list, so each row looks at the growth since this point.
    const std::size_t before = fake.seen().size();
    // A refused row registers no route, because its call should end before the network is reached.
    if (!row.sent.empty()) {
      // For "GET /app/studio/v1/jobs?limit=50" this skips the method and the blank and keeps the
      // target, and the route below is its part before "?". A target without a query gives npos
      // there, and substr then takes all of it.
      const std::string target = row.sent.substr(row.sent.find(' ') + 1);
      fake.route("api.zarnell.app", target.substr(0, target.find('?')),
                 [&row](const httplib::Request&, httplib::Response& response) {
                   // Rows with the same path, such as the several jobs rows, register it again, so
                   // the handler of the current row answers.
                   if (!row.answer.empty()) response.set_content(row.answer, "application/json");
                 });
    }
    // Comes before the check of the request, so a row reports a wrong result even when its request
    // is wrong as well.
    EXPECT_EQ(tasks.run(row.call(service)), row.result);
    const std::vector<testing::Seen> seen = fake.seen();
    if (row.sent.empty()) {
      // The message after << is evaluated when the check fails, and then at least one request is
      // in the list. back() is therefore not reached on an empty list when the first row to run is
      // a refused one.
      EXPECT_EQ(seen.size(), before) << "a refused call sent " << seen.back().target;
      continue;
    }
    // An ASSERT and not an EXPECT: if nothing was sent, back() below would belong to the previous
    // row or to an empty list. Two requests for one call fail here as well.
    ASSERT_EQ(seen.size(), before + 1);
    const testing::Seen& request = seen.back();
    // Compares the query too, with its order and encoding. A wrong parameter would still have
    // reached the handler, since the route covers the path alone.
    EXPECT_EQ(request.method + " " + request.target, row.sent);
    // Compares bytes with their length, so the upload row can hold a zero byte. A row with an
    // empty body also asserts that nothing was sent along.
    EXPECT_EQ(request.body, row.body);
    const auto token = request.headers.find("Authorization");
    // The fallback text gives a missing header a value to compare, so a token sent to the open
    // endpoints and a token missing from the others both fail with a readable message.
    EXPECT_EQ(token == request.headers.end() ? "no token" : token->second, row.token ? "Bearer tok" : "no token");
  }
}

// A test's own live socket is handed out only when the client is given it,
// and then only that origin; without it (as the shipped studio runs) the
// service's host alone.
TEST_F(ServiceTest, LiveConnectHandsOutATestsOwnSocketOnlyWhenTheClientIsGivenIt) {
  // An origin of scheme, host and port without a trailing slash. The cases add a path to it or
  // alter one part of it.
  const std::string test_socket = "wss://127.0.0.1:4443";
  struct Case {
    const char* name;
    // The same URL appears once with true and once with false, so the difference in outcome comes
    // from what the client was given and not from the URL.
    bool named;  // the client is given the test's socket
    std::string url;
    bool handed_out;
  };
  // The refused URLs each miss the origin in one way. Appending "0/live" turns port 4443 into
  // 44430, which a bare prefix comparison would let through, and the origin without a path lacks
  // the slash that must follow it. The last two change the host and the scheme. The first row
  // shows that naming a test socket does not shut out the service's own host.
  const Case cases[] = {
      {"the service's host, named", true, "wss://api.zarnell.app/s", true},
      {"the test's socket, named", true, test_socket + "/live", true},
      {"the test's socket, not named", false, test_socket + "/live", false},
      {"the test's socket without a path", true, test_socket, false},
      {"another port of the test's host", true, test_socket + "0/live", false},
      {"another loopback host", true, "wss://127.0.0.2:4443/live", false},
      {"the test's socket in plain text", true, "ws://127.0.0.1:4443/live", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Registered anew for each case, so the answer carries this case's URL. The rest of the answer
    // stays valid and the same, which leaves the URL as the one thing that can be refused.
    fake.route("api.zarnell.app", "/app/studio/v1/live/connect",
               [&c](const httplib::Request&, httplib::Response& response) {
                 response.set_content(R"({"uniqueId":"dj","url":")" + c.url + R"(","expiresAt":2,"serverNow":1})",
                                      "application/json");
               });
    // The test socket is handed over when the client is built, so each case needs its own Api. An
    // empty string stands for no test socket.
    const Api api("https://api.zarnell.app", http::TestNetwork{fake.connect_to(), authority.ca_file().string(), {}},
                  c.named ? test_socket : "");
    // Called without a handle, so no check on the input can end the call before the answer's URL
    // is examined.
    const auto connect = tasks.run(api.live_connect("tok", std::nullopt));
    // An accepted URL must come back unchanged, path included. A refused one is compared by its
    // error text, which must be the same bad response as for other faulty answers.
    EXPECT_EQ(connect ? connect->url : shown(connect), c.handed_out ? c.url : kBadResponse);
  }
}

// The fixture's usual limit would hide a mistake here, so the client below gets one that an
// exchange over https cannot be expected to meet.
TEST_F(ServiceTest, TheUploadIsRawBytesWithItsOwnTimeLimit) {
  fake.route("api.zarnell.app", "/app/studio/v1/admin/upload", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(R"({"jobId":"j1"})", "application/json");
  });
  // The client's own limit is far shorter than the upload's.
  const Api quick = make_api("https://api.zarnell.app", std::chrono::milliseconds(1));
  // If the client's limit of 1 ms applied, this would end as a network error. Getting "j1" back
  // shows that the upload sets a limit of its own.
  EXPECT_EQ(shown(tasks.run(quick.admin_upload("tok", "/admin/upload?kind=clip", {'v'}))), "j1");
  // Holds a copy of the last request, so it does not depend on the list that seen() returned.
  const testing::Seen request = fake.seen().back();
  // The other calls with a body send JSON. The video goes as plain bytes, and its content type
  // must say so.
  EXPECT_EQ(request.headers.find("Content-Type")->second, "application/octet-stream");
}

}  // namespace
}  // namespace api
