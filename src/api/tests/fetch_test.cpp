// Api::download_to and Api::image against the fake web service, redirects
// checked hop by hop.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "api/rules.hpp"
#include "api/testing/fake_service.hpp"

namespace api {
namespace {

using testing::Route;
using testing::ServiceTest;

// Links under this prefix are held to it at each redirect, while a link elsewhere may be
// redirected to other hosts.
const std::string kSample = "https://media.zarnell.app/battles-media/ai-studio/sample/";
const ApiError kBadLink = ApiError::local("bad_response", "Video link is not valid.");
const ApiError kNoDownload = ApiError::local("network", "Could not download the video. Try again.");
const ApiError kTooLarge = ApiError::local("too_large", "This video is too large to save.");
const ApiError kBadPhoto = ApiError::local("bad_request", "That photo link is not valid.");
const ApiError kNoPhoto = ApiError::local("network", "Could not load their photo. Choose one instead.");

// The route holds its own copy of the bytes, since it runs long after this call returns. With
// stated_length false the body goes out chunked, so the client learns its size only by counting
// what arrives.
Route body(std::string bytes, bool stated_length = true) {
  return [bytes, stated_length](const httplib::Request&, httplib::Response& response) {
    if (stated_length) {
      response.set_content(bytes, "application/octet-stream");
      return;
    }
    // The provider copies bytes again because it runs after the handler has returned. done() ends
    // the body; without it httplib would call the provider again and send the same bytes twice.
    response.set_chunked_content_provider("application/octet-stream", [bytes](std::size_t, httplib::DataSink& sink) {
      sink.write(bytes.data(), bytes.size());
      sink.done();
      return true;
    });
  };
}

// The target goes out as given, so a test can send a relative address such as ok.mp4 or another
// scheme.
Route redirect(std::string to) {
  return [to](const httplib::Request&, httplib::Response& response) { response.set_redirect(to, 302); };
}

class Fetch : public ServiceTest {
 protected:
  // The default limit of 10 bytes lets short literals sit exactly on the boundary or one past it.
  std::expected<void, ApiError> download(const std::string& url, std::uint64_t limit = 10) {
    return tasks.run(service.download_to(url, file, limit));
  }
  // stage_image_url_ok is handed to the service as the rule for which addresses a picture may come
  // from.
  std::expected<Picture, ApiError> picture(const std::string& url, std::uint64_t limit = 100) {
    return tasks.run(service.image(url, stage_image_url_ok, limit));
  }
  // A file that can't be opened also reads as an empty string, so absence is tested with exists
  // instead.
  std::string read_file() const {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // One path serves all downloads of a test, so a later download meets whatever an earlier one
  // left there.
  std::filesystem::path file = dir / "clip.mp4.part";
};

// Ten bytes equal the limit and are kept, eleven are refused. Both framings are tried, because a
// stated length gives the size ahead of the body and a chunked one doesn't.
TEST_F(Fetch, DownloadKeepsABodyUpToTheLimitAndNothingBeyond) {
  for (bool stated : {true, false}) {
    const std::string name = stated ? "stated" : "chunked";
    fake.route("elsewhere.example", "/fits", body("0123456789", stated));
    fake.route("elsewhere.example", "/over", body("0123456789A", stated));
    ASSERT_TRUE(download("https://elsewhere.example/fits")) << name;
    EXPECT_EQ(read_file(), "0123456789") << name;
    // The finished file must be readable and writable by its owner alone.
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    EXPECT_EQ(download("https://elsewhere.example/over"), std::unexpected(kTooLarge)) << name;
    EXPECT_FALSE(std::filesystem::exists(file)) << name;  // the earlier file went too
  }
}

TEST_F(Fetch, DownloadFailuresLeaveNoFile) {
  fake.route("elsewhere.example", "/missing", [](const httplib::Request&, httplib::Response& r) {
    r.status = 404;
    r.set_content(R"({"code":"gone","error":"Gone"})", "application/json");
  });
  fake.route("elsewhere.example", "/broken", [](const httplib::Request&, httplib::Response& r) {
    // The response promises 8 bytes. The call at offset 0 sends four, and the next one, at offset
    // 4, returns false, so the body ends short.
    r.set_content_provider(8, "application/octet-stream", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
      if (offset == 0) return sink.write("0123", 4);
      return false;  // the connection closes with four bytes missing
    });
  });
  fake.route("elsewhere.example", "/to-ftp", redirect("ftp://elsewhere.example/x"));
  // The first three fail once a request has been made and give the network error. The last two are
  // refused for the link itself, as the first address must be https.
  const std::vector<std::pair<std::string, ApiError>> cases = {
      {"https://elsewhere.example/missing", kNoDownload},
      {"https://elsewhere.example/broken", kNoDownload},
      {"https://elsewhere.example/to-ftp", kNoDownload},  // redirects lead only to http or https
      {"http://elsewhere.example/plain", kBadLink},
      {"ftp://elsewhere.example/x", kBadLink},
  };
  for (const auto& [url, error] : cases) {
    // Planting a file first means its absence afterwards proves removal, even for links that are
    // refused without a request.
    std::ofstream(file) << "stood here before";
    EXPECT_EQ(download(url), std::unexpected(error)) << url;
    EXPECT_FALSE(std::filesystem::exists(file)) << url;
  }
  for (const auto& seen : fake.seen()) EXPECT_NE(seen.target, "/plain");  // refused before any request
}

TEST_F(Fetch, DownloadChecksEveryRedirectOfASampleLink) {
  fake.route("media.zarnell.app", "/battles-media/ai-studio/sample/away.mp4", redirect("https://elsewhere.example/a"));
  // This chain stays on one host and ends back under the prefix, so only a check of each hop, path
  // included, can refuse it.
  fake.route("media.zarnell.app", "/battles-media/ai-studio/sample/round.mp4", redirect("/detour/x"));
  fake.route("media.zarnell.app", "/detour/x", redirect(kSample + "ok.mp4"));
  fake.route("media.zarnell.app", "/battles-media/ai-studio/sample/hop.mp4", redirect("ok.mp4"));
  fake.route("media.zarnell.app", "/battles-media/ai-studio/sample/ok.mp4", body("clip"));
  fake.route("elsewhere.example", "/a", body("clip"));
  fake.route("elsewhere.example", "/free", redirect("https://evil.example/anywhere"));
  fake.route("evil.example", "/anywhere", body("clip"));

  EXPECT_EQ(download(kSample + "away.mp4"), std::unexpected(kBadLink));
  // This has to come before the /free download below, which does reach that host.
  EXPECT_FALSE(fake.saw_host("elsewhere.example"));
  EXPECT_EQ(download(kSample + "round.mp4"), std::unexpected(kBadLink));
  for (const auto& seen : fake.seen()) EXPECT_NE(seen.target, "/detour/x");  // refused at the first hop
  EXPECT_TRUE(download(kSample + "hop.mp4"));  // a relative redirect that stays under the prefix
  EXPECT_EQ(read_file(), "clip");
  EXPECT_TRUE(download("https://elsewhere.example/free"));  // under neither prefix: anywhere
}

// body serves everything as application/octet-stream, so the expected types can only come from the
// bytes themselves.
TEST_F(Fetch, PicturesAreNamedByTheirFirstBytes) {
  const std::string png("\x89PNG\r\n\x1A\n....", 12);
  // Three bytes are enough for a JPEG and two are not. A WebP needs RIFF at the start and WEBP
  // after four more bytes.
  const std::vector<std::pair<std::string, std::expected<Picture, ApiError>>> cases = {
      {png, Picture{png, "image/png"}},
      {"\xFF\xD8\xFF", Picture{"\xFF\xD8\xFF", "image/jpeg"}},
      {"RIFF....WEBPVP8 ", Picture{"RIFF....WEBPVP8 ", "image/webp"}},
      {"\xFF\xD8", std::unexpected(kNoPhoto)},
      {"GIF89a......", std::unexpected(kNoPhoto)},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", std::unexpected(kNoPhoto)},
  };
  for (const auto& [bytes, expected] : cases) {
    // Each pass registers the same address again, so the cases rely on the newest route taking the
    // place of the last.
    fake.route("p16.tiktokcdn.com", "/pic", body(bytes));
    const auto got = picture("https://p16.tiktokcdn.com/pic");
    // EXPECT_EQ doesn't stop the test on a mismatch, so the two conditions below keep value and
    // error from being read on the wrong side.
    EXPECT_EQ(got.has_value(), expected.has_value()) << bytes;
    if (got && expected) {
      EXPECT_EQ(got->bytes, expected->bytes);
      EXPECT_EQ(got->mime, expected->mime);
    }
    if (!got && !expected) {
      EXPECT_EQ(got.error(), expected.error());
    }
  }
}

TEST_F(Fetch, PicturesStayOnAllowedHostsAtEveryHop) {
  // The chain leaves the allowed hosts and comes back to a real picture, so checking only the
  // first and last address would let it through.
  fake.route("p16.tiktokcdn.com", "/out", redirect("https://evil.example/in"));
  fake.route("evil.example", "/in", redirect("https://p16.tiktokcdn.com/real"));
  fake.route("p16.tiktokcdn.com", "/real", body("\xFF\xD8\xFF"));
  EXPECT_EQ(picture("https://evil.example/real").error(), kBadPhoto);
  EXPECT_EQ(picture("https://p16.tiktokcdn.com/out").error(), kBadPhoto);
  EXPECT_FALSE(fake.saw_host("evil.example"));
  // Below the base is allowed too.
  fake.route("api.zarnell.app", "/app/studio/v1/avatar", redirect("https://zarnell.app/a"));
  fake.route("zarnell.app", "/a", body("\xFF\xD8\xFF"));
  EXPECT_TRUE(picture("https://api.zarnell.app/app/studio/v1/avatar"));

  // Even hops live on one host and odd hops on the other, each pointing to the next number on the
  // opposite host. From /r1 the redirects are r1 to r10, ten in all, ending at /r11; starting at
  // /r0 adds one more.
  for (int hop = 0; hop < 11; ++hop)
    fake.route(hop % 2 ? "zarnell.app" : "p16.tiktokcdn.com", "/r" + std::to_string(hop),
               redirect(std::string(hop % 2 ? "https://p16.tiktokcdn.com" : "https://zarnell.app") + "/r" +
                        std::to_string(hop + 1)));
  fake.route("zarnell.app", "/r11", body("\xFF\xD8\xFF"));
  fake.route("p16.tiktokcdn.com", "/r11", body("\xFF\xD8\xFF"));
  EXPECT_TRUE(picture("https://zarnell.app/r1"));  // ten redirects
  // Every address here is allowed, so the error is the general one for a failed load and not the
  // bad link one.
  EXPECT_EQ(picture("https://p16.tiktokcdn.com/r0").error(), kNoPhoto);  // eleven
}

// The three marker bytes make each body a valid JPEG, leaving size as the only ground for refusal:
// 3 + 98 is 101, one over the limit, and 3 + 97 is exactly 100.
TEST_F(Fetch, PicturesOverTheCapAreRefused) {
  for (bool stated : {true, false}) {
    fake.route("p16.tiktokcdn.com", "/big", body(std::string("\xFF\xD8\xFF") + std::string(98, 'x'), stated));
    fake.route("p16.tiktokcdn.com", "/full", body(std::string("\xFF\xD8\xFF") + std::string(97, 'x'), stated));
    EXPECT_EQ(picture("https://p16.tiktokcdn.com/big").error(), kNoPhoto) << stated;
    EXPECT_TRUE(picture("https://p16.tiktokcdn.com/full")) << stated;
  }
}

}  // namespace
}  // namespace api
