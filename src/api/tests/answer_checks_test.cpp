// The answer checks and conversions of the endpoint methods: phone-camera
// join links and session ids, battle videos as clip jobs, and the admin paths.
#include <gtest/gtest.h>

#include "api/testing/fake_service.hpp"
#include "shown.hpp"

namespace api {
namespace {

using testing::ServiceTest;
using testing::shown;

using testing::kSession;
using testing::kBadResponse;
// Accepted battle videos and stills sit below this prefix. It ends in a slash after "media", so a
// sibling folder such as /battles/other/ on the same host falls outside it.
constexpr const char* kMedia = "https://api.zarnell.app/app/studio/v1/battles/media/";

class AnswerTest : public ServiceTest {
 protected:
  // The handler holds its own copy of `body` because it runs when a request arrives, after
  // answer() has returned. Calling this again for the same path replaces the earlier body, and the
  // loops below depend on that.
  void answer(const std::string& path, std::string body) {
    fake.route("api.zarnell.app", "/app/studio/v1" + path, [body](const httplib::Request&, httplib::Response& response) {
      response.set_content(body, "application/json");
    });
  }
};

// The JSON is pasted together without escaping, so neither argument may hold a quote or a
// backslash.
std::string phone_answer(const std::string& session, const std::string& join) {
  return R"({"sessionId":")" + session + R"(","joinUrl":")" + join +
         R"(","expiresAt":1,"serverNow":1,"iceServers":[]})";
}

// Each refused row spoils just one of the two values, so a kBadResponse points at the check on
// that value.
TEST_F(AnswerTest, PhoneCameraAnswersMustNameAValidSessionOnTheServicesPhonePage) {
  struct Case {
    std::string name, session, join;
    bool kept;
  };
  // The prefix runs up to and including "#t=". The page with an empty token therefore passes,
  // "/studio/cam" alone is too short, and "/studio/camera#t=abc" differs right after "cam".
  const std::string page = "https://zarnell.app/studio/cam#t=";
  const std::vector<Case> cases = {
      {"the page with a token", kSession, page + "abc", true},
      {"the page itself", kSession, page, true},
      {"shorter than the page", kSession, "https://zarnell.app/studio/cam", false},
      {"another page", kSession, "https://zarnell.app/studio/camera#t=abc", false},
      {"another host", kSession, "https://zarnell.app.evil.example/studio/cam#t=abc", false},
      {"an id in capitals", "0123456789ABCDEF0123456789ABCDEF", page + "abc", false},
      {"an id of 31 characters", std::string(kSession).substr(1), page + "abc", false},
  };
  for (const Case& c : cases) {
    answer("/phonecam/session", phone_answer(c.session, c.join));
    const auto started = tasks.run(service.phonecam_start("tok", 0, false));
    // A kept answer is reduced to the word "kept", while a refused one is compared by its error
    // text, so a failure of some other kind does not pass for a refusal.
    EXPECT_EQ(started ? "kept" : shown(started), c.kept ? "kept" : kBadResponse) << c.name;
  }
}

// The two answers differ in their session id alone. The first is refused because it names another
// session than kSession, and the second shows that the join link was not the reason.
TEST_F(AnswerTest, ACodeAnswerMustBeForTheSessionAskedFor) {
  const std::string other = "ffffffffffffffffffffffffffffffff";
  answer("/phonecam/code", phone_answer(other, "https://zarnell.app/studio/cam#t=a"));
  EXPECT_EQ(shown(tasks.run(service.phonecam_code("tok", kSession))), kBadResponse);
  answer("/phonecam/code", phone_answer(kSession, "https://zarnell.app/studio/cam#t=a"));
  EXPECT_TRUE(tasks.run(service.phonecam_code("tok", kSession)));
}

// `extra` is placed before the closing brace and must bring its own leading comma, as in
// ,"stillUrl":"...".
std::string video(const std::string& id, const std::string& name, const std::string& url,
                  const std::string& extra = "") {
  return R"({"id":")" + id + R"(","name":")" + name + R"(","videoUrl":")" + url + "\"" + extra + "}";
}

TEST_F(AnswerTest, BattleVideosBecomeClipJobs) {
  const std::string name250(250, 'n');
  // Six entries go in and two come out. "v/1" has a slash in its id, v2 lies outside the media
  // prefix, v5 has no video URL and 7 is no object. A bad still costs v3 its still but not its
  // place.
  const std::string videos =
      "[" + video("v/1", "slash", std::string(kMedia) + "a.mp4") + "," +
      video("v2", "outside", "https://api.zarnell.app/app/studio/v1/battles/other/a.mp4") + "," +
      video("v3", "bad still", std::string(kMedia) + "c.mp4", R"(,"stillUrl":"https://evil.example/c.jpg")") + "," +
      video("v4", name250, std::string(kMedia) + "d.mp4",
            std::string(R"(,"stillUrl":")") + kMedia + R"(d.jpg","createdAt":"1970-01-01T00:00:02Z")") +
      R"(,{"id":"v5"},7])";
  // `reconnect` is the string "true" here, not a boolean, and must read as false.
  answer("/battles/videos", R"({"videos":)" + videos + R"(,"reconnect":"true"})");
  const auto battles = tasks.run(service.battles_videos("tok"));
  ASSERT_TRUE(battles) << shown(battles);
  EXPECT_FALSE(battles->reconnect);
  ASSERT_EQ(battles->videos.size(), 2u);
  // The written job shows what is filled in: the id gains the prefix "battles-", the status is
  // "ready", a missing date becomes 0, and the refused still leaves no stillUrl key behind.
  EXPECT_EQ(json::write(battles->videos[0]),
            std::string(R"({"id":"battles-v3","status":"ready","style":"","createdAt":0,"creditType":"","resultUrl":")") +
                kMedia + R"(c.mp4","title":"bad still","sample":false,"sound":false})");
  // This is v4, whose name of 250 letters is cut to 200. Its date lies two seconds after the Unix
  // epoch, which gives 2000 because createdAt counts milliseconds.
  const Job& named = battles->videos[1];
  EXPECT_EQ(named.title, std::string(200, 'n'));
  EXPECT_EQ(named.stillUrl, std::string(kMedia) + "d.jpg");
  EXPECT_EQ(named.createdAt, 2000u);
}

TEST_F(AnswerTest, BattleVideosThatAreNotAnArrayAreABadResponse) {
  for (const std::string body : {R"({"videos":{}})", R"({"reconnect":true})", R"("videos")"}) {
    answer("/battles/videos", body);
    EXPECT_EQ(shown(tasks.run(service.battles_videos("tok"))), kBadResponse) << body;
  }
}

TEST(AdminUploadPath, KindAspectSizeAndTitle) {
  struct Case {
    std::string kind, aspect, title;
    std::optional<std::string> path;
  };
  // Kind and aspect must match exactly: "Clip", "4:3" and "9:16 " with a trailing blank give no
  // path. The title is more lenient: it is trimmed, left out when blank, cut from 90 to 80
  // letters, and then form-encoded, so a blank becomes "+" and "&" becomes "%26".
  const std::vector<Case> cases = {
      {"clip", "9:16", "", "/admin/upload?kind=clip&aspect=9%3A16&stillBytes=12"},
      {"background", "16:9", "  Big & bold  ", "/admin/upload?kind=background&aspect=16%3A9&stillBytes=12&title=Big+%26+bold"},
      {"name", "9:16", "   ", "/admin/upload?kind=name&aspect=9%3A16&stillBytes=12"},
      {"clip", "9:16", std::string(90, 't'), "/admin/upload?kind=clip&aspect=9%3A16&stillBytes=12&title=" + std::string(80, 't')},
      {"Clip", "9:16", "", std::nullopt},
      {"clip", "4:3", "", std::nullopt},
      {"clip", "9:16 ", "", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(admin_upload_path(c.kind, c.aspect, 12, c.title), c.path) << c.kind << c.aspect;
}

// A filter that fails its test is dropped and the path is still built, unlike admin_upload_path,
// which gives nothing at all for a bad kind or aspect.
TEST(AdminVideosPath, LeavesOutWhatFailsItsTest) {
  struct Case {
    std::optional<std::string> q, status, cursor;
    std::string path;
  };
  // The search text is trimmed and cut from 70 to 64 letters. A cursor of five digits passes,
  // while six digits or a letter drop it. Encoding "=" and "&" in the search text keeps "x=1&y"
  // from adding a parameter of its own.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, std::nullopt, "/admin/videos?limit=24"},
      {"  a b  ", "in_review", "12345", "/admin/videos?limit=24&q=a+b&status=in_review&cursor=12345"},
      {"   ", "", "", "/admin/videos?limit=24"},
      {std::string(70, 'q'), "Ready", "123456", "/admin/videos?limit=24&q=" + std::string(64, 'q')},
      {"x=1&y", "in review", "1a", "/admin/videos?limit=24&q=x%3D1%26y"},
  };
  for (const Case& c : cases) EXPECT_EQ(admin_videos_path(c.q, c.status, c.cursor), c.path);
}

}  // namespace
}  // namespace api
