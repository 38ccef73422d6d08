#include "support_chat/picture.hpp"

#include <gtest/gtest.h>

#include "chat_fixture.hpp"

namespace support_chat {

using namespace support;  // the chat's records, checks and failures, which its commands build on
namespace {

using namespace std::chrono_literals;

const std::string kLink = "https://zarnell.app/api/chat/image/abc-123";

std::string png(std::size_t size) {
  std::string bytes("\x89PNG\r\n\x1A\n", 8);
  bytes.resize(size, 'p');
  return bytes;
}

class PictureFetch : public ChatTest {
 protected:
  void serve(const std::string& host, const std::string& path, httplib::Server::Handler handler) {
    fake.route(host, path, std::move(handler));
  }
  void redirect(const std::string& from_path, const std::string& to) {
    serve("zarnell.app", from_path, [to](const httplib::Request&, httplib::Response& r) { r.set_redirect(to); });
  }
  std::expected<std::vector<std::uint8_t>, api::ApiError> fetch(const std::string& link,
                                                                std::chrono::milliseconds limit = kPictureTimeLimit) {
    return run(support_image(service, link, limit));
  }
};

TEST_F(PictureFetch, AGoodPictureComesBackWholeWithoutTheToken) {
  const std::string bytes = png(4096);
  serve("zarnell.app", "/api/chat/image/abc-123",
        [bytes](const httplib::Request&, httplib::Response& r) { r.set_content(bytes, "image/png"); });
  const auto picture = fetch(kLink);
  ASSERT_TRUE(picture) << picture.error().code;
  EXPECT_EQ(std::string(picture->begin(), picture->end()), bytes);
  EXPECT_FALSE(fake.seen().front().headers.contains("Authorization"));
}

TEST_F(PictureFetch, EveryFailureIsTheSameNetworkError) {
  redirect("/api/chat/image/away", "https://elsewhere.example/a.png");
  redirect("/api/chat/image/round", "https://evil.example/back");
  serve("evil.example", "/back",
        [](const httplib::Request&, httplib::Response& r) { r.set_redirect(kLink); });
  serve("zarnell.app", "/api/chat/image/stated", [](const httplib::Request&, httplib::Response& r) {
    r.set_content_provider(6'000'000, "image/png", [](size_t offset, size_t, httplib::DataSink& sink) {
      if (offset == 0) sink.write("\x89PNG\r\n\x1A\n", 8);
      return offset == 0;
    });
  });
  serve("zarnell.app", "/api/chat/image/page", [](const httplib::Request&, httplib::Response& r) {
    r.set_content("<!doctype html><p>hello</p>", "text/html");
  });
  serve("zarnell.app", "/api/chat/image/growing", [](const httplib::Request&, httplib::Response& r) {
    r.set_chunked_content_provider("image/png", [sent = std::size_t{0}](size_t, httplib::DataSink& sink) mutable {
      const std::string piece = sent == 0 ? png(65536) : std::string(65536, 'p');
      sent += piece.size();
      sink.write(piece.data(), piece.size());
      if (sent > 6'000'000) sink.done();
      return true;
    });
  });
  serve("zarnell.app", "/api/chat/image/slow", [this](const httplib::Request&, httplib::Response& r) {
    fake.hold();
    r.set_content(png(64), "image/png");
  });
  serve("zarnell.app", "/api/chat/image/missing",
        [](const httplib::Request&, httplib::Response& r) { r.status = 404; });

  struct Case {
    const char* what;
    std::string link;
    std::chrono::milliseconds limit = kPictureTimeLimit;
  } cases[] = {
      {"a refused link", "https://elsewhere.example/api/chat/image/abc-123"},
      {"a redirect to another host", "https://zarnell.app/api/chat/image/away"},
      {"a redirect through another host and back", "https://zarnell.app/api/chat/image/round"},
      {"a stated length above 5 MiB", "https://zarnell.app/api/chat/image/stated"},
      {"an HTML page", "https://zarnell.app/api/chat/image/page"},
      {"a body growing past 5 MiB", "https://zarnell.app/api/chat/image/growing"},
      {"a reply slower than the limit", "https://zarnell.app/api/chat/image/slow", 300ms},
      {"a missing picture", "https://zarnell.app/api/chat/image/missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto picture = fetch(c.link, c.limit);
    ASSERT_FALSE(picture);
    EXPECT_EQ(picture.error().code, "network");
    EXPECT_EQ(picture.error().message, "Could not load that photo.");
  }
  EXPECT_FALSE(fake.saw_host("elsewhere.example"));
  EXPECT_FALSE(fake.saw_host("evil.example")) << "no hop to another host is requested";
}

}  // namespace
}  // namespace support_chat