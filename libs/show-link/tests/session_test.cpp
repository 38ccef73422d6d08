// Sealed sessions: two ends made by an in-memory XX handshake face each
// other, so that what one seals the other opens.
#include "show_link/noise/session.hpp"

#include <gtest/gtest.h>

#include "bytes.hpp"
#include "show_link/crypto/x25519.hpp"

namespace show_link::noise {
namespace {

using msg::Msg;

constexpr char kStudioSecretHex[] = "0101010101010101010101010101010101010101010101010101010101010101";
constexpr char kStageSecretHex[] = "0202020202020202020202020202020202020202020202020202020202020202";

// Gives each test a fresh studio and stage whose nonces both start at zero, so tests may depend on
// the exact order of seals and opens.
class Sessions : public ::testing::Test {
 protected:
  void SetUp() override {
    auto initiator =
        HandshakeState::start({Pattern::XX, Role::Initiator, testing::key_from_hex(kStudioSecretHex), {}, {}});
    auto responder =
        HandshakeState::start({Pattern::XX, Role::Responder, testing::key_from_hex(kStageSecretHex), {}, {}});
    ASSERT_TRUE(initiator && responder);
    // XX takes three messages: the initiator writes the first and third, the responder the second.
    // Both states must have gone through all three before they can be split.
    for (int i = 0; i < 3; ++i) {
      auto& writer = i % 2 == 0 ? *initiator : *responder;
      auto& reader = i % 2 == 0 ? *responder : *initiator;
      const auto message = writer.write_message({});
      ASSERT_TRUE(message && reader.read_message(*message));
    }
    // Taken from the same handshake that `stage` is finished from, so it has the key and starting
    // nonce of the stage's own sending side. A test should send through one of the two only: a
    // frame from the other would repeat a nonce the studio has already passed.
    stage_send = responder->split()->send;
    auto studio_end = Session::finish(*initiator, true);
    auto stage_end = Session::finish(*responder, true);
    ASSERT_TRUE(studio_end && stage_end);
    studio.emplace(std::move(*studio_end));
    stage.emplace(std::move(*stage_end));
  }

  // Optional because a session exists only once the handshake in `SetUp` is done.
  std::optional<Session> studio;
  std::optional<Session> stage;
  CipherState stage_send;  // seals raw plaintexts to the studio, as a Stage machine could
};

TEST(HandshakeMessages, AnyAlteredByteOfTheStagesAnswerFailsIt) {
  const crypto::Key studio_secret = testing::key_from_hex(kStudioSecretHex);
  const crypto::Key stage_secret = testing::key_from_hex(kStageSecretHex);
  // The answer's 96 bytes are a 32-byte ephemeral key, the sealed static key (32 + 16 for its tag)
  // and the 16-byte tag of the empty payload. Altering the ephemeral key changes the derived keys,
  // so the static key's tag no longer matches.
  for (std::size_t at = 0; at < 96; ++at) {
    // Both ends start over for each byte, so a failed read can't influence the next one.
    auto studio = HandshakeState::start({Pattern::XX, Role::Initiator, studio_secret, {}, {}});
    auto stage = HandshakeState::start({Pattern::XX, Role::Responder, stage_secret, {}, {}});
    ASSERT_TRUE(studio && stage);
    const auto first = studio->write_message({});
    ASSERT_TRUE(first && stage->read_message(*first));
    auto second = stage->write_message({});
    ASSERT_TRUE(second);
    ASSERT_EQ(second->size(), 96u);
    (*second)[at] ^= 0x01;
    EXPECT_FALSE(studio->read_message(*second)) << "byte " << at;
  }
}

// A scene message whose compact JSON is exactly `length` bytes.
Msg scene_of_json_length(std::size_t length) {
  // The empty scene is 23 bytes, and each 'a' adds one as it needs no escape: a length of 65519
  // gives a name of 65496 letters. `length` must not be below the overhead, or the unsigned
  // subtraction wraps.
  const std::size_t overhead = Msg{Msg::Scene{}}.to_json().size();
  return Msg{Msg::Scene{std::string(length - overhead, 'a')}};
}

TEST_F(Sessions, EachEndLearnsTheOthersKey) {
  EXPECT_EQ(stage->remote(), crypto::x25519_public(testing::key_from_hex(kStudioSecretHex)));
  EXPECT_EQ(studio->remote(), crypto::x25519_public(testing::key_from_hex(kStageSecretHex)));
}

TEST_F(Sessions, MessagesAndKeepAlivesCrossInOrder) {
  const Msg cue{msg::Cue{.id = "strobe", .seq = 7}};
  const auto sealed_cue = studio->seal(cue);
  const auto keep_alive = studio->seal(std::nullopt);
  ASSERT_TRUE(sealed_cue && keep_alive);
  // Sealing adds only the 16-byte tag: the cue's 33 bytes of JSON become 49, and a keep-alive is a
  // tag over nothing.
  EXPECT_EQ(sealed_cue->size(), cue.to_json().size() + 16);
  EXPECT_EQ(keep_alive->size(), 16u);
  // `open` has two layers: an error outside, and inside it a message or none. `value_or` turns an
  // error into none, which still differs from the expected cue.
  EXPECT_EQ(stage->open(*sealed_cue).value_or(std::nullopt), std::optional(cue));
  const auto opened_keep_alive = stage->open(*keep_alive);
  ASSERT_TRUE(opened_keep_alive) << "a keep-alive is no error";
  EXPECT_FALSE(*opened_keep_alive);
}

struct SealCase {
  std::size_t json_length;
  std::optional<std::size_t> frame_payload;  // none: refused with "message too large"
};

class SealSizes : public Sessions, public ::testing::WithParamInterface<SealCase> {};

// A Noise message holds at most 65535 bytes with its tag, so 65519 bytes of JSON just fit (65519 +
// 16) and 65520 are one too many.
TEST_P(SealSizes, LongestMessageFillsTheLongestFrame) {
  const auto sealed = studio->seal(scene_of_json_length(GetParam().json_length));
  if (GetParam().frame_payload) {
    ASSERT_TRUE(sealed) << sealed.error().text;
    EXPECT_EQ(sealed->size(), *GetParam().frame_payload);
    EXPECT_TRUE(stage->open(*sealed).value_or(std::nullopt));
  } else {
    ASSERT_FALSE(sealed);
    EXPECT_EQ(sealed.error().kind, LinkError::Kind::Fixed);
    EXPECT_EQ(sealed.error().text, "message too large");
  }
  // Either way the nonces still agree: a refused message used none.
  const Msg after{Msg::Live{"big_gift"}};
  // Frames carry no nonce, so had the refused seal advanced the studio's count, the stage would
  // try this one with the wrong number and fail.
  const auto next = studio->seal(after);
  ASSERT_TRUE(next);
  EXPECT_EQ(stage->open(*next).value_or(std::nullopt), std::optional(after));
}

INSTANTIATE_TEST_SUITE_P(Limits, SealSizes,
                         ::testing::Values(SealCase{65519, 65535}, SealCase{65520, std::nullopt},
                                           SealCase{1000000, std::nullopt}));

TEST_F(Sessions, AnyAlteredByteFailsToOpen) {
  const auto sealed = studio->seal(Msg{Msg::Live{"big_gift"}});
  ASSERT_TRUE(sealed);
  // The sealed message is 46 bytes, 30 of text and 16 of tag, so steps of 5 alter six bytes of the
  // text and four of the tag, the last byte (45) among them.
  for (std::size_t at = 0; at < sealed->size(); at += 5) {
    auto tampered = *sealed;
    tampered[at] ^= 0x20;
    const auto opened = stage->open(tampered);
    ASSERT_FALSE(opened) << "byte " << at;
    EXPECT_EQ(opened.error().kind, LinkError::Kind::Noise);
  }
  EXPECT_FALSE(stage->open(std::span(*sealed).first(15))) << "shorter than a tag";
  // Must come last: it opens the untouched frame at the nonce that all the failed attempts were
  // tried with.
  EXPECT_TRUE(stage->open(*sealed)) << "failed opens use no nonce";
}

TEST_F(Sessions, AReplayedOrSkippedFrameFailsToOpen) {
  const auto first = studio->seal(Msg{Msg::Live{"one"}});
  const auto second = studio->seal(Msg{Msg::Live{"two"}});
  ASSERT_TRUE(first && second);
  // `second` was sealed with nonce 1 while the stage still expects 0. Opening `first` moves the
  // stage to 1, so `first` then fails as a replay and `second` opens.
  EXPECT_FALSE(stage->open(*second)) << "out of order";
  ASSERT_TRUE(stage->open(*first));
  EXPECT_FALSE(stage->open(*first)) << "replayed";
  EXPECT_TRUE(stage->open(*second));
}

TEST_F(Sessions, PlaintextsThatAreNoKnownMessageGiveNothing) {
  for (const std::string_view plaintext : {R"({"t":"party","x":1})", "not json", R"({"t":"cue"})", ""}) {
    SCOPED_TRACE(plaintext);
    // Goes through the raw cipher because `seal` takes only a `Msg` or a keep-alive, and so can't
    // produce these texts.
    const auto sealed = stage_send.encrypt_with_ad({}, testing::text_bytes(plaintext));
    ASSERT_TRUE(sealed);
    const auto opened = studio->open(*sealed);
    ASSERT_TRUE(opened) << "skipped, not an error";
    EXPECT_FALSE(*opened);
  }
  // The skipped plaintexts authenticated and so each used a nonce on both sides; a valid message
  // right after them still opens.
  const auto sealed = stage_send.encrypt_with_ad({}, testing::text_bytes(R"({"t":"want","beats":true})"));
  ASSERT_TRUE(sealed);
  EXPECT_EQ(studio->open(*sealed).value_or(std::nullopt), std::optional(Msg{Msg::Want{true}}));
}

}  // namespace
}  // namespace show_link::noise
