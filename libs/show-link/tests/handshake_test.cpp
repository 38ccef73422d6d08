// The studio's client handshake against the test Stage machine on loopback.
#include <gtest/gtest.h>

#include "bytes.hpp"
#include "show_link/crypto/x25519.hpp"
#include "show_link/frame/frame.hpp"
#include "show_link/net/socket.hpp"
#include "show_link/noise/session.hpp"
#include "show_link/testing/fake_stage.hpp"

namespace show_link::noise {
namespace {

using testing::FakeStage;
using testing::StageScript;

const crypto::Key kStudioSecret =
    testing::key_from_hex("1111111111111111111111111111111111111111111111111111111111111111");
const crypto::Key kStageSecret =
    testing::key_from_hex("2222222222222222222222222222222222222222222222222222222222222222");
// The key a Stage holds when it is not the one the client expects. The failure cases also look for
// a run of its digits in the error text.
const crypto::Key kOtherSecret =
    testing::key_from_hex("3333333333333333333333333333333333333333333333333333333333333333");

// value() throws if no public key can be made, so a bad constant fails loudly instead of going on
// with an empty key.
crypto::Key public_of(const crypto::Key& secret) { return crypto::x25519_public(secret).value(); }

// Counts the frame payloads that cross a socket, in each direction.
class CountingStream final : public net::Stream {
 public:
  // Keeps a reference, so the socket must stay in place while reads and writes go through the
  // stream.
  explicit CountingStream(net::Socket& socket) : socket_(socket) {}
  std::vector<std::size_t> sent;
  std::vector<std::size_t> received;

  std::expected<std::size_t, std::error_code> read_some(std::span<std::uint8_t> out) override {
    // read_frame asks for the 2 length bytes, then for the payload; on
    // loopback the length bytes come in one read.
    auto got = socket_.read_some(out);
    if (!got) return got;
    // While payload bytes are outstanding, each read counts against them, and a payload may come
    // in several pieces. At zero the next two-byte read is taken as a new length, so a payload
    // piece of two bytes is not mistaken for one.
    if (payload_left_ > 0) {
      payload_left_ -= *got;
    } else if (*got == 2) {
      // High byte first: 0x00 0x60 gives 96, which is noted once when the length arrives, not when
      // the payload is complete.
      payload_left_ = static_cast<std::size_t>(out[0]) << 8 | out[1];
      received.push_back(payload_left_);
    }
    return got;
  }
  std::expected<std::size_t, std::error_code> write_some(std::span<const std::uint8_t> bytes) override {
    auto wrote = socket_.write_some(bytes);
    // The buffer holds the two length bytes as well, so 35 bytes are noted as 33. This relies on
    // write_frame offering the prefix and payload in a single call.
    if (wrote) sent.push_back(bytes.size() - 2);
    return wrote;
  }

 private:
  net::Socket& socket_;
  std::size_t payload_left_ = 0;
};

// Hands the socket back with the session, so that a test can go on talking over the connection
// whose handshake was counted.
struct Dialled {
  net::Socket socket;
  std::expected<Session, LinkError> session;
  std::vector<std::size_t> sent;
  std::vector<std::size_t> received;
};

// Connects and runs the client's side of the handshake. Without a pinned key it opens with XX,
// with one it opens with IK. The read time-out keeps a Stage that does not answer from hanging the
// test.
Dialled dial(const FakeStage& stage, const std::optional<crypto::Key>& pinned,
             std::chrono::milliseconds read_timeout = std::chrono::seconds(5)) {
  auto socket = net::Socket::connect(stage.address(), std::chrono::seconds(1));
  EXPECT_TRUE(socket);
  EXPECT_TRUE(socket->set_read_timeout(read_timeout));
  CountingStream counting(*socket);
  auto session = client_handshake(counting, kStudioSecret, pinned);
  // The socket moves to the caller while the counting stream still refers to the local one; from
  // here on only its two lists are read.
  return {std::move(*socket), std::move(session), counting.sent, counting.received};
}

struct GoodCase {
  const char* name;
  std::optional<crypto::Key> pinned;
  std::uint8_t mode;
  std::vector<std::size_t> sent;
  std::vector<std::size_t> received;
};

class HandshakeSucceeds : public ::testing::TestWithParam<GoodCase> {};

TEST_P(HandshakeSucceeds, SizesModeAndKeys) {
  FakeStage stage({.static_secret = kStageSecret});
  auto dialled = dial(stage, GetParam().pinned);
  ASSERT_TRUE(dialled.session) << dialled.session.error().text;
  EXPECT_EQ(dialled.session->remote(), stage.public_key());
  // A first contact is one without a pinned key, so fresh is the opposite of having one.
  EXPECT_EQ(dialled.session->fresh(), !GetParam().pinned);
  EXPECT_EQ(dialled.sent, GetParam().sent);
  EXPECT_EQ(dialled.received, GetParam().received);

  // The Stage says hello through the session; a keep-alive goes back as 16 bytes.
  const auto hello = frame::read_frame(dialled.socket);
  // Read from the socket itself and not through the counting stream, so the lists above hold
  // handshake frames alone.
  ASSERT_TRUE(hello);
  const auto opened = dialled.session->open(*hello);
  // Two layers are checked: the outer one says whether the frame could be opened, the inner one
  // whether it carried a message, which a keep-alive does not.
  ASSERT_TRUE(opened && *opened);
  EXPECT_TRUE(std::holds_alternative<msg::Hello>((*opened)->body));
  const auto keep_alive = dialled.session->seal(std::nullopt);
  ASSERT_TRUE(keep_alive && frame::write_frame(dialled.socket, *keep_alive));

  // The Stage reads at its own pace, so its record is complete for the checks below only once the
  // keep-alive is in it.
  ASSERT_TRUE(stage.wait_until([](const auto& seen) { return !seen.empty() && seen[0].keep_alives.size() == 1; }));
  const auto seen = stage.seen()[0];
  EXPECT_EQ(seen.mode, GetParam().mode);
  EXPECT_EQ(seen.studio_key, public_of(kStudioSecret));
  EXPECT_EQ(seen.frame_sizes.back(), 16u);
}

// The sizes follow from Noise with 32-byte keys and 16-byte tags. XX sends a 32-byte ephemeral key
// plus one byte (33), gets 32 + 48 + 16 = 96 back and closes with 48 + 16 = 64. IK puts its sealed
// static key into the first message, 32 + 48 + 16 plus one byte (97), and gets 32 + 16 = 48.
INSTANTIATE_TEST_SUITE_P(Patterns, HandshakeSucceeds,
                         ::testing::Values(GoodCase{"XX_first_contact", std::nullopt, 1, {33, 64}, {96}},
                                           GoodCase{"IK_pinned", public_of(kStageSecret), 2, {97}, {48}}),
                         [](const auto& info) { return info.param.name; });

TEST(Handshake, TheStagesHandshakePayloadIsReadAndDropped) {
  FakeStage stage({.static_secret = kStageSecret, .handshake_payload = std::vector<std::uint8_t>(40, 0x5A)});
  const auto dialled = dial(stage, std::nullopt);
  ASSERT_TRUE(dialled.session) << dialled.session.error().text;
  // The 40 payload bytes add to the usual 96, so one frame of 136 is received. The handshake must
  // succeed all the same.
  EXPECT_EQ(dialled.received, std::vector<std::size_t>{96 + 40});
}

struct BadCase {
  const char* name;
  StageScript script;
  std::optional<crypto::Key> pinned;
};

class HandshakeFails : public ::testing::TestWithParam<BadCase> {};

TEST_P(HandshakeFails, WithALinkErrorAndNoSession) {
  FakeStage stage(GetParam().script);
  const auto dialled = dial(stage, GetParam().pinned);
  ASSERT_FALSE(dialled.session);
  EXPECT_FALSE(dialled.session.error().text.empty());
  // The text may end up in front of a user or in a log, so key digits must not appear in it.
  EXPECT_EQ(dialled.session.error().text.find("3333"), std::string::npos);
}

// In the first case the opening message is sealed to a key the Stage does not hold. In the next
// two the answer follows another pattern than the client began with. In the last, both sides mix
// different prologues into the handshake hash, so their tags do not match although keys and
// pattern do.
INSTANTIATE_TEST_SUITE_P(
    Stages, HandshakeFails,
    ::testing::Values(
        BadCase{"IK_against_another_key", {.static_secret = kOtherSecret}, public_of(kStageSecret)},
        BadCase{"XX_answered_with_IK", {.static_secret = kStageSecret, .answer_pattern = Pattern::IK}, std::nullopt},
        BadCase{"IK_answered_with_XX",
                {.static_secret = kStageSecret, .answer_pattern = Pattern::XX},
                public_of(kStageSecret)},
        BadCase{"other_prologue",
                {.static_secret = kStageSecret, .prologue = std::vector<std::uint8_t>{'s', 't', 'a', 'g', 'e', 1}},
                std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(Handshake, ASilentStageFailsAtTheReadTimeOut) {
  FakeStage stage({.static_secret = kStageSecret, .silent_handshake = true});
  // Taken before dialling, so the measured time includes the whole wait for the answer.
  const auto started = std::chrono::steady_clock::now();
  const auto dialled = dial(stage, std::nullopt, std::chrono::milliseconds(200));
  ASSERT_FALSE(dialled.session);
  EXPECT_EQ(dialled.session.error().kind, LinkError::Kind::Stream);
  // The socket's own code comes through, so a caller can tell silence from other stream failures.
  EXPECT_EQ(dialled.session.error().code, std::errc::resource_unavailable_try_again);
  // The lower bound shows that the failure came from waiting and not from a connection closed
  // early.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
}

}  // namespace
}  // namespace show_link::noise
