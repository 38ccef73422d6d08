// The admin commands against the loopback fake web service, which records
// every request: what each sends, what it keeps in the admin list cache, and
// the order of its checks.
#include <gtest/gtest.h>

#include <fstream>

#include "api/no_key.hpp"
#include "api/testing/fake_service.hpp"
#include "json/json.hpp"
#include "json/write_record.hpp"
#include "library_admin/admin.hpp"
#include "token_store/testing/test_stores.hpp"

namespace library_admin {

using namespace library;  // the clip library's records and reach, which the admin screens build on
namespace {

namespace fs = std::filesystem;
using api::testing::Route;

using api::testing::kApiHost;
// The eight-byte PNG signature. One route below serves it alone as a whole picture.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8);

using api::testing::answer;

// A listed video whose job has `id`, made by "c1" and given to no one.
std::string video(const std::string& id, const std::string& extra = "") {
  // `extra` is pasted in as raw JSON after the status, so it has to bring its own leading comma.
  return R"({"id":")" + id + R"(","status":"ready")" + extra +
         R"(,"creator":{"id":"c1","displayName":"Cy"},"assignedTo":[]})";
}

// `next` is raw JSON too: a cursor needs its own quotes, as in R"("7")", while the default null
// marks the last page.
std::string page(const std::vector<std::string>& videos, const std::string& next = "null") {
  std::string items;
  for (const auto& v : videos) items += (items.empty() ? "" : ",") + v;
  return R"({"videos":[)" + items + R"(],"nextCursor":)" + next + R"(,"truncated":false})";
}

// Runs the admin calls against the fake service with a token store in memory. A test is signed out
// until it puts a token in `store`, and the fake answers only the routes the test sets up.
class Admin : public api::testing::ServiceTest {
 protected:
  // Each call makes a new Reach over the same `studio`, so jobs listed by one call are there for
  // the next. The folder lambda holds `this`, so a Reach must not outlive the fixture.
  Reach reach() {
    return Reach{studio, tasks.context().get_executor(), [this] { return std::expected<fs::path, api::ApiError>(clips); }};
  }
  std::vector<api::testing::Seen> sent() const { return fake.seen(); }
  // Needs at least one request to have been sent, since back() on an empty list is undefined.
  std::string last_target() const { return fake.seen().back().target; }
  // Counts the cached jobs, which decide what admin_assign will accept.
  std::size_t listed() { return studio.admin_jobs.with([](const auto& jobs) { return jobs.size(); }); }
  void list(const std::string& body) { fake.route(kApiHost, "/app/studio/v1/admin/videos", answer(200, body)); }
  // Runs one listing to its end and folds both results into a string, the page as JSON or "error"
  // and the code, so that one comparison covers either.
  std::string videos_json(std::optional<std::string> q, std::optional<std::string> status,
                          std::optional<std::string> cursor) {
    auto listed_page = tasks.run(admin_videos(reach(), std::move(q), std::move(status), std::move(cursor)));
    if (!listed_page) return "error " + listed_page.error().code;
    return json::to_text(json::to_value(*listed_page));
  }

  // Declared before `studio`, whose initialiser takes it; members are built in the order they are
  // declared.
  std::shared_ptr<token_store::testing::MemoryStore> store = std::make_shared<token_store::testing::MemoryStore>();
  Zovuzo studio{service, store};
  fs::path clips = dir.path() / "clips";
};

TEST_F(Admin, APhotoComesBackAsADataUrlOnlyFromAnAllowedHostAndWithinItsSize) {
  // Exactly 4194304 bytes, signature included, so "/limit.png" sits on the size limit and
  // "/over.png" is one byte past it.
  const std::string limit_png = kPng + std::string(4194304 - kPng.size(), 'x');
  fake.route("p16.tiktokcdn.com", "/ok.png", answer(200, kPng + "abc", "image/png"));
  fake.route("p16.tiktokcdn.com", "/limit.png", answer(200, limit_png, "image/png"));
  fake.route("p16.tiktokcdn.com", "/over.png", answer(200, limit_png + "y", "image/png"));
  fake.route("p16.tiktokcdn.com", "/a.gif", answer(200, "GIF89a....", "image/gif"));
  // The target of this redirect would answer with a good PNG, so following it would show as a data
  // URL here and as a visit to that host in the check further down.
  fake.route("p16.tiktokcdn.com", "/away", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("https://evil.example/ok.png", 302);
  });
  fake.route("evil.example", "/ok.png", answer(200, kPng, "image/png"));
  struct Case {
    std::string url;
    std::string code;  // empty: the data URL
  };
  // Two kinds of refusal: a URL that is not allowed, or a redirect to one, gives "bad_request",
  // while an answer that came back but is a GIF or too large gives "network".
  const Case cases[] = {
      {"https://p16.tiktokcdn.com/ok.png", ""},
      {"http://p16.tiktokcdn.com/ok.png", "bad_request"},
      {"https://p16.tiktokcdn.com:8443/ok.png", "bad_request"},
      {"https://me@p16.tiktokcdn.com/ok.png", "bad_request"},
      {"https://evil.example/ok.png", "bad_request"},
      {"https://p16.tiktokcdn.com/away", "bad_request"},
      {"https://p16.tiktokcdn.com/a.gif", "network"},
      {"https://p16.tiktokcdn.com/limit.png", ""},
      {"https://p16.tiktokcdn.com/over.png", "network"},
  };
  // Signed out throughout: no token is read.
  for (const Case& c : cases) {
    const auto url = tasks.run(admin_avatar(reach(), c.url));
    if (c.code.empty()) {
      ASSERT_TRUE(url) << c.url << " " << url.error().debug_text();
      // The signature's 64 bits fix the first ten base64 characters, which carry 60 bits. The
      // eleventh also depends on the byte after it, so the comparison stops at ten.
      EXPECT_TRUE(url->starts_with("data:image/png;base64,iVBORw0KGg")) << c.url;
    } else {
      EXPECT_EQ(url ? "data url" : url.error().code, c.code) << c.url;
    }
  }
  // Signature and "abc" make 11 bytes, which encode to 15 characters and one "=" of padding.
  EXPECT_EQ(*tasks.run(admin_avatar(reach(), "https://p16.tiktokcdn.com/ok.png")),
            "data:image/png;base64,iVBORw0KGgphYmM=");
  EXPECT_FALSE(fake.saw_host("evil.example"));

  // A URL below the service's own base address is allowed off the list.
  Zovuzo elsewhere{make_api("https://elsewhere.example"), store};
  fake.route("elsewhere.example", "/p.png", answer(200, kPng, "image/png"));
  EXPECT_TRUE(tasks.run(admin_avatar(Reach{elsewhere, tasks.context().get_executor(), reach().clips_dir},
                                     "https://elsewhere.example/p.png")));
}

TEST_F(Admin, TheUserSearchSendsItsTrimmedQueryAndKeepsOnlyPictureAvatars) {
  // The missing token is noticed before anything goes out, as the empty request list shows.
  EXPECT_EQ(tasks.run(admin_users(reach(), "x")).error().code, "signed_out");
  EXPECT_TRUE(sent().empty());
  store->put("tok");
  fake.route(kApiHost, "/app/studio/v1/admin/users",
             answer(200, R"({"users":[{"id":"u1","avatarUrl":""},{"id":"u2","avatarUrl":"https://evil.example/a.png"},)"
                         R"({"id":"u3","avatarUrl":"/x.png"},{"id":"u4","avatarUrl":"//x"},)"
                         R"({"id":"u5","avatarUrl":"https://p16.tiktokcdn.com/a.png"},{"id":"u6"}]})"));
  // The ideographic space U+3000 is trimmed like the ASCII blanks. The query is then empty but
  // still sent as "q=", unlike in the video list, which leaves a blank one out.
  const auto users = tasks.run(admin_users(reach(), " \t\u3000 "));
  ASSERT_TRUE(users);
  EXPECT_EQ(last_target(), "/app/studio/v1/admin/users?q=");
  EXPECT_EQ(fake.seen().back().headers.find("Authorization")->second, "Bearer tok");
  // No user is dropped for a bad avatar; the avatar just becomes null. "/x.png" is completed with
  // the service's own address and the listed picture host is kept, while an empty string, a
  // foreign host and "//x", which would name another host, are not.
  EXPECT_EQ(api::users_body(*users),
            R"([{"id":"u1","email":null,"name":null,"tiktokUsername":null,"avatarUrl":null},)"
            R"({"id":"u2","email":null,"name":null,"tiktokUsername":null,"avatarUrl":null},)"
            R"({"id":"u3","email":null,"name":null,"tiktokUsername":null,"avatarUrl":"https://zarnell.app/x.png"},)"
            R"({"id":"u4","email":null,"name":null,"tiktokUsername":null,"avatarUrl":null},)"
            R"({"id":"u5","email":null,"name":null,"tiktokUsername":null,"avatarUrl":"https://p16.tiktokcdn.com/a.png"},)"
            R"({"id":"u6","email":null,"name":null,"tiktokUsername":null,"avatarUrl":null}])");

  // 70 characters, two of them outside ASCII: the first 64 go.
  const std::string seventy = "\u00e9\u00e9" + std::string(68, 'a');
  ASSERT_TRUE(tasks.run(admin_users(reach(), "  " + seventy + " ")));
  // The cut counts characters, not bytes: two accented letters and 62 of the 68 plain ones make
  // 64. Each accented letter goes out as two escaped bytes.
  EXPECT_EQ(last_target(), "/app/studio/v1/admin/users?q=%C3%A9%C3%A9" + std::string(62, 'a'));

  // A 200 without a "users" list is an error, not an empty result.
  fake.route(kApiHost, "/app/studio/v1/admin/users", answer(200, R"({"people":[]})"));
  EXPECT_EQ(tasks.run(admin_users(reach(), "x")).error().code, "bad_response");
  // The service's own refusal comes through whole, with its status, code and message.
  fake.route(kApiHost, "/app/studio/v1/admin/users", answer(403, R"({"code":"admin_only","error":"No."})"));
  const auto refused = tasks.run(admin_users(reach(), "x"));
  EXPECT_EQ(refused.error().status, 403);
  EXPECT_EQ(refused.error().code, "admin_only");
  EXPECT_EQ(refused.error().message, "No.");
}

TEST_F(Admin, TheVideoListSendsOnlyTheArgumentsThatPassAndCachesTheListedJobs) {
  EXPECT_EQ(videos_json(std::nullopt, std::nullopt, std::nullopt), "error signed_out");
  EXPECT_TRUE(sent().empty());
  store->put("tok");
  // One answer serves all the cases, since only the query sent is compared.
  list(page({video("v1")}));
  struct Case {
    std::optional<std::string> q, status, cursor;
    std::string query;
  };
  // A bad argument is left out of the query, not reported. The search text is trimmed and cut to
  // 64 characters. A status with a capital, digit, blank or hyphen is dropped, while "in_queue"
  // passes; the cursor "12345" passes, but "123456" and "12a" do not.
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, "limit=24"},
      {"  ", "", std::nullopt, "limit=24"},
      {" a b ", "ready", "12345", "limit=24&q=a+b&status=ready&cursor=12345"},
      {std::string(70, 'q'), "in_queue", std::nullopt, "limit=24&q=" + std::string(64, 'q') + "&status=in_queue"},
      {std::nullopt, "Ready", "123456", "limit=24"},
      {std::nullopt, "ready2", "12a", "limit=24"},
      {std::nullopt, "re ady", "", "limit=24"},
      {std::nullopt, "re-ady", std::nullopt, "limit=24"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(videos_json(c.q, c.status, c.cursor), "") << c.query;
    EXPECT_EQ(last_target(), "/app/studio/v1/admin/videos?" + c.query);
  }
}

TEST_F(Admin, AListedPageHasItsClipsCreatorsAndAssigneesInOrder) {
  store->put("tok");
  fs::create_directories(clips / "admin");
  // A file named after the job in the "admin" folder is what gives v2 its localPath. v1 has no
  // such file and stays null.
  std::ofstream(clips / "admin" / "v2.mp4") << "cached";
  // Two of the four videos have ids that are refused, one of 65 characters and one with a slash,
  // and the page is still returned without them.
  list(page({video("v1"), video(std::string(65, 'a')), video("a/b"),
             R"({"id":"v2","status":"ready","noKey":true,"creator":{"id":"c2","displayName":"Di",)"
             R"("avatarUrl":"/d.png"},"assignedTo":[{"label":"Al","pending":true}]})"},
            R"("7")"));
  // Fields the service left out come back as defaults, such as an empty style and a createdAt of
  // 0, but noKey is written only for the video that has it. The creator's "/d.png" is completed
  // with the service's address.
  EXPECT_EQ(videos_json(std::nullopt, std::nullopt, std::nullopt),
            R"({"items":[{"id":"v1","status":"ready","style":"","createdAt":0,"creditType":"","sample":false,"sound":false,"localPath":null,"posterPath":null,)"
            R"("creator":{"id":"c1","tiktokUsername":null,"displayName":"Cy","avatarUrl":null},"assignedTo":[]},)"
            R"({"id":"v2","status":"ready","style":"","createdAt":0,"creditType":"","sample":false,"sound":false,"noKey":true,"localPath":")" + (clips / "admin" / "v2.mp4").string() +
                R"(","posterPath":null,"creator":{"id":"c2","tiktokUsername":null,"displayName":"Di",)"
                R"("avatarUrl":"https://zarnell.app/d.png"},"assignedTo":[{"label":"Al","pending":true}]}],)"
                R"("nextCursor":"7","truncated":false})");
  EXPECT_EQ(listed(), 2u);  // the two bad ids are neither shown nor kept
  // Listing a noKey video that already has a local file also records that file's path with the
  // API.
  EXPECT_TRUE(studio.api.no_keys()->contains(clips / "admin" / "v2.mp4"));

  list(page({}));
  EXPECT_EQ(videos_json(std::nullopt, std::nullopt, "7"), R"({"items":[],"nextCursor":null,"truncated":false})");
}

TEST_F(Admin, TheCacheStartsAfreshOnAFirstPageAndOncePast2000Jobs) {
  store->put("tok");
  // Lists one page of 24 jobs. The page number is part of each id, so no two pages overlap and the
  // cache grows by exactly 24 unless it starts afresh.
  const auto list_page = [&](int n, std::optional<std::string> cursor) {
    std::vector<std::string> videos;
    for (int i = 0; i < 24; ++i) videos.push_back(video("p" + std::to_string(n) + "-" + std::to_string(i)));
    list(page(videos, R"("1")"));
    // rfind with position 0 can only match at the start, so this asserts that the text does not
    // begin with "error".
    EXPECT_NE(videos_json(std::nullopt, std::nullopt, std::move(cursor)).rfind("error", 0), 0u);
  };
  list_page(0, std::nullopt);
  // A cursor that is not sent still counts as given: the cache is kept.
  list_page(1, "123456");
  list_page(2, "12a");
  // Three pages of 24: neither dropped cursor emptied the cache.
  EXPECT_EQ(listed(), 72u);
  for (int n = 3; n < 84; ++n) list_page(n, "1");
  // Pages 0 to 83 make 84 times 24 jobs. The limit is not a hard cap: 1992 jobs were held before
  // the last page, which was not yet past 2000, so it was still added.
  EXPECT_EQ(listed(), 2016u);
  list_page(84, "1");
  // Now 2016 jobs were held, past 2000, so the cache was emptied first and keeps this page alone.
  EXPECT_EQ(listed(), 24u);
  list_page(85, "1");
  EXPECT_EQ(listed(), 48u);
  list_page(86, std::nullopt);
  // A call without a cursor empties the cache at any size, here from 48.
  EXPECT_EQ(listed(), 24u);
}

TEST_F(Admin, AVideoFolderThatCannotBeHadKeepsTheCacheUpdate) {
  store->put("tok");
  list(page({video("v1")}));
  // The copy refers to the same studio, so listed() sees what this call cached.
  Reach no_folder = reach();
  no_folder.clips_dir = [] { return std::expected<fs::path, api::ApiError>(std::unexpected(cache_failure())); };
  EXPECT_EQ(tasks.run(admin_videos(no_folder, std::nullopt, std::nullopt, std::nullopt)).error(), cache_failure());
  // The job was cached although the call failed, so it can still be given away.
  EXPECT_EQ(listed(), 1u);
}

TEST_F(Admin, OnlyAListedLiveVideoIsGivenAndTheAnswerComesBackUnchanged) {
  // Unlisted: "not_found" before the token, so also while signed out.
  EXPECT_EQ(tasks.run(admin_assign(reach(), "v1", "u1")).error(), not_found());
  store->put("tok");
  list(page({video("v1"), video("gone", R"(,"hidden":"deleted")")}));
  // This listing is what puts both jobs in the cache; without it the calls below would end in
  // "not_found".
  ASSERT_NE(videos_json(std::nullopt, std::nullopt, std::nullopt).rfind("error", 0), 0u);
  // The odd spacing shows what "unchanged" covers: the members, their order and their values
  // survive, the blanks between them do not.
  fake.route(kApiHost, "/app/studio/v1/admin/assign", answer(200, R"({"ok" : true, "n":[1,2.5,"x"]})"));
  const std::size_t before = sent().size();

  // The cache remembers that a job was deleted, so this one gets its own code instead of
  // "not_found".
  EXPECT_EQ(tasks.run(admin_assign(reach(), "gone", "u1")).error().code, "deleted");
  // A user id has to be 1 to 128 characters long. Both lengths just outside are refused before a
  // request is made; 128 passes below.
  for (const std::string& user : {std::string(), std::string(129, 'u')})
    EXPECT_EQ(tasks.run(admin_assign(reach(), "v1", user)).error(), not_found()) << user.size();
  EXPECT_EQ(sent().size(), before);

  const auto given = tasks.run(admin_assign(reach(), "v1", std::string(128, 'u')));
  ASSERT_TRUE(given);
  EXPECT_EQ(json::to_text(*given), R"({"ok":true,"n":[1,2.5,"x"]})");
  EXPECT_EQ(sent().back().body, R"({"jobId":"v1","userId":")" + std::string(128, 'u') + R"("})");
  // Giving a video away leaves it in the cache.
  EXPECT_EQ(listed(), 2u);

  store->put(std::nullopt);
  // The job is still listed, so the call gets past that check and stops at the missing token.
  EXPECT_EQ(tasks.run(admin_assign(reach(), "v1", "u1")).error().code, "signed_out");
}

}  // namespace
}  // namespace library_admin
