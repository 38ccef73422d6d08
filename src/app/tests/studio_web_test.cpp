// The clip studio's and library's commands as the page calls them, in the
// running studio with a Secret Service of its own (the test runs under
// tests/with_keyring.sh of the token store) and a loopback web service that
// answers under the real names: signed out first, then with the device token
// that signing in by e-mail registers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "api/testing/fake_service.hpp"
#include "json/json.hpp"
#include "studio_process.hpp"
#include "test_support/from_program.hpp"
#include "test_support/temp_dir.hpp"

namespace {

using namespace app_test;

// The page's side of the test, run as the body of an async function whose returned object becomes
// the answer file. `rejected` turns either outcome into data: an error gives its code, or its text
// when it has none, so an expected refusal does not end the script. The calls are awaited one
// after another, which fixes the order of requests checked below, and the signed-out answers are
// gathered before auth_start.
constexpr const char* kScript = R"(
const rejected = (promise) => promise.then((value) => ({ resolved: value }), (error) => ({ rejected: error.code ?? String(error) }));
const signedOut = {
  credits: await rejected(zarnell.invoke("studio_credits")),
  library: await rejected(zarnell.invoke("library_jobs", {})),
  setup: await zarnell.invoke("battles_setup"),
  badRequest: await rejected(zarnell.invoke("studio_generate", { request: { kind: "makeme" } })),
};
await zarnell.invoke("auth_start", { email: "a@b.c" });
return {
  signedOut,
  unreadable: await rejected(zarnell.invoke("studio_generate", { request: { kind: 5 } })),
  generated: await zarnell.invoke("studio_generate", { request: { kind: "power", idea: "a spark", power_style: "fire" } }),
  job: await zarnell.invoke("studio_job", { id: "j1" }),
  library: await zarnell.invoke("library_jobs", { hidden: false }),
  hidden: await rejected(zarnell.invoke("library_hide", { id: "j1", action: "archive" })),
  sounds: await zarnell.invoke("my_sounds"),
  credits: await zarnell.invoke("studio_credits"),
  setup: await zarnell.invoke("battles_setup"),
};
)";

using api::testing::FakeService;

// Serves one fixed answer for a path. The handler captures its values by copy because it runs long
// after this call has returned; an empty body sends the status alone.
void answer(FakeService& fake, const std::string& host, const std::string& path, int status, std::string body,
            const char* type = "application/json") {
  fake.route(host, path, [status, body, type](const httplib::Request&, httplib::Response& response) {
    response.status = status;
    if (!body.empty()) response.set_content(body, type);
  });
}

// The web service as far as the script needs it. The device route hands out the token "tok", which
// must come back as "Bearer tok" on the studio requests, and the archive route fails with a code
// that the page must receive unchanged as "not_found".
void serve_studio_api(FakeService& fake) {
  const std::string api = "api.zarnell.app";
  answer(fake, api, "/app/znq/v1/device", 200, R"({"deviceToken":"tok"})");
  answer(fake, api, "/app/znq/v1/auth/email/start", 200, "");
  answer(fake, api, "/app/studio/v1/generate", 200, R"({"id":"q1","status":"queued","creditType":"youbuild"})");
  answer(fake, api, "/app/studio/v1/jobs/j1", 200, R"({"id":"j1","status":"ready","title":"Spark"})");
  answer(fake, api, "/app/studio/v1/jobs/j1/archive", 404, R"({"code":"not_found","error":"No route"})");
  answer(fake, api, "/app/studio/v1/credits", 200, R"({"youbuild":3,"webuild":0,"welcomeRemaining":1})");
  answer(fake, api, "/app/studio/v1/battles/setup", 200, R"({"linked":true})");
  // One path has two answers, told apart by the `view` parameter, so a fixed answer would not do.
  // In the plain list j2 is marked deleted, and the page is expected to get j1 alone.
  fake.route(api, "/app/studio/v1/jobs", [](const httplib::Request& request, httplib::Response& response) {
    if (request.get_param_value("view") == "sounds")
      response.set_content(R"({"items":[{"id":"s1","status":"ready","sound":true,)"
                           R"("resultUrl":"https://media.zarnell.app/s1.mp3"}]})", "application/json");
    else
      response.set_content(R"({"items":[{"id":"j1","status":"ready"},{"id":"j2","status":"ready","hidden":"deleted"}],)"
                           R"("nextCursor":"2"})", "application/json");
  });
  // my_sounds fetches this file from the other host, and its bytes are compared with the local
  // copy at the end.
  answer(fake, "media.zarnell.app", "/s1.mp3", 200, "ID3 sound", "audio/mpeg");
}

// Parses and writes the text again with its keys sorted, so that objects compare equal whatever
// order their fields were written in. Text that does not parse is kept behind a prefix, so the
// failure message shows it.
std::string sorted(const std::string& text) {
  const auto value = json::parse(text, json::kSortedTree);
  return value ? json::to_text(*value) : "unreadable: " + text;
}

TEST(StudioWeb, ThePagesCommandsReachTheWebServiceWithTheStoredToken) {
  // Studio::start builds a string from DISPLAY without checking it for null, so the test must stop
  // here when it is unset.
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // A bus address alone is not enough: it may belong to the desktop session, whose own keyring
  // would then receive the test's token.
  if (!std::getenv("ZZ_PRIVATE_KEYRING") || !bus) GTEST_SKIP() << "runs under the token store's tests/with_keyring.sh";
  // Declared before the authority and the service, so the folder with their files is removed after
  // both are gone; the studio, declared last, ends first.
  test_support::TempDir dir;
  api::testing::TlsAuthority authority(dir.path(), "studio-web");
  FakeService fake(authority);
  serve_studio_api(fake);
  std::string connect_to;
  // Joins the entries with commas, with none before the first, since they travel in a single
  // environment variable.
  for (const auto& entry : fake.connect_to()) connect_to += (connect_to.empty() ? "" : ",") + entry;

  Studio studio("studio-web");
  const fs::path script = studio.home() / "page-script.js";
  const fs::path page_answer = studio.home() / "page-answer.json";
  // These entries replace the plain ones of the same name in Studio::start. The bus address has to
  // be among them, because the default names a socket where no bus listens and the token could not
  // be stored.
  studio.start({"GTK_MODULES=" + test_support::from_program(ZZ_PAGE_DRIVER), "ZZ_PAGE_SCRIPT=" + script.string(),
                "ZZ_PAGE_ANSWER=" + page_answer.string(), std::string("DBUS_SESSION_BUS_ADDRESS=") + bus,
                "ZZ_TEST_CONNECT_TO=" + connect_to, "ZZ_TEST_CA_FILE=" + authority.ca_file().string()});
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  {
    std::ofstream(studio.home() / "page-script.partial") << kScript;
    // A rename within one folder is atomic, so the page driver finds either no script or the whole
    // one, never a half-written file.
    fs::rename(studio.home() / "page-script.partial", script);
  }
  // Also ends when the studio does, so a crash is reported at once rather than after two minutes;
  // the next line tells the two apart.
  ASSERT_TRUE(wait_for([&] { return fs::exists(page_answer) || !studio.running(); }, 120s)) << studio.log_text();
  ASSERT_TRUE(fs::exists(page_answer)) << studio.log_text();

  const std::string sound = (studio.data_dir() / "clips" / "s1.mp3").string();
  // The fields that a job and a library item share here. The service sent just an id, a status and
  // at most a title, so the others show the defaults the studio fills in: empty texts, 0 and
  // false.
  const std::string job = R"("status":"ready","style":"","createdAt":0,"creditType":"","sample":false,"sound":false)";
  // Two refusals differ in kind. "makeme" is a readable but unknown kind and gives bad_request
  // even while signed out, so the request is checked before the account. The number 5 fails
  // earlier, when the arguments are decoded, and comes back as text without a code.
  const std::string expected =
      R"({"signedOut":{"credits":{"rejected":"signed_out"},"library":{"rejected":"signed_out"},"setup":null,)"
      R"("badRequest":{"rejected":"bad_request"}},)"
      R"("unreadable":{"rejected":"invalid args `request` for command `studio_generate`: )"
      R"(invalid type: integer `5`, expected a string"},)"
      R"("generated":{"id":"q1","status":"queued","creditType":"youbuild"},)"
      R"("job":{"id":"j1",)" + job + R"(,"title":"Spark"},)"
      R"("library":{"items":[{"id":"j1",)" + job + R"(,"localPath":null,"posterPath":null}],"nextCursor":"2"},)"
      R"("hidden":{"rejected":"not_found"},)"
      R"("sounds":[{"id":"s1","status":"ready","style":"","createdAt":0,"creditType":"",)"
      R"("resultUrl":"https://media.zarnell.app/s1.mp3","sample":false,"sound":true,"localPath":")" + sound +
      R"(","posterPath":null}],)"
      R"("credits":{"youbuild":3,"webuild":0,"welcomeRemaining":1},"setup":{"linked":true}})";
  EXPECT_EQ(sorted(read_all(page_answer)), sorted(expected)) << studio.log_text();
  EXPECT_EQ(read_all(sound), "ID3 sound");

  // The studio commands sent the stored token; nothing was asked while signed out.
  std::vector<std::string> studio_requests;
  for (const auto& seen : fake.seen()) {
    if (!seen.target.starts_with("/app/studio/")) continue;
    const auto token = seen.headers.find("Authorization");
    // A request without the header is listed as "no token" rather than dropped, so it shows up as
    // a difference in the comparison below.
    studio_requests.push_back(seen.method + " " + seen.target + " " +
                              (token == seen.headers.end() ? "no token" : token->second));
  }
  // The first page of jobs is also what the job watcher reads, at once after
  // the generation and then every 2 seconds for a while: those reads are
  // counted apart (the library's own is among them).
  const auto page_reads = std::erase(studio_requests, "GET /app/studio/v1/jobs?limit=50 Bearer tok");
  EXPECT_GE(page_reads, 2u);
  // The support report and the unread watcher run on clocks of their own while
  // signed in; the main window reads the samples (which need no account) for the
  // keypad's automatic layout when it starts.
  std::erase_if(studio_requests, [](const std::string& request) {
    return request == "POST /app/studio/v1/support/state Bearer tok" ||
           request == "GET /app/studio/v1/support/unread Bearer tok" ||
           request.starts_with("GET /app/studio/v1/samples ");
  });
  // What remains follows the script's order. There is one generate request although the script
  // asks three times: the two bad ones were refused inside the studio.
  EXPECT_EQ(studio_requests, (std::vector<std::string>{
                                 "POST /app/studio/v1/generate Bearer tok",
                                 "GET /app/studio/v1/jobs/j1 Bearer tok",
                                 "POST /app/studio/v1/jobs/j1/archive Bearer tok",
                                 "GET /app/studio/v1/jobs?limit=50&view=sounds Bearer tok",
                                 "GET /app/studio/v1/credits Bearer tok",
                                 "GET /app/studio/v1/battles/setup Bearer tok",
                             }));

  const std::optional<int> status = studio.terminate();
  // No status means that the studio hung on SIGTERM and had to be killed.
  ASSERT_TRUE(status);
  // Both parts are needed, as an exit code has meaning only for a process that exited by itself
  // and not by a signal.
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
