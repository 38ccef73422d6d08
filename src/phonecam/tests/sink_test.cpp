// The local frame receiver over real loopback sockets: the exact answer bytes,
// whether the connection stays open, the connection limit, the head limit,
// the idle limit and what reaches the phone slot.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "base/owned_fd.hpp"
#include "phonecam/sink.hpp"
#include "player_pool/phone_slot.hpp"
#include "test_support/eventually.hpp"

namespace phonecam::sink {
namespace {

using namespace std::chrono_literals;

std::string reply(std::string_view status, bool keep) {
  return "HTTP/1.1 " + std::string(status) +
         "\r\nAccess-Control-Allow-Origin: *\r\nAccess-Control-Allow-Methods: POST\r\nContent-Length: 0\r\nConnection: " +
         (keep ? "keep-alive" : "close") + "\r\n\r\n";
}

// One client connection to the receiver.
class Client {
 public:
  explicit Client(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool connected() const { return connected_; }
  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return;  // the receiver may have closed: what it answered is what the test reads
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  // Bytes until `count` arrived, the receiver closed or 10 s passed.
  std::string receive(std::size_t count) {
    std::string got;
    while (got.size() < count) {
      pollfd p{fd_.get(), POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0) break;
      char buffer[4096];
      const ssize_t n = ::recv(fd_.get(), buffer, sizeof buffer, 0);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
  // The receiver ended the connection (without a further byte) within 10 s.
  bool closed() {
    pollfd p{fd_.get(), POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) return false;
    char byte;
    return ::recv(fd_.get(), &byte, 1, 0) == 0;
  }

 private:
  base::OwnedFd fd_;
  bool connected_ = false;
};

class SinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    receiver = Receiver::start(slot, limits);
    ASSERT_TRUE(receiver);
    const std::string& url = receiver->url();
    const std::string prefix = "http://127.0.0.1:";
    ASSERT_TRUE(url.starts_with(prefix));
    port = static_cast<std::uint16_t>(std::stoi(url.substr(prefix.size())));
    token = url.substr(url.find("?t=") + 3);
  }

  std::string post(std::string_view query, std::size_t length, bool with_length = true) const {
    return "POST /frame?" + std::string(query) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
           (with_length ? "content-length :  " + std::to_string(length) + " \r\n" : "") + "\r\n";
  }

  Limits limits;
  // The test's own slot, as a studio's phones keep theirs.
  const std::shared_ptr<player_pool::phone::PhoneSlot> slot = std::make_shared<player_pool::phone::PhoneSlot>();
  std::unique_ptr<Receiver> receiver;
  std::uint16_t port = 0;
  std::string token;
};

TEST_F(SinkTest, TheAddressHoldsAFreshTokenOfThirtyTwoHexDigits) {
  EXPECT_EQ(token.size(), 32u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  const auto other = Receiver::start(slot);
  ASSERT_TRUE(other);
  EXPECT_NE(other->url().substr(other->url().find("?t=")), "?t=" + token);
}

TEST_F(SinkTest, RequestsAreAnsweredAndClosedAsTheirStatusSays) {
  const std::string good = "t=" + token + "&w=64&h=48&fmt=NV12";
  std::string wrong_last = token;
  wrong_last.back() = wrong_last.back() == '0' ? '1' : '0';
  const struct {
    std::string name, request, want;
    bool stays_open;
  } cases[] = {
      {"options anywhere", "OPTIONS /anything HTTP/1.1\r\n\r\n", reply("204 No Content", true), true},
      {"get", "GET /frame?" + good + " HTTP/1.1\r\n\r\n", reply("405 Method Not Allowed", false), false},
      {"no question mark", "POST /frames HTTP/1.1\r\nContent-Length: 0\r\n\r\n", reply("404 Not Found", false), false},
      {"no width", post("t=" + token + "&h=48&fmt=NV12", 4608), reply("400 Bad Request", false), false},
      {"no length", post(good, 0, false), reply("411 Length Required", false), false},
      {"last token character", post("t=" + wrong_last + "&w=64&h=48&fmt=NV12", 4608), reply("403 Forbidden", false),
       false},
      {"right token second", post("t=" + wrong_last + "&t=" + token + "&w=64&h=48&fmt=NV12", 4608),
       reply("403 Forbidden", false), false},
      {"no token", post("w=64&h=48&fmt=NV12", 4608), reply("403 Forbidden", false), false},
      {"unknown format", post("t=" + token + "&w=64&h=48&fmt=nv12", 4608), reply("400 Bad Request", false), false},
      {"odd rotation", post(good + "&rot=45", 4608), reply("400 Bad Request", false), false},
      // Refused on its head alone: the body is never sent, and never waited for.
      {"one byte short", post(good, 4607), reply("400 Bad Request", false), false},
  };
  for (const auto& c : cases) {
    Client client(port);
    ASSERT_TRUE(client.connected());
    client.send(c.request);
    EXPECT_EQ(client.receive(c.want.size()), c.want) << c.name;
    if (c.stays_open) {
      client.send("OPTIONS / HTTP/1.1\r\n\r\n");
      EXPECT_EQ(client.receive(reply("204 No Content", true).size()), reply("204 No Content", true)) << c.name;
    } else {
      EXPECT_TRUE(client.closed()) << c.name;
    }
  }
}

// The size of the newest frame the slot holds as its camera reads it
// (upright), or none when nothing new was stored.
std::optional<std::pair<std::uint32_t, std::uint32_t>> newest(player_pool::phone::PhoneCamera& camera) {
  auto frame = camera.next_frame();
  if (!frame || !*frame) return std::nullopt;
  return std::pair{(*frame)->width, (*frame)->height};
}

TEST_F(SinkTest, UploadsOnOneConnectionEachReachTheSlot) {
  player_pool::phone::PhoneCamera camera(slot);
  Client client(port);
  const struct {
    std::string params;
    std::pair<std::uint32_t, std::uint32_t> upright;
  } uploads[] = {{"&w=+64&h=48&fmt=NV12&rot=90", {48, 64}}, {"&w=64&h=48&fmt=NV12", {64, 48}}};
  for (const auto& up : uploads) {
    client.send(post("t=" + token + up.params, 4608) + std::string(4608, '\x80'));
    ASSERT_EQ(client.receive(reply("200 OK", true).size()), reply("200 OK", true)) << up.params;
    EXPECT_EQ(newest(camera), up.upright) << up.params;
  }
}

TEST_F(SinkTest, AFifthConnectionIsClosedAtOnce) {
  std::vector<std::unique_ptr<Client>> four;
  for (int i = 0; i < 4; ++i) {
    four.push_back(std::make_unique<Client>(port));
    // An answered request shows the connection is being served.
    four.back()->send("OPTIONS / HTTP/1.1\r\n\r\n");
    ASSERT_EQ(four.back()->receive(reply("204 No Content", true).size()), reply("204 No Content", true));
  }
  EXPECT_EQ(receiver->live(), 4u);
  Client fifth(port);
  EXPECT_TRUE(fifth.closed());
  four.pop_back();
  EXPECT_TRUE(test_support::eventually([&] { return receiver->live() == 3; }));
  Client next(port);
  next.send("OPTIONS / HTTP/1.1\r\n\r\n");
  EXPECT_EQ(next.receive(reply("204 No Content", true).size()), reply("204 No Content", true));
}

TEST_F(SinkTest, AnOverlongHeadEndsTheConnectionSilently) {
  Client fits(port);
  fits.send("OPTIONS / HTTP/1.1\r\nX: " + std::string(8191 - 20 - 5 - 2, 'a') + "\r\n\r\n");
  EXPECT_EQ(fits.receive(reply("204 No Content", true).size()), reply("204 No Content", true));
  Client over(port);
  over.send("OPTIONS / HTTP/1.1\r\nX: " + std::string(8192 - 20 - 5 - 2, 'a') + "\r\n\r\n");
  EXPECT_TRUE(over.closed());
}

TEST(SinkLimits, AnIdleConnectionIsClosedAfterTheReadLimit) {
  const auto receiver = Receiver::start(std::make_shared<player_pool::phone::PhoneSlot>(), Limits{200ms, 200ms});
  ASSERT_TRUE(receiver);
  const std::string& url = receiver->url();
  Client idle(static_cast<std::uint16_t>(std::stoi(url.substr(url.rfind(':') + 1))));
  const auto began = std::chrono::steady_clock::now();
  EXPECT_TRUE(idle.closed());
  EXPECT_GE(std::chrono::steady_clock::now() - began, 150ms);
  EXPECT_TRUE(test_support::eventually([&] { return receiver->live() == 0; }));
}

TEST(SinkLimits, StoppingEndsOpenConnections) {
  auto receiver = Receiver::start(std::make_shared<player_pool::phone::PhoneSlot>());
  ASSERT_TRUE(receiver);
  const std::string& url = receiver->url();
  Client open(static_cast<std::uint16_t>(std::stoi(url.substr(url.rfind(':') + 1))));
  open.send("OPTIONS / HTTP/1.1\r\n\r\n");
  ASSERT_FALSE(open.receive(10).empty());
  receiver.reset();  // joins the accept thread and the connection's
  EXPECT_TRUE(open.closed());
}

}  // namespace
}  // namespace phonecam::sink
