// A phone camera as the page meets it, in the running studio against a
// loopback web service (signed in through a Secret Service of its own): the
// page opens a session and picks the phone as its camera; full-size frames
// posted to the session's local frame address, and one sent with the frame
// command, are what a reader of the studio's camera then sees.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "camcore/client.hpp"
#include "camhost/device.hpp"
#include "web_studio.hpp"

namespace {

using namespace app_test;
using namespace std::chrono_literals;

const std::string kSession = "0123456789abcdef0123456789abcdef";

// An NV12 frame of one colour.
std::string nv12(std::uint32_t width, std::uint32_t height, std::uint8_t y, std::uint8_t u, std::uint8_t v) {
  std::string frame(std::size_t{width} * height, static_cast<char>(y));
  for (std::size_t i = 0; i < std::size_t{width} * height / 4; ++i) {
    frame.push_back(static_cast<char>(u));
    frame.push_back(static_cast<char>(v));
  }
  return frame;
}

// POSTs `body` to the receiver at `url` ("http://127.0.0.1:port/frame?t=…")
// with `params` added; the receiver's status line.
std::string post_frame(const std::string& url, const std::string& params, const std::string& body) {
  const std::string host = "http://127.0.0.1:";
  const std::size_t slash = url.find('/', host.size());
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(url.substr(host.size(), slash - host.size()))));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string status = "no connection";
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    std::string_view request_left;
    const std::string request = "POST " + url.substr(slash) + params + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    for (request_left = request; !request_left.empty();) {
      const ssize_t n = ::send(fd, request_left.data(), request_left.size(), MSG_NOSIGNAL);
      if (n <= 0) break;
      request_left.remove_prefix(static_cast<std::size_t>(n));
    }
    std::string got;
    pollfd p{fd, POLLIN, 0};
    while (got.find("\r\n") == std::string::npos && ::poll(&p, 1, 10000) > 0) {
      char buffer[512];
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    status = got.substr(0, got.find("\r\n"));
  }
  ::close(fd);
  return status;
}

// The camera picture's centre is mostly the colour channel `strong` (0 blue, 2 red).
bool centre_is(const camcore::SharedSurface& picture, int strong) {
  const std::uint8_t* px = picture.data() + picture.height() / 2 * picture.stride() + picture.width() / 2 * 4;
  for (int c = 0; c < 3; ++c)
    if ((c == strong) != (px[c] > 150)) return false;
  return true;
}

// Feeds the phone and reads the camera until its picture's centre is that
// colour (at most 60 s): the camera opens the phone once a frame is fresh.
bool camera_shows(camcore::SourceReader& reader, int strong, const std::function<void()>& feed) {
  for (const auto until = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < until;) {
    feed();
    for (const auto read_until = std::chrono::steady_clock::now() + 1s; std::chrono::steady_clock::now() < read_until;) {
      auto frame = reader.next(100ms);
      if (!frame) return false;
      if (*frame && centre_is(*(*frame)->surface, strong)) return true;
    }
  }
  return false;
}

class PhonecamWebTest : public WebStudioTest {};

TEST_F(PhonecamWebTest, FramesFromTheReceiverAndTheCommandReachTheCamera) {
  answer(fake, "/app/studio/v1/phonecam/session",
         R"({"sessionId":")" + kSession +
             R"(","joinUrl":"https://zarnell.app/studio/cam#t=j","expiresAt":9,"serverNow":1,"iceServers":[]})");
  Studio studio("phonecam-web");
  start_with_service(studio);
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  ASSERT_TRUE(wait_for([&] { return camhost::device_answers(studio.camera_socket(), 500ms); }, 30s))
      << studio.log_text();
  auto reader = camcore::SourceReader::connect(studio.camera_socket());
  ASSERT_TRUE(reader) << reader.error();

  const auto started = studio.run_page_script(R"(
const session = await zarnell.invoke("phonecam_start", {});
await zarnell.invoke("setup_select", { camera: "phone" });
return session;
)");
  ASSERT_TRUE(started) << studio.log_text();
  const auto session = json::parse(*started);
  ASSERT_TRUE(session && session->if_object()) << *started;
  const json::Value* native = session->if_object()->find("native");
  EXPECT_TRUE(native && native->if_bool() && *native->if_bool()) << *started;
  const json::Value* frame_url = session->if_object()->find("frameUrl");
  ASSERT_TRUE(frame_url && frame_url->if_string()) << *started;
  const std::string url(std::string_view(*frame_url->if_string()));
  EXPECT_EQ(studio.log_text().find(url.substr(url.find("?t=") + 3)), std::string::npos) << "the token is never logged";

  // Red in NV12 (limited range), at the phone's full size and at an odd-looking even one.
  const std::string red = nv12(1080, 1920, 81, 90, 240);
  EXPECT_EQ(post_frame(url, "&w=1080&h=1920&fmt=NV12", red), "HTTP/1.1 200 OK");
  EXPECT_EQ(post_frame(url, "&w=1078&h=1918&fmt=NV12", nv12(1078, 1918, 81, 90, 240)), "HTTP/1.1 200 OK");
  EXPECT_TRUE(camera_shows(*reader, 2, [&] { post_frame(url, "&w=1080&h=1920&fmt=NV12", red); })) << studio.log_text();

  // Blue BGRA from the page itself.
  std::optional<std::string> sent;
  EXPECT_TRUE(camera_shows(*reader, 0, [&] {
    std::filesystem::remove(studio.home() / "page-answer.json");  // the driver then runs the next script
    sent = studio.run_page_script(R"(
const pixels = new Uint8Array(1080 * 1920 * 4);
for (let i = 0; i < pixels.length; i += 4) { pixels[i] = 230; pixels[i + 3] = 255; }
return await zarnell.invoke("phonecam_frame", pixels, { headers: { "x-w": "1080", "x-h": "1920", "x-fmt": "BGRA" } });
)");
  })) << studio.log_text();
  EXPECT_EQ(sent, "null");

  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  // The receiver stopped with the rest of the studio, before its last line.
  EXPECT_NE(studio.log_text().find(" exit teardown done\n"), std::string::npos) << studio.log_text();
  EXPECT_EQ(post_frame(url, "&w=2&h=2&fmt=NV12", std::string(6, '\0')), "no connection");
}

}  // namespace
