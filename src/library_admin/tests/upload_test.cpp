// The video upload: its header rules, the order of its checks, who may give
// the video away, and the body reaching the fake web service byte for byte.
#include <gtest/gtest.h>

#include "api/testing/fake_service.hpp"
#include "json/json.hpp"
#include "json/write_record.hpp"
#include "library_admin/admin_upload.hpp"
#include "token_store/testing/test_stores.hpp"

namespace library_admin {

using namespace library;  // the clip library's records and reach, which the admin screens build on
namespace {

namespace fs = std::filesystem;
using api::testing::Route;

using api::testing::kApiHost;

// The last cases sit at the edge of 64 bits: the largest value is read, and one more gives nullopt
// instead of wrapping to 0.
TEST(UploadHeaders, AStillLengthIsPlainDigitsWithOneOptionalPlus) {
  const std::pair<std::string, std::optional<std::uint64_t>> cases[] = {
      {"12", 12},          {"+12", 12},         {"0", 0},
      {"", std::nullopt},  {"+", std::nullopt}, {"-5", std::nullopt},
      {"1e3", std::nullopt}, {"1 2", std::nullopt}, {"++1", std::nullopt},
      {"18446744073709551615", 18446744073709551615u}, {"18446744073709551616", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(still_length(text), value) << text;
}

TEST(UploadHeaders, AHeaderIsReadOnlyWhenEveryByteIsVisibleAsciiOrATab) {
  // The DEL byte comes right after "~", and "9:16" is followed by bytes outside ASCII. One such
  // byte loses the whole value, not just itself.
  const std::vector<shell::Header> headers = {
      {"X-Kind", "clip"}, {"x-title", "a\tb ~"}, {"x-user", "u\x7f"}, {"x-aspect", "9:16\xc3\xa9"}};
  EXPECT_EQ(header_text(headers, "x-kind"), "clip");
  EXPECT_EQ(header_text(headers, "x-title"), "a\tb ~");
  EXPECT_EQ(header_text(headers, "x-user"), "");
  EXPECT_EQ(header_text(headers, "x-aspect"), "");
  EXPECT_EQ(header_text(headers, "x-still"), "");
}

TEST(UploadHeaders, ATitleIsDecodedAsAFormValue) {
  // Raw tabs go before decoding, so "%4", tab, "1" joins up to "%41" and gives "A". A bare plus is
  // a blank while "%2B" is a real plus, incomplete escapes stay as written, and a lone byte FF
  // becomes the replacement character.
  const std::pair<std::string, std::string> cases[] = {
      {"My+clip", "My clip"},  {"%41%62", "Ab"},     {"a&title=b", "a"},   {"a#b", "a"},
      {"a\tb", "ab"},          {"%4\t1", "A"},       {"50%", "50%"},       {"%zz", "%zz"},
      {"%C3%A9", "\u00e9"},    {"%FF", "\uFFFD"},    {"%2B", "+"},         {"", ""},
  };
  for (const auto& [text, title] : cases) EXPECT_EQ(form_title(text), title) << text;
}

using api::testing::answer;

// Sends whole uploads through admin_upload to the fake service. A test builds a body with `file`
// or `raw`, runs it with `outcome` and looks at `uploads` for what arrived.
class Upload : public api::testing::ServiceTest {
 protected:
  // Starts from an administrator who may upload, with both services answering well. No token is
  // stored yet; a test that needs one puts it there, and sets a route again to change its answer.
  void SetUp() override {
    me(R"({"account":{"email":"a@b.c","isAdmin":true,"upload":true}})");
    fake.route(kApiHost, "/app/studio/v1/admin/upload", answer(200, R"({"jobId":"j1"})"));
    fake.route(kApiHost, "/app/studio/v1/admin/assign", answer(200, R"({"assigned":"u1"})"));
  }
  void me(const std::string& body) { fake.route(kApiHost, "/app/znq/v1/me", answer(200, body)); }
  // The clips folder is an empty path, since admin_upload never asks for it.
  Reach reach() {
    return Reach{studio, tasks.context().get_executor(), [] { return std::expected<fs::path, api::ApiError>(); }};
  }
  static shell::Body raw(std::vector<std::uint8_t> bytes, std::vector<shell::Header> headers) {
    return shell::RawBody{std::move(bytes), std::move(headers)};
  }
  // A body of `size` bytes whose last `still` bytes are the still picture.
  static shell::Body file(std::size_t size, std::string still, std::vector<shell::Header> more = {}) {
    // The length is passed as text so that tests can send malformed ones. header_text takes the
    // first match, so `more` can add headers but not override these three.
    std::vector<shell::Header> headers = {{"x-still", std::move(still)}, {"x-kind", "clip"}, {"x-aspect", "9:16"}};
    for (auto& header : more) headers.push_back(std::move(header));
    return raw(std::vector<std::uint8_t>(size, 7), std::move(headers));
  }
  // Gives "code: message" for a failure and the JSON record for a success.
  std::string outcome(shell::Body body) {
    auto uploaded = tasks.run(admin_upload(reach(), std::move(body)));
    if (!uploaded) return uploaded.error().code + ": " + uploaded.error().message;
    return json::to_text(json::to_value(*uploaded));
  }
  // Matches on the start of the target, because the details follow it as a query.
  std::vector<api::testing::Seen> uploads() const {
    std::vector<api::testing::Seen> found;
    for (auto& seen : fake.seen())
      if (seen.target.starts_with("/app/studio/v1/admin/upload")) found.push_back(seen);
    return found;
  }

  std::shared_ptr<token_store::testing::MemoryStore> store = std::make_shared<token_store::testing::MemoryStore>();
  Zovuzo studio{service, store};
};

TEST_F(Upload, AFileThatFailsItsChecksSendsNothing) {
  store->put("tok");
  const std::string bad_file = "bad_file: Pick a video file.";
  const std::string too_large = "too_large: That video is over 95 MB. Pick a shorter one.";
  const std::string bad_kind = "bad_kind: Pick what this video is for.";
  // A JSON body is turned down for its type, even though it names a still length.
  EXPECT_EQ(outcome(shell::JsonBody{R"({"x-still":"1"})"}), bad_file);
  EXPECT_EQ(outcome(raw({1, 2}, {{"x-kind", "clip"}, {"x-aspect", "9:16"}})), bad_file);
  // "11" is a proper number but longer than the 10-byte body; "1\x80" is unreadable and so counts
  // as missing.
  for (const std::string still : {"", "+", "-5", "1e3", "1 2", "11", "1\x80"})
    EXPECT_EQ(outcome(file(10, still)), bad_file) << still;
  // Without its 10-byte still this leaves 99614721 bytes of video, one too many.
  EXPECT_EQ(outcome(file(99614720 + 11, "10")), too_large);
  // Kind and aspect have to match exactly, capitals included. The last kind holds a byte outside
  // ASCII, so it is read as empty.
  const std::pair<std::string, std::string> kinds[] = {
      {"Clip", "9:16"}, {"clip", "16/9"}, {"clip", "4:3"}, {"", "9:16"}, {"name\x80", "16:9"}};
  for (const auto& [kind, aspect] : kinds)
    EXPECT_EQ(outcome(raw({1}, {{"x-still", "0"}, {"x-kind", kind}, {"x-aspect", aspect}})), bad_kind) << kind;
  // A token was stored throughout, so it was the checks that stopped these, before even the
  // account was asked for.
  EXPECT_TRUE(fake.seen().empty());

  // A file error comes before the token is read.
  store->put(std::nullopt);
  EXPECT_EQ(outcome(file(10, "11")), bad_file);
  // A still as long as the whole body passes the file checks, so the first thing to fail is the
  // missing token.
  EXPECT_EQ(outcome(file(10, "+10")).substr(0, 11), "signed_out:");
  EXPECT_TRUE(fake.seen().empty());
}

TEST_F(Upload, TheBodyReachesTheServiceByteForByteWithItsDetails) {
  store->put("tok");
  // The largest body, written and copied through plain pointers: element by
  // element, a hundred megabytes take seconds unoptimised.
  std::vector<std::uint8_t> bytes(99614720 + 12);
  // The vector is 12 bytes over the video limit, all of them the still, so the video is exactly as
  // large as allowed.
  std::uint8_t* const at = bytes.data();
  // The i / 251 term makes the pattern drift, so it does not simply repeat every 256 bytes and
  // hide a misplaced block.
  for (std::size_t i = 0, size = bytes.size(); i < size; ++i) at[i] = static_cast<std::uint8_t>(i * 31 + i / 251);
  // Copied before the bytes are moved into the request.
  const std::string expected(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  EXPECT_EQ(outcome(raw(std::move(bytes), {{"x-still", "+12"}, {"X-Kind", "background"}, {"x-aspect", "16:9"},
                                           {"x-title", "%20My+clip%41&x=1"}})),
            R"({"jobId":"j1","assign":null})");
  const auto sent = uploads();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  // The title was cut at "&", so "x=1" could not become a parameter of its own, then decoded and
  // trimmed. "+12" goes out as the plain number 12.
  EXPECT_EQ(sent[0].target, "/app/studio/v1/admin/upload?kind=background&aspect=16%3A9&stillBytes=12&title=My+clipA");
  EXPECT_EQ(sent[0].headers.find("Content-Type")->second, "application/octet-stream");
  EXPECT_EQ(sent[0].headers.find("Authorization")->second, "Bearer tok");
  // A plain truth check, because EXPECT_EQ would print both bodies on a mismatch.
  EXPECT_TRUE(sent[0].body == expected);
}

TEST_F(Upload, TitlesAreTrimmedCutAndLeftOutWhenBlank) {
  store->put("tok");
  // "+++%09" decodes to blanks and a tab, trims to nothing and leaves the parameter out. A title
  // of 100 characters is cut to 80, and the replacement character for "%FF" goes out as its three
  // UTF-8 bytes.
  const std::pair<std::string, std::string> cases[] = {
      {"+++%09", ""},
      {std::string(100, 'x'), "&title=" + std::string(80, 'x')},
      {"a%2Bb", "&title=a%2Bb"},
      {"a#b", "&title=a"},
      {"a\tb", "&title=ab"},
      {"%FF", "&title=%EF%BF%BD"},
  };
  for (const auto& [header, query] : cases) {
    EXPECT_EQ(outcome(file(3, "0", {{"x-title", header}})), R"({"jobId":"j1","assign":null})");
    EXPECT_EQ(uploads().back().target, "/app/studio/v1/admin/upload?kind=clip&aspect=9%3A16&stillBytes=0" + query)
        << header;
  }
}

TEST_F(Upload, OnlyAnAdministratorGivesTheVideoAway) {
  store->put("tok");
  // With a user named, the answer to the giving-away is returned under "assign".
  EXPECT_EQ(outcome(file(3, "1", {{"x-user", "u1"}})), R"({"jobId":"j1","assign":{"assigned":"u1"}})");
  EXPECT_EQ(fake.seen().back().body, R"({"jobId":"j1","userId":"u1"})");
  // An empty x-user means no one, so "assign" is null.
  EXPECT_EQ(outcome(file(3, "1", {{"x-user", ""}})), R"({"jobId":"j1","assign":null})");

  me(R"({"account":{"email":"a@b.c","isAdmin":false,"upload":true}})");
  const std::size_t before = fake.seen().size();
  // Without administrator rights a named user is ignored, not refused: the upload succeeds and
  // stays with the account.
  EXPECT_EQ(outcome(file(3, "1", {{"x-user", "u1"}})), R"({"jobId":"j1","assign":null})");
  const auto after = fake.seen();
  ASSERT_EQ(after.size(), before + 2);  // the account and the upload, nothing given
  EXPECT_EQ(after.back().target.substr(0, 28), "/app/studio/v1/admin/upload?");

  me(R"({"account":{"email":"a@b.c","isAdmin":false,"upload":false}})");
  EXPECT_EQ(outcome(file(3, "1")), "forbidden: Adding your own videos is not turned on for this account.");
  // Two requests from the upload above and one more for the account, so the refused file was not
  // sent.
  EXPECT_EQ(fake.seen().size(), before + 3);
}

TEST_F(Upload, AFailedGivingAwayKeepsTheUploadAndSaysSo) {
  store->put("tok");
  fake.route(kApiHost, "/app/studio/v1/admin/assign",
             answer(404, R"({"code":"user_not_found","error":"No such user."})"));
  const auto failed = tasks.run(admin_upload(reach(), file(3, "1", {{"x-user", "u9"}})));
  ASSERT_FALSE(failed);
  // The service's code is kept, but the error is otherwise a local one with the prefixed message.
  EXPECT_EQ(failed.error().debug_text(), api::ApiError::local("user_not_found",
                                                 "Saved in your library, but giving it to them failed: No such user.").debug_text());
  EXPECT_EQ(uploads().size(), 1u);
  // The id's length is checked only in the giving-away step, after the upload, so this too reports
  // the video as saved. The message still speaks of a video because "not_found" covers both.
  EXPECT_EQ(outcome(file(3, "1", {{"x-user", std::string(129, 'u')}})),
            "not_found: Saved in your library, but giving it to them failed: Video not found.");
}

TEST_F(Upload, TheAnswerMustNameAValidJob) {
  store->put("tok");
  // The service answers 200 here, but a job id that is 65 characters long or holds a slash is not
  // accepted.
  for (const std::string& id : {std::string(65, 'j'), std::string("a/b")}) {
    fake.route(kApiHost, "/app/studio/v1/admin/upload", answer(200, R"({"jobId":")" + id + R"("})"));
    EXPECT_EQ(outcome(file(3, "1")), "bad_response: Something went wrong. Please try again.") << id;
  }
}

TEST_F(Upload, ASignedOutAccountSendsNoFile) {
  me(R"({"account":null})");
  // A token is stored, so the first check passes; it is the account answer of null that ends the
  // upload before the file is sent.
  store->put("tok");
  EXPECT_EQ(outcome(file(3, "1")).substr(0, 11), "signed_out:");
  EXPECT_TRUE(uploads().empty());
}

}  // namespace
}  // namespace library_admin
